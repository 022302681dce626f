// The blending of 8-bit coverage masks and of filled rectangles onto a
// surface, which text and dialog drawing share with the sprite rasterizer.
#pragma once

#include <cstdint>

#include "platform/base/surface.h"

// Blends `colour` (straight alpha) over the surface where the mask covers,
// each pixel by coverage/255 of the colour's alpha; clipped to the surface.
void BlendCoverageMask(const Surface& target, int x, int y, const uint8_t* mask, int maskPitch, int width, int height,
                       uint32_t colour);

// Fills a rectangle with `colour` blended source-over; clipped.
void BlendFillRect(const Surface& target, int x, int y, int width, int height, uint32_t colour);
