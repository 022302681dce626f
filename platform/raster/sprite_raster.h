// The software rasterizer behind ID3DXSprite::Draw and the surface blends:
// one affine, bilinearly sampled, tinted, source-over blended quad, and the
// pixel arithmetic every drawing path shares.
//
// Arithmetic, fixed once and used by every path:
// - Div255(x) is x / 255 rounded to nearest (exact for 0 <= x <= 255 * 255).
// - Tint: each channel of a texel times the tint's channel, Div255.
// - Blend: new = Div255(src * a + old * (255 - a)) on all four channels, a the
//   source alpha after tinting. The alpha channel of the back buffer is carried
//   along by the same formula and ignored by presentation.
// - A 5-6-5 surface stores each blended pixel reduced to 5-6-5 (nearest) and
//   expanded back by bit replication.
// - Texture coordinates are 16.16 fixed point, one value per pixel centre that
//   depends only on the pixel and the quad (never on clipping or the path).
//   Bilinear filtering uses the top 8 bits of the fraction: weights
//   (256 - f) and f per axis, rounded with + 32768 >> 16 per channel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/surface.h"

namespace raster {

inline uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// Div255 of two 16-bit lanes at once (bits 0-15 and 16-31, each at most
// 255 * 255): the lanes never carry into each other.
inline uint32_t Div255Pair(uint32_t lanes) {
  lanes += 0x00800080u;
  return ((lanes + ((lanes >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// `colour` (straight alpha) over `old`: red with blue and alpha with green
// are blended two channels to a 32-bit word.
inline uint32_t BlendPixel(uint32_t old, uint32_t colour) {
  uint32_t a = colour >> 24;
  uint32_t inverse = 255 - a;
  uint32_t redBlue = (colour & 0x00FF00FFu) * a + (old & 0x00FF00FFu) * inverse;
  uint32_t alphaGreen = ((colour >> 8) & 0x00FF00FFu) * a + ((old >> 8) & 0x00FF00FFu) * inverse;
  return Div255Pair(redBlue) | (Div255Pair(alphaGreen) << 8);
}

// Every channel of `texel` times the same channel of `tint`, as fractions of 255.
inline uint32_t TintPixel(uint32_t texel, uint32_t tint) {
  // A white tint leaves red, green and blue as they are (Div255(c * 255) = c).
  if ((tint & 0x00FFFFFFu) == 0x00FFFFFFu) return (texel & 0x00FFFFFFu) | (Div255((texel >> 24) * (tint >> 24)) << 24);
  uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    result |= Div255(((texel >> shift) & 0xFF) * ((tint >> shift) & 0xFF)) << shift;
  }
  return result;
}

// What a 5-6-5 buffer keeps of a pixel (alpha passes unchanged).
uint32_t Quantise565(uint32_t pixel);

// Stores `colour` into a surface pixel as the surface's format holds it.
inline uint32_t Stored(const Surface& target, uint32_t pixel) { return target.rgb565 ? Quantise565(pixel) : pixel; }

struct Texture {
  const uint32_t* texels;  // 0xAARRGGBB, straight alpha, rows of `width`
  int width;
  int height;
};

// One ID3DXSprite::Draw: the source rectangle (texels), the scale, the
// rotation centre (scaled pixels from the quad's top-left), the angle
// (radians, counter-clockwise on the screen) and the translation.
struct Quad {
  int srcLeft;
  int srcTop;
  int srcWidth;
  int srcHeight;
  float scaleX;
  float scaleY;
  float centreX;
  float centreY;
  float angle;
  float translateX;
  float translateY;
};

// The pixel loops of the fast paths come in kernel sets that give the same
// pixels: plain C++, SSE2 (four pixels at a time) and AVX2 (eight). The best
// set that the build has and the processor runs is used unless a test or a
// benchmark chooses another.
enum class Kernels { Plain, Sse2, Avx2 };
bool KernelsAvailable(Kernels kernels);
// Uses `kernels` from now on; false, changing nothing, when it is not available.
bool UseKernels(Kernels kernels);
Kernels ActiveKernels();

enum class Paths {
  Fastest,      // take a fast path wherever it gives the general path's pixels
  GeneralOnly,  // always the plain general path, pixel by pixel (tests compare the two)
};

// Draws the quad: a source point (u, v) from the rectangle's top-left lands at
// rotate(scale * (u, v) - centre) + centre + translation; pixels whose centre
// lies inside the quad (left and top edges inclusive, right and bottom
// exclusive) get the bilinear sample (clamped at the texture's edges) of the
// texel point under their centre, tinted, blended over. Clipped to `target`.
void DrawQuad(const Surface& target, const Texture& texture, const Quad& quad, uint32_t tint,
              Paths paths = Paths::Fastest);

// The rows [firstRow, endRow) of DrawQuad's pixels, the others left as they
// are. A row's pixels depend on the quad and the row alone, so drawing a
// quad band by band gives the pixels of drawing it whole.
void DrawQuadRows(const Surface& target, int firstRow, int endRow, const Texture& texture, const Quad& quad,
                  uint32_t tint, Paths paths = Paths::Fastest);

// True when DrawQuad on a target of that size would set every one of its
// pixels to a value that does not depend on the old one (an opaque fill of
// the whole target); false whenever that is not certain.
bool ReplacesEveryPixel(int targetWidth, int targetHeight, const Texture& texture, const Quad& quad, uint32_t tint);

// Blends `colour` over the rectangle; clipped.
void FillRect(const Surface& target, int x, int y, int width, int height, uint32_t colour);

// Sets `count` pixels to `value` as they stand (no blending, no 5-6-5 step).
void FillPixels(uint32_t* pixels, size_t count, uint32_t value);

// Blends `colour` over `count` pixels of one row, each by coverage[i]/255 of
// the colour's alpha (an 8-bit coverage mask's row); pixels of zero effective
// alpha are left as they are.
void BlendCoverageRun(uint32_t* row, int count, const uint8_t* coverage, uint32_t colour, bool rgb565);

}  // namespace raster
