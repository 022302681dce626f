#include "platform/sdl/whole_scale.h"

#include <cstring>

namespace {

using Pixels4 = uint32_t __attribute__((vector_size(16)));

Pixels4 Load4(const uint32_t* in) {
  Pixels4 four;
  std::memcpy(&four, in, sizeof four);
  return four;
}

void Store4(uint32_t* out, Pixels4 four) { std::memcpy(out, &four, sizeof four); }

// One row of the picture with each pixel repeated `scale` times: four
// pixels at a time through whole 16-byte stores (the compiler does not
// vectorise a repeat whose count it does not know), the rest one by one.
void RepeatRow(const uint32_t* in, int width, int scale, uint32_t* out) {
  int x = 0;
  switch (scale) {
    case 1:
      std::memcpy(out, in, static_cast<size_t>(width) * sizeof(uint32_t));
      return;
    case 2:
      for (; x + 4 <= width; x += 4, out += 8) {
        Pixels4 four = Load4(in + x);
        Store4(out, __builtin_shufflevector(four, four, 0, 0, 1, 1));
        Store4(out + 4, __builtin_shufflevector(four, four, 2, 2, 3, 3));
      }
      break;
    case 3:
      for (; x + 4 <= width; x += 4, out += 12) {
        Pixels4 four = Load4(in + x);
        Store4(out, __builtin_shufflevector(four, four, 0, 0, 0, 1));
        Store4(out + 4, __builtin_shufflevector(four, four, 1, 1, 2, 2));
        Store4(out + 8, __builtin_shufflevector(four, four, 2, 3, 3, 3));
      }
      break;
    default:
      // Four or more: the block's last store may overlap the one before it.
      for (; x < width; ++x, out += scale) {
        const Pixels4 pixel = Pixels4{} + in[x];
        for (int at = 0; at + 4 < scale; at += 4) Store4(out + at, pixel);
        Store4(out + scale - 4, pixel);
      }
      return;
  }
  for (; x < width; ++x) {
    for (int repeat = 0; repeat < scale; ++repeat) *out++ = in[x];
  }
}

}  // namespace

void ScaleWhole(const uint32_t* source, int width, int height, int scale, void* destination, int destinationPitch,
                const uint8_t* changedRows) {
  auto* row = static_cast<unsigned char*>(destination);
  const size_t rowBytes = static_cast<size_t>(width) * scale * sizeof(uint32_t);
  for (int y = 0; y < height; ++y, row += static_cast<size_t>(destinationPitch) * scale) {
    if (changedRows && !changedRows[y]) continue;
    RepeatRow(source + static_cast<size_t>(y) * width, width, scale, reinterpret_cast<uint32_t*>(row));
    // The other rows of the block are copies of the first.
    for (int repeat = 1; repeat < scale; ++repeat) {
      std::memcpy(row + static_cast<size_t>(destinationPitch) * repeat, row, rowBytes);
    }
  }
}
