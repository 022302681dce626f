#include "platform/sdl/smooth_scale.h"

#include <cstring>

namespace {

constexpr int kWeightBits = 7;
constexpr int kWholeWeight = 1 << kWeightBits;
constexpr int kFractionMask = kWholeWeight - 1;
constexpr int kFixedBits = 16;
constexpr int kHalf = 1 << (kFixedBits - 1);

// Four bytes of a pixel as 16-bit lanes; two pixels side by side.
using Lanes4 = uint16_t __attribute__((vector_size(8)));
using Lanes8 = uint16_t __attribute__((vector_size(16)));
using Bytes4 = uint8_t __attribute__((vector_size(4)));
using Bytes8 = uint8_t __attribute__((vector_size(8)));
using Pixels4 = uint32_t __attribute__((vector_size(16)));

uint32_t Narrowed(Lanes4 lanes) {
  Bytes4 bytes = __builtin_convertvector(lanes, Bytes4);
  uint32_t pixel = 0;
  std::memcpy(&pixel, &bytes, sizeof pixel);
  return pixel;
}

// The rows `upper` and `lower` blended by `weight` 128ths of `lower`, kept
// unrounded (128 times the blend, 16 bits a byte) for the blends along the
// row, and rounded down for its copies.
void BlendRows(const uint32_t* upper, const uint32_t* lower, int weight, int width, uint16_t* unrounded,
               uint32_t* rounded) {
  const Lanes8 upperWeight = Lanes8{} + static_cast<uint16_t>(kWholeWeight - weight);
  const Lanes8 lowerWeight = Lanes8{} + static_cast<uint16_t>(weight);
  // Two pixels at a time (one pixel's four lanes make a poor vector).
  for (int x = 0; x < width; x += 2) {
    Bytes8 up;
    Bytes8 down;
    std::memcpy(&up, upper + x, sizeof up);
    std::memcpy(&down, lower + x, sizeof down);
    Lanes8 sum =
        __builtin_convertvector(up, Lanes8) * upperWeight + __builtin_convertvector(down, Lanes8) * lowerWeight;
    std::memcpy(unrounded + 4 * x, &sum, sizeof sum);
    Bytes8 bytes = __builtin_convertvector(sum >> kWeightBits, Bytes8);
    std::memcpy(rounded + x, &bytes, sizeof bytes);
  }
}

// Weights for a pixel and the next, side by side.
Lanes8 PairWeights(int weight) {
  const auto left = static_cast<uint16_t>(kWholeWeight - weight);
  const auto right = static_cast<uint16_t>(weight);
  return Lanes8{left, left, left, left, right, right, right, right};
}

// One pixel between the unrounded columns at `pair` (that one and the next),
// `weight` 128ths of the next: the sum of 128 x 128ths rounded down once, as
// (128 q + r) splits so that every product stays within 16 bits.
uint32_t BlendColumns(const uint16_t* pair, int weight) {
  Lanes8 values;
  std::memcpy(&values, pair, sizeof values);
  const Lanes8 weights = PairWeights(weight);
  Lanes8 high = (values >> kWeightBits) * weights;
  Lanes8 low = (values & kFractionMask) * weights;
  high += __builtin_shufflevector(high, high, 4, 5, 6, 7, 0, 1, 2, 3);
  low += __builtin_shufflevector(low, low, 4, 5, 6, 7, 0, 1, 2, 3);
  Lanes8 blended = (high + (low >> kWeightBits)) >> kWeightBits;
  return Narrowed(__builtin_shufflevector(blended, blended, 0, 1, 2, 3));
}

// The same within one picture row (a row weight of 0): 128 times the
// picture's bytes, so one rounding of the column blend alone.
uint32_t BlendPictureColumns(const uint32_t* pair, int weight) {
  Bytes8 bytes;
  std::memcpy(&bytes, pair, sizeof bytes);
  Lanes8 sum = __builtin_convertvector(bytes, Lanes8) * PairWeights(weight);
  sum += __builtin_shufflevector(sum, sum, 4, 5, 6, 7, 0, 1, 2, 3);
  sum >>= kWeightBits;
  return Narrowed(__builtin_shufflevector(sum, sum, 0, 1, 2, 3));
}

// `rounded` is the row's pixels; `unrounded` 128 times them before rounding,
// or null when they are the picture's own.
void WriteRow(const std::vector<SmoothRun>& runs, const uint16_t* unrounded, const uint32_t* rounded, int width,
              uint32_t* out) {
  int x = 0;
  for (const SmoothRun& run : runs) {
    if (run.weight != 0) {
      out[x++] = unrounded ? BlendColumns(unrounded + 4 * run.first, run.weight)
                           : BlendPictureColumns(rounded + run.first, run.weight);
      continue;
    }
    const uint32_t pixel = rounded[run.first];
    if (run.count <= 4 && x + 4 <= width) {
      // Four at once; what lies past the run is written by the runs after it.
      const Pixels4 four = Pixels4{} + pixel;
      std::memcpy(out + x, &four, sizeof four);
      x += run.count;
      continue;
    }
    for (int left = run.count; left > 0; --left) out[x++] = pixel;
  }
}

}  // namespace

std::vector<SmoothTap> SmoothTaps(int pictureSize, int prescale, int size) {
  // SDL's fixed point: 16 fraction bits, the first sample's centre at half a
  // step rounded, then half a source pixel back; the weight is the top 7 bits
  // of the fraction; samples before the first or past the last pixel but one
  // take the edge pixel whole.
  const int source = pictureSize * prescale;
  const int step = static_cast<int>((static_cast<uint32_t>(source) << kFixedBits) / static_cast<uint32_t>(size));
  int position = static_cast<int>((static_cast<int64_t>(step) * kHalf + kHalf) >> kFixedBits) - kHalf;
  std::vector<SmoothTap> taps(static_cast<size_t>(size));
  for (SmoothTap& tap : taps) {
    if (position >= 0) {
      const int index = position >> kFixedBits;
      if (index > source - 2) {
        tap.first = static_cast<uint16_t>(pictureSize - 1);
      } else {
        const int first = index / prescale;
        tap.first = static_cast<uint16_t>(first);
        if ((index + 1) / prescale != first) {
          tap.weight = static_cast<uint16_t>((position >> (kFixedBits - kWeightBits)) & kFractionMask);
        }
      }
    }
    position += step;
  }
  return taps;
}

SmoothScalePlan PlanSmoothScale(int pictureWidth, int pictureHeight, int prescale, int width, int height) {
  SmoothScalePlan plan;
  plan.pictureWidth = pictureWidth;
  plan.pictureHeight = pictureHeight;
  plan.width = width;
  plan.height = height;
  plan.rows = SmoothTaps(pictureHeight, prescale, height);
  for (const SmoothTap& column : SmoothTaps(pictureWidth, prescale, width)) {
    SmoothRun* last = plan.runs.empty() ? nullptr : &plan.runs.back();
    if (column.weight == 0 && last && last->weight == 0 && last->first == column.first && last->count < UINT8_MAX) {
      ++last->count;
    } else {
      plan.runs.push_back(SmoothRun{column.first, 1, static_cast<uint8_t>(column.weight)});
    }
  }
  return plan;
}

void SmoothScale(const SmoothScalePlan& plan, const uint32_t* picture, void* destination, int destinationPitch,
                 const uint8_t* changedRows) {
  const int width = plan.pictureWidth;
  std::vector<uint16_t> unrounded(4 * static_cast<size_t>(width));
  std::vector<uint32_t> rounded(static_cast<size_t>(width));
  auto* row = static_cast<unsigned char*>(destination);
  const size_t rowBytes = static_cast<size_t>(plan.width) * sizeof(uint32_t);
  for (int y = 0; y < plan.height; ++y, row += destinationPitch) {
    const SmoothTap tap = plan.rows[static_cast<size_t>(y)];
    if (changedRows && !changedRows[tap.first] && (tap.weight == 0 || !changedRows[tap.first + 1])) continue;
    if (y > 0 && tap == plan.rows[static_cast<size_t>(y) - 1]) {
      std::memcpy(row, row - destinationPitch, rowBytes);
      continue;
    }
    const uint32_t* upper = picture + static_cast<size_t>(tap.first) * width;
    auto* out = reinterpret_cast<uint32_t*>(row);
    if (tap.weight == 0) {
      WriteRow(plan.runs, nullptr, upper, plan.width, out);
      continue;
    }
    BlendRows(upper, upper + width, tap.weight, width, unrounded.data(), rounded.data());
    WriteRow(plan.runs, unrounded.data(), rounded.data(), plan.width, out);
  }
}
