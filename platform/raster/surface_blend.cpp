/*
 * Draws coverage masks and filled rectangles through the raster functions. The mask is clipped
 * here and blended one row at a time, while the rectangle is passed on whole.
 */
#include "platform/raster/surface_blend.h"

#include <algorithm>
#include <cstddef>

#include "platform/raster/sprite_raster.h"

void BlendCoverageMask(const Surface& target, int x, int y, const uint8_t* mask, int maskPitch, int width, int height,
                       uint32_t colour) {
  if (!target.pixels || !mask || width <= 0 || height <= 0) return;
  int left = std::max(x, 0), top = std::max(y, 0);
  // The sum is taken in 64 bits so that x + width cannot overflow before the clamp. With x = -3
  // and width 10 on a wide target, columns 0 to 6 are drawn, starting at coverage + 3.
  int right = static_cast<int>(std::min<int64_t>(int64_t{x} + width, target.width));
  int bottom = static_cast<int>(std::min<int64_t>(int64_t{y} + height, target.height));
  for (int j = top; j < bottom; ++j) {
    uint32_t* row = target.pixels + static_cast<ptrdiff_t>(j) * target.pitch;
    const uint8_t* coverage = mask + static_cast<ptrdiff_t>(j - y) * maskPitch;
    if (left < right) raster::BlendCoverageRun(row + left, right - left, coverage + (left - x), colour, target.rgb565);
  }
}

void BlendFillRect(const Surface& target, int x, int y, int width, int height, uint32_t colour) {
  raster::FillRect(target, x, y, width, height, colour);
}
