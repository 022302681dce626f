// A 32-bit ARGB pixel surface (the device's back buffer, or the picture of a
// dialog window) and the blending of 8-bit coverage masks onto it, which
// text and dialog drawing share with the sprite rasterizer.
#pragma once

#include <cstdint>

struct IDirect3DDevice9;

struct Surface {
  uint32_t* pixels;  // 0xAARRGGBB, rows top to bottom
  int width;
  int height;
  int pitch;  // pixels from one row to the next
  // The surface stands for a 16-bit 5-6-5 buffer: every stored pixel is
  // reduced to what that format can hold.
  bool rgb565;
};

// Blends `colour` (straight alpha) over the surface where the mask covers,
// each pixel by coverage/255 of the colour's alpha; clipped to the surface.
void BlendCoverageMask(const Surface& target, int x, int y, const uint8_t* mask, int maskPitch, int width, int height,
                       uint32_t colour);

// Fills a rectangle with `colour` blended source-over; clipped.
void BlendFillRect(const Surface& target, int x, int y, int width, int height, uint32_t colour);

// The back buffer of a software device, with any clear still pending carried
// out: fetch it again after a Clear before reading or writing its pixels.
Surface DeviceBackBuffer(IDirect3DDevice9* device);
