// The SSE2 kernels' shared arithmetic: four pixels of 8-bit channels in a
// register, or two pixels of 16-bit channel lanes, with the plain runs'
// integer formulas. The AVX2 kernels use it for their 128-bit steps.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

#include "platform/raster/scalar_runs.h"
#include "platform/raster/sprite_raster.h"

namespace raster {

// True when the span's texel coordinates, which run straight so that its
// ends bound them all, stay inside the texture with their right and lower
// neighbours: then no sample needs clamping.
inline bool SpanInside(const Texture& texture, int64_t s, int64_t r, int64_t sx, int64_t rx, int count) {
  int64_t lastS = s + (count - 1) * sx, lastR = r + (count - 1) * rx;
  int64_t lowX = std::min(s, lastS) >> kFractionBits, highX = std::max(s, lastS) >> kFractionBits;
  int64_t lowY = std::min(r, lastR) >> kFractionBits, highY = std::max(r, lastR) >> kFractionBits;
  return lowX >= 0 && highX + 1 < texture.width && lowY >= 0 && highY + 1 < texture.height;
}

// fx in bits 0-15, fy in 16-31.
inline uint32_t Fractions(int64_t s, int64_t r) {
  return (static_cast<uint32_t>(s >> 8) & 0xFF) | ((static_cast<uint32_t>(r >> 8) & 0xFF) << 16);
}

// Div255 in every 16-bit lane (each at most 255 * 255): no lane overflows.
// With y = x + 128 (at most 65153), (y + (y >> 8)) >> 8 is (y * 257) >> 16
// for every such y: the high half of one unsigned product. WebAssembly has
// no such instruction (its stand-in widens both halves and shuffles them
// back, which made the page's blends twice as slow): there the shifts and
// the add are the same value in one instruction each (y + (y >> 8) is at
// most 65407, no lane overflows).
inline __m128i Div255Lanes(__m128i x) {
  __m128i y = _mm_add_epi16(x, _mm_set1_epi16(128));
#if defined(__wasm_simd128__)
  return _mm_srli_epi16(_mm_add_epi16(y, _mm_srli_epi16(y, 8)), 8);
#else
  return _mm_mulhi_epu16(y, _mm_set1_epi16(257));
#endif
}

// Two pixels of 16-bit channel lanes: each pixel's alpha in all four lanes.
inline __m128i AlphaLanes(__m128i lanes) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// BlendPixel on two pixels of channel lanes, by the source's alpha lanes.
inline __m128i BlendLanes(__m128i source, __m128i old) {
  __m128i alpha = AlphaLanes(source);
  __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
  return Div255Lanes(_mm_add_epi16(_mm_mullo_epi16(source, alpha), _mm_mullo_epi16(old, inverse)));
}

// BlendPixel on four pixels.
inline __m128i Blend4(__m128i source, __m128i old) {
  __m128i zero = _mm_setzero_si128();
  __m128i low = BlendLanes(_mm_unpacklo_epi8(source, zero), _mm_unpacklo_epi8(old, zero));
  __m128i high = BlendLanes(_mm_unpackhi_epi8(source, zero), _mm_unpackhi_epi8(old, zero));
  return _mm_packus_epi16(low, high);
}

// TintPixel on four pixels; `tint` holds the tint's channels in both pixel lanes.
inline __m128i Tint4(__m128i texels, __m128i tint) {
  __m128i zero = _mm_setzero_si128();
  __m128i low = Div255Lanes(_mm_mullo_epi16(_mm_unpacklo_epi8(texels, zero), tint));
  __m128i high = Div255Lanes(_mm_mullo_epi16(_mm_unpackhi_epi8(texels, zero), tint));
  return _mm_packus_epi16(low, high);
}

inline __m128i ChannelLanes(uint32_t colour) {
  return _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), _mm_setzero_si128());
}

// A 5-6-5 surface keeps what the format holds of each blended pixel whose
// source alpha is not 0; those of alpha 0 stay untouched, as in the plain runs.
inline void StoreQuantised4(uint32_t* out, __m128i blended, __m128i sourceAlphas) {
  alignas(16) uint32_t pixels[4];
  alignas(16) uint32_t alphas[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(pixels), blended);
  _mm_store_si128(reinterpret_cast<__m128i*>(alphas), sourceAlphas);
  for (int k = 0; k < 4; ++k) {
    if (alphas[k] != 0) out[k] = Quantise565(pixels[k]);
  }
}

// SampleBilinear of two points P and Q from their texels, every channel in a
// 16-bit lane. Each row's horizontal blend h = c0 * (256 - fx) + c1 * fx (at
// most 255 * 256) is split into its high and low bytes, and each is blended
// vertically: A and B. The plain path's (h0 * (256 - fy) + h1 * fy + 32768)
// >> 16 is 256 * A + B rounded the same way, which is exactly
// (A + (B >> 8) + 128) >> 8, and no lane passes 16 bits (A + (B >> 8) is at
// most 255 * 256). `top` and `bottom` hold each point's two texels of its
// upper and lower row (P low, Q high); `weights` holds fx, fy of P and Q.
inline __m128i FilterPair(__m128i topP, __m128i topQ, __m128i bottomP, __m128i bottomQ, uint32_t weightsP,
                          uint32_t weightsQ) {
  __m128i zero = _mm_setzero_si128();
  __m128i top = _mm_unpacklo_epi32(topP, topQ);           // P c00, Q c00, P c10, Q c10
  __m128i bottom = _mm_unpacklo_epi32(bottomP, bottomQ);  // P c01, Q c01, P c11, Q c11
  // Lanes 0-3 P's channels, 4-7 Q's.
  __m128i topLeft = _mm_unpacklo_epi8(top, zero), topRight = _mm_unpackhi_epi8(top, zero);
  __m128i bottomLeft = _mm_unpacklo_epi8(bottom, zero), bottomRight = _mm_unpackhi_epi8(bottom, zero);
  __m128i weights = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(weightsP)),
                                       _mm_cvtsi32_si128(static_cast<int>(weightsQ)));  // fx fy fx fy (16 bits)
  weights = _mm_unpacklo_epi16(weights, weights);
  __m128i right = _mm_shuffle_epi32(weights, _MM_SHUFFLE(2, 2, 0, 0));  // fx of P, then of Q
  __m128i lower = _mm_shuffle_epi32(weights, _MM_SHUFFLE(3, 3, 1, 1));  // fy of P, then of Q
  __m128i whole = _mm_set1_epi16(256);
  __m128i left = _mm_sub_epi16(whole, right), upper = _mm_sub_epi16(whole, lower);
  __m128i h0 = _mm_add_epi16(_mm_mullo_epi16(topLeft, left), _mm_mullo_epi16(topRight, right));
  __m128i h1 = _mm_add_epi16(_mm_mullo_epi16(bottomLeft, left), _mm_mullo_epi16(bottomRight, right));
  __m128i lowByte = _mm_set1_epi16(0xFF);
  __m128i a =
      _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(h0, 8), upper), _mm_mullo_epi16(_mm_srli_epi16(h1, 8), lower));
  __m128i b = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(h0, lowByte), upper),
                            _mm_mullo_epi16(_mm_and_si128(h1, lowByte), lower));
  __m128i result = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(a, _mm_srli_epi16(b, 8)), _mm_set1_epi16(128)), 8);
  return _mm_packus_epi16(result, result);  // P, Q in the low 64 bits
}

inline __m128i TexelPair(uint32_t first, uint32_t second) {
  return _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(first)), _mm_cvtsi32_si128(static_cast<int>(second)));
}

// SampleBilinear at `count` points s + k * sx, r + k * rx into `out`.
void Sse2SampleSpan(const Texture& texture, int64_t s, int64_t r, int64_t sx, int64_t rx, int count, uint32_t* out);

}  // namespace raster

#endif  // __SSE2__
