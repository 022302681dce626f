#include "platform/sdl/whole_scale.h"

#include <cstring>

void ScaleWhole(const uint32_t* source, int width, int height, int scale, void* destination, int destinationPitch) {
  auto* row = static_cast<unsigned char*>(destination);
  const size_t rowBytes = static_cast<size_t>(width) * scale * sizeof(uint32_t);
  for (int y = 0; y < height; ++y, row += static_cast<size_t>(destinationPitch) * scale) {
    auto* out = reinterpret_cast<uint32_t*>(row);
    const uint32_t* in = source + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      for (int repeat = 0; repeat < scale; ++repeat) *out++ = in[x];
    }
    // The other rows of the block are copies of the first.
    for (int repeat = 1; repeat < scale; ++repeat) {
      std::memcpy(row + static_cast<size_t>(destinationPitch) * repeat, row, rowBytes);
    }
  }
}
