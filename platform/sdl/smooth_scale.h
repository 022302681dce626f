// The picture at a size that is not a whole multiple of it, in one pass: the
// same pixels as a nearest copy at the largest whole scale that fits
// (SDL_BlitScaled) followed by SDL's smooth scale of that to the final size
// (SDL_SoftStretchLinear), whose weights are 128ths, applied to all four bytes
// of a pixel and summed exactly before one rounding down.
//
// The weights repeat from frame to frame, so they are worked out once per
// size into a plan; every frame then only reads the picture through it.
#pragma once

#include <cstdint>
#include <vector>

// A row or column of the final picture: the picture's `first` row or column,
// blended with the next by `weight` 128ths of it (0: a copy of `first`).
struct SmoothTap {
  uint16_t first = 0;
  uint16_t weight = 0;
  bool operator==(const SmoothTap& other) const { return first == other.first && weight == other.weight; }
};

// Along a row: `count` copies of the picture's column `first`, or (weight
// not 0, count 1) one pixel blended from it and the next.
struct SmoothRun {
  uint16_t first = 0;
  uint8_t count = 0;
  uint8_t weight = 0;
};

struct SmoothScalePlan {
  int pictureWidth = 0;
  int pictureHeight = 0;
  int width = 0;
  int height = 0;
  std::vector<SmoothTap> rows;
  std::vector<SmoothRun> runs;
};

// The picture's rows or columns sampled for `size` final ones, from a
// nearest copy at `prescale` times `pictureSize`.
std::vector<SmoothTap> SmoothTaps(int pictureSize, int prescale, int size);

// The plan for a `pictureWidth` x `pictureHeight` picture (an even width)
// shown at `width` x `height` through a nearest copy at `prescale`, which fits
// inside that size.
SmoothScalePlan PlanSmoothScale(int pictureWidth, int pictureHeight, int prescale, int width, int height);

// Writes the picture (rows of plan.pictureWidth pixels) at the plan's size
// into `destination`, whose rows are `destinationPitch` bytes apart. Given
// `changedRows` (one flag a picture row), only the rows drawn from a changed
// one are written: the rest hold the picture as it was.
void SmoothScale(const SmoothScalePlan& plan, const uint32_t* picture, void* destination, int destinationPitch,
                 const uint8_t* changedRows = nullptr);
