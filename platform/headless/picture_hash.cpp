/*
 * Folds a picture's colours into one 64-bit number, from the top row down.
 */
#include "platform/headless/picture_hash.h"

namespace headless {

uint64_t PictureHash(const Surface& picture) {
  constexpr uint64_t kOffsetBasis = 0xcbf29ce484222325ULL;
  constexpr uint64_t kPrime = 0x100000001b3ULL;
  uint64_t hash = kOffsetBasis;
  for (int y = 0; y < picture.height; ++y) {
    // Pitch counts pixels and may exceed the width; padding stays out of the hash.
    const uint32_t* row = picture.pixels + static_cast<int64_t>(y) * picture.pitch;
    for (int x = 0; x < picture.width; ++x) {
      uint32_t pixel = row[x];
      for (int shift = 16; shift >= 0; shift -= 8) hash = (hash ^ ((pixel >> shift) & 0xFF)) * kPrime;
    }
  }
  return hash;
}

}  // namespace headless
