// The plain per-pixel runs of the rasterizer: its general path, the plain
// kernel set and the last few pixels of the SIMD runs. Shared by the kernel
// files and the span code (sprite_raster.cpp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/raster/sprite_raster.h"

namespace raster {

// Texel coordinates are 16.16 fixed point.
constexpr int kFractionBits = 16;

// The index stays 64-bit until it is clamped, so a coordinate far outside the texture cannot wrap
// into range. `size` must be at least 1.
inline int ClampIndex(int64_t index, int size) { return static_cast<int>(std::clamp<int64_t>(index, 0, size - 1)); }

// Coordinates already have half a texel taken off, so whole numbers are texel centres: s = 0x18000
// gives ix 1 and fx 128, half each of texels 1 and 2. Left of the texture the shift rounds down: s
// = -0x4000 gives ix -1 and fx 192, and both columns clamp to 0, repeating the edge texel.
inline uint32_t SampleBilinear(const Texture& texture, int64_t s, int64_t r) {
  int64_t ix = s >> kFractionBits;
  int64_t iy = r >> kFractionBits;
  uint32_t fx = static_cast<uint32_t>(s >> 8) & 0xFF;
  uint32_t fy = static_cast<uint32_t>(r >> 8) & 0xFF;
  int x0 = ClampIndex(ix, texture.width);
  int x1 = ClampIndex(ix + 1, texture.width);
  const uint32_t* row0 = texture.texels + static_cast<ptrdiff_t>(ClampIndex(iy, texture.height)) * texture.width;
  const uint32_t* row1 = texture.texels + static_cast<ptrdiff_t>(ClampIndex(iy + 1, texture.height)) * texture.width;
  uint32_t c00 = row0[x0], c10 = row0[x1], c01 = row1[x0], c11 = row1[x1];
  // The four weights add up to 65536, so a channel's sum fits 32 bits and rounds to at most 255.
  // With fx and fy both 0 the texel comes back unchanged, which lets the fast paths copy instead
  // of sample.
  uint32_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w01 = (256 - fx) * fy, w11 = fx * fy;
  uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t sum = ((c00 >> shift) & 0xFF) * w00 + ((c10 >> shift) & 0xFF) * w10 + ((c01 >> shift) & 0xFF) * w01 +
                   ((c11 >> shift) & 0xFF) * w11;
    result |= ((sum + 32768) >> 16) << shift;
  }
  return result;
}

template <bool Rgb565>
inline uint32_t Store(uint32_t pixel) {
  if constexpr (Rgb565) {
    return Quantise565(pixel);
  } else {
    return pixel;
  }
}

// Blends one colour over a run of pixels.
template <bool Rgb565>
inline void FillRun(uint32_t* row, int begin, int end, uint32_t colour) {
  uint32_t a = colour >> 24;
  if (a == 0) return;
  if (a == 255) {
    uint32_t stored = Store<Rgb565>(colour);
    std::fill(row + begin, row + end, stored);
    return;
  }
  uint32_t inverse = 255 - a;
  // Two channels share one multiplication, each in its own 16 bits. Colour and old pixel together
  // reach at most 255 * 255 = 65025, so nothing carries into the neighbour. Channel 200 at alpha
  // 128 over 100 gives 25600 + 12700 = 38300, which becomes 150.
  uint32_t redBlue = (colour & 0x00FF00FFu) * a;
  uint32_t alphaGreen = ((colour >> 8) & 0x00FF00FFu) * a;
  for (int i = begin; i < end; ++i) {
    uint32_t old = row[i];
    uint32_t result = Div255Pair(redBlue + (old & 0x00FF00FFu) * inverse) |
                      (Div255Pair(alphaGreen + ((old >> 8) & 0x00FF00FFu) * inverse) << 8);
    row[i] = Store<Rgb565>(result);
  }
}

// Blends texels [source, source + (end - begin)) tinted over a run of pixels.
template <bool Rgb565, bool WhiteTint>
inline void CopyRun(uint32_t* row, int begin, int end, const uint32_t* source, uint32_t tint) {
  for (int i = begin; i < end; ++i) {
    uint32_t texel = source[i - begin];
    // Tinting comes before the alpha test because the tint's alpha can make an opaque texel
    // translucent. With WhiteTint, `tint` is ignored.
    if constexpr (!WhiteTint) texel = TintPixel(texel, tint);
    uint32_t a = texel >> 24;
    if (a == 255) {
      row[i] = Store<Rgb565>(texel);
    } else if (a != 0) {
      row[i] = Store<Rgb565>(BlendPixel(row[i], texel));
    }
  }
}

// `s` and `r` belong to pixel `begin`, not to pixel 0 of the row.
template <bool Rgb565, bool WhiteTint>
inline void SampleRun(uint32_t* row, int begin, int end, const Texture& texture, int64_t s, int64_t r, int64_t sx,
                      int64_t rx, uint32_t tint) {
  for (int i = begin; i < end; ++i, s += sx, r += rx) {
    uint32_t texel = SampleBilinear(texture, s, r);
    if constexpr (!WhiteTint) texel = TintPixel(texel, tint);
    uint32_t a = texel >> 24;
    if (a == 255) {
      row[i] = Store<Rgb565>(texel);
    } else if (a != 0) {
      row[i] = Store<Rgb565>(BlendPixel(row[i], texel));
    }
  }
}

inline void PlainFillPixels(uint32_t* pixels, size_t count, uint32_t value) {
  std::fill(pixels, pixels + count, value);
}

// Blends `colour` over `count` pixels from pixel `from`, each by its coverage.
inline void PlainCoverageRun(uint32_t* row, int from, int count, const uint8_t* coverage, uint32_t colour,
                             bool rgb565) {
  uint32_t alpha = colour >> 24;
  uint32_t rgb = colour & 0x00FFFFFFu;
  // `count` is an end index measured from pixel 0, as is `coverage`: from 8 with count 11 covers
  // pixels 8, 9 and 10.
  for (int i = from; i < count; ++i) {
    uint32_t a = Div255(coverage[i] * alpha);
    if (a == 0) continue;
    uint32_t blended = BlendPixel(row[i], rgb | (a << 24));
    row[i] = rgb565 ? Quantise565(blended) : blended;
  }
}

// This overload has the signature RunKernels::coverageRun needs.
inline void PlainCoverageRun(uint32_t* row, int count, const uint8_t* coverage, uint32_t colour, bool rgb565) {
  PlainCoverageRun(row, 0, count, coverage, colour, rgb565);
}

}  // namespace raster
