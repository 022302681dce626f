// A 32-bit ARGB pixel surface: the device's back buffer, a dialog window's
// picture, what the rasterizer, the text and the presenters work on.
#pragma once

#include <cstdint>

struct Surface {
  uint32_t* pixels;  // 0xAARRGGBB, rows top to bottom
  int width;
  int height;
  int pitch;  // pixels from one row to the next
  // The surface stands for a 16-bit 5-6-5 buffer: every stored pixel is
  // reduced to what that format can hold.
  bool rgb565;
};
