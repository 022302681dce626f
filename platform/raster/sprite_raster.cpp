#include "platform/raster/sprite_raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// AVX2 runs are built in beside the SSE2 ones where the compiler can target
// them function by function; they run only on processors that have AVX2.
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#define RASTER_AVX2_BUILT 1
#include <immintrin.h>
#else
#define RASTER_AVX2_BUILT 0
#endif

namespace raster {
namespace {

constexpr int kFractionBits = 16;
constexpr double kFixedOne = 65536.0;
// Quads whose texel coordinates or steps reach these magnitudes are
// degenerate (a scale below 2^-24 or a texture beyond 2^24): they draw
// nothing, which keeps the 64-bit fixed-point stepping free of overflow.
constexpr double kMaxStep = 16777216.0;
constexpr double kMaxTexel = 16777216.0;
// The uniform-source test reads at most this many source texels.
constexpr int64_t kUniformTestArea = 64;

struct QuantiseTables {
  std::array<uint8_t, 256> five;
  std::array<uint8_t, 256> six;
};

constexpr QuantiseTables MakeQuantiseTables() {
  QuantiseTables tables{};
  for (uint32_t x = 0; x < 256; ++x) {
    uint32_t q5 = (x * 31 + 127) / 255;
    uint32_t q6 = (x * 63 + 127) / 255;
    tables.five[x] = static_cast<uint8_t>((q5 << 3) | (q5 >> 2));
    tables.six[x] = static_cast<uint8_t>((q6 << 2) | (q6 >> 4));
  }
  return tables;
}

constexpr QuantiseTables kQuantise = MakeQuantiseTables();

// The quad's four edges, each bounding the inside from one side: a left or
// right edge gives the x where it crosses a row of centres (x = x0 + (y - y0)
// * slope), a top or bottom edge the y of its row. Row centres lie inside
// the top and bottom edges from the lowest top edge's y (inclusive) to the
// highest bottom edge's y (exclusive); with no such edge, without bound.
enum class Side { Left, Right, Top, Bottom };
struct Edges {
  Side side[4];
  double x0[4];
  double y0[4];
  double slope[4];
  double topLimit;
  double bottomLimit;
  // The left and the right edges by index, in order.
  int lefts[4], rights[4];
  int leftCount, rightCount;
};

// Texel coordinates (minus half a texel, so that texel centres are whole
// numbers) of pixel centres, 16.16 fixed point: at pixel (i, j) they are
// s = s00 + i * sx + j * sy and r = r00 + i * rx + j * ry.
struct Mapping {
  int64_t s00, sx, sy;
  int64_t r00, rx, ry;
};

// Rounding of values far inside the 64-bit range (the callers bound them),
// exactly as floor, ceil and llround round, without a library call.
inline int64_t FloorWithin(double value) {
  auto whole = static_cast<int64_t>(value);
  return static_cast<double>(whole) > value ? whole - 1 : whole;
}
inline int64_t CeilWithin(double value) {
  auto whole = static_cast<int64_t>(value);
  return static_cast<double>(whole) < value ? whole + 1 : whole;
}
// Halves away from zero; value - whole is exact below 2^52.
inline int64_t RoundWithin(double value) {
  auto whole = static_cast<int64_t>(value);
  double rest = value - static_cast<double>(whole);
  return rest >= 0.5 ? whole + 1 : rest <= -0.5 ? whole - 1 : whole;
}

inline int ClampIndex(int64_t index, int size) { return static_cast<int>(std::clamp<int64_t>(index, 0, size - 1)); }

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
void FillRun(uint32_t* row, int begin, int end, uint32_t colour) {
  uint32_t a = colour >> 24;
  if (a == 0) return;
  if (a == 255) {
    uint32_t stored = Store<Rgb565>(colour);
    std::fill(row + begin, row + end, stored);
    return;
  }
  uint32_t inverse = 255 - a;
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
void CopyRun(uint32_t* row, int begin, int end, const uint32_t* source, uint32_t tint) {
  for (int i = begin; i < end; ++i) {
    uint32_t texel = source[i - begin];
    if constexpr (!WhiteTint) texel = TintPixel(texel, tint);
    uint32_t a = texel >> 24;
    if (a == 255) {
      row[i] = Store<Rgb565>(texel);
    } else if (a != 0) {
      row[i] = Store<Rgb565>(BlendPixel(row[i], texel));
    }
  }
}

template <bool Rgb565, bool WhiteTint>
void SampleRun(uint32_t* row, int begin, int end, const Texture& texture, int64_t s, int64_t r, int64_t sx, int64_t rx,
               uint32_t tint) {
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

// The plain runs above are the general path. The fast paths take their runs
// from a kernel set (see Kernels), each giving exactly the plain runs'
// pixels: the plain runs themselves, SSE2 on four pixels at a time and AVX2
// on eight, with the same integer formulas, two channels of 16 bits per
// pixel lane.
constexpr int kSampleChunk = 64;

void PlainFillPixels(uint32_t* pixels, size_t count, uint32_t value) { std::fill(pixels, pixels + count, value); }

// SampleBilinear at `count` points s + k * sx, r + k * rx into `out`.
void PlainSampleSpan(const Texture& texture, int64_t s, int64_t r, int64_t sx, int64_t rx, int count, uint32_t* out) {
  for (int k = 0; k < count; ++k, s += sx, r += rx) out[k] = SampleBilinear(texture, s, r);
}

// Blends `colour` over `count` pixels from pixel `from`, each by its coverage.
void PlainCoverageRun(uint32_t* row, int from, int count, const uint8_t* coverage, uint32_t colour, bool rgb565) {
  uint32_t alpha = colour >> 24;
  uint32_t rgb = colour & 0x00FFFFFFu;
  for (int i = from; i < count; ++i) {
    uint32_t a = Div255(coverage[i] * alpha);
    if (a == 0) continue;
    uint32_t blended = BlendPixel(row[i], rgb | (a << 24));
    row[i] = rgb565 ? Quantise565(blended) : blended;
  }
}

void PlainCoverageRun(uint32_t* row, int count, const uint8_t* coverage, uint32_t colour, bool rgb565) {
  PlainCoverageRun(row, 0, count, coverage, colour, rgb565);
}

#if defined(__SSE2__)

// True when the span's texel coordinates, which run straight so that its
// ends bound them all, stay inside the texture with their right and lower
// neighbours: then no sample needs clamping.
bool SpanInside(const Texture& texture, int64_t s, int64_t r, int64_t sx, int64_t rx, int count) {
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
// for every such y: the high half of one unsigned product.
inline __m128i Div255Lanes(__m128i x) {
  return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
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

void Sse2FillPixels(uint32_t* pixels, size_t count, uint32_t value) {
  size_t i = 0;
  __m128i values = _mm_set1_epi32(static_cast<int>(value));
  for (; i + 8 <= count; i += 8) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), values);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i + 4), values);
  }
  for (; i < count; ++i) pixels[i] = value;
}

// FillRun: one colour blended over a run.
template <bool Rgb565>
void Sse2FillRun(uint32_t* row, int begin, int end, uint32_t colour) {
  uint32_t a = colour >> 24;
  if (a == 0) return;
  if (a == 255) {
    Sse2FillPixels(row + begin, static_cast<size_t>(end - begin), Store<Rgb565>(colour));
    return;
  }
  __m128i zero = _mm_setzero_si128();
  __m128i weighted = _mm_mullo_epi16(ChannelLanes(colour), _mm_set1_epi16(static_cast<short>(a)));
  __m128i inverse = _mm_set1_epi16(static_cast<short>(255 - a));
  __m128i alphas = _mm_set1_epi32(static_cast<int>(a));
  int i = begin;
  for (; i + 4 <= end; i += 4) {
    __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    __m128i low = Div255Lanes(_mm_add_epi16(weighted, _mm_mullo_epi16(_mm_unpacklo_epi8(old, zero), inverse)));
    __m128i high = Div255Lanes(_mm_add_epi16(weighted, _mm_mullo_epi16(_mm_unpackhi_epi8(old, zero), inverse)));
    __m128i blended = _mm_packus_epi16(low, high);
    if constexpr (Rgb565) {
      StoreQuantised4(row + i, blended, alphas);
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), blended);
    }
  }
  FillRun<Rgb565>(row, i, end, colour);
}

// CopyRun: texels tinted and blended over a run.
template <bool Rgb565, bool WhiteTint>
void Sse2CopyRun(uint32_t* row, int begin, int end, const uint32_t* source, uint32_t tint) {
  __m128i tintLanes = ChannelLanes(tint);
  __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  __m128i zero = _mm_setzero_si128();
  int i = begin;
  for (; i + 4 <= end; i += 4) {
    __m128i texels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + (i - begin)));
    if constexpr (!WhiteTint) texels = Tint4(texels, tintLanes);
    __m128i alphas = _mm_and_si128(texels, alphaMask);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, zero)) == 0xFFFF) continue;
    __m128i* out = reinterpret_cast<__m128i*>(row + i);
    // Alpha 255 gives the texel and alpha 0 the old pixel: Blend4 holds both.
    __m128i blended =
        _mm_movemask_epi8(_mm_cmpeq_epi32(alphas, alphaMask)) == 0xFFFF ? texels : Blend4(texels, _mm_loadu_si128(out));
    if constexpr (Rgb565) {
      StoreQuantised4(row + i, blended, alphas);
    } else {
      _mm_storeu_si128(out, blended);
    }
  }
  CopyRun<Rgb565, WhiteTint>(row, i, end, source + (i - begin), tint);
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

void Sse2SampleSpan(const Texture& texture, int64_t s, int64_t r, int64_t sx, int64_t rx, int count, uint32_t* out) {
  const uint32_t* texels = texture.texels;
  const ptrdiff_t width = texture.width;
  if (SpanInside(texture, s, r, sx, rx, count)) {
    int k = 0;
    for (; k + 2 <= count; k += 2) {
      const uint32_t* p = texels + (r >> kFractionBits) * width + (s >> kFractionBits);
      uint32_t weightsP = Fractions(s, r);
      s += sx;
      r += rx;
      const uint32_t* q = texels + (r >> kFractionBits) * width + (s >> kFractionBits);
      uint32_t weightsQ = Fractions(s, r);
      s += sx;
      r += rx;
      __m128i pair = FilterPair(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q)),
                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + width)),
                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q + width)), weightsP, weightsQ);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), pair);
    }
    if (k < count) out[k] = SampleBilinear(texture, s, r);
    return;
  }
  for (int k = 0; k < count; ++k, s += sx, r += rx) {
    int64_t ix = s >> kFractionBits, iy = r >> kFractionBits;
    int x0 = ClampIndex(ix, texture.width), x1 = ClampIndex(ix + 1, texture.width);
    const uint32_t* row0 = texels + ClampIndex(iy, texture.height) * width;
    const uint32_t* row1 = texels + ClampIndex(iy + 1, texture.height) * width;
    __m128i top = TexelPair(row0[x0], row0[x1]), bottom = TexelPair(row1[x0], row1[x1]);
    uint32_t weights = Fractions(s, r);
    out[k] = static_cast<uint32_t>(_mm_cvtsi128_si32(FilterPair(top, top, bottom, bottom, weights, weights)));
  }
}

// Blends `colour` over pixels [from, count) by their coverage, four at a time
// from `from`; returns where it stopped (fewer than four pixels left).
int Sse2CoverageQuads(uint32_t* row, int from, int count, const uint8_t* coverage, uint32_t colour, bool rgb565) {
  __m128i zero = _mm_setzero_si128();
  __m128i alphaLanes = _mm_set1_epi16(static_cast<short>(colour >> 24));
  // The colour's red, green and blue lanes; its alpha lane comes from the coverage.
  __m128i rgbLanes = ChannelLanes(colour & 0x00FFFFFFu);
  __m128i alphaLaneMask = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  int i = from;
  for (; i + 4 <= count; i += 4) {
    uint32_t covered;
    std::memcpy(&covered, coverage + i, sizeof covered);
    if (covered == 0) continue;
    // The four pixels' effective alphas, Div255(coverage * alpha), in lanes 0-3.
    __m128i alphas =
        Div255Lanes(_mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(covered)), zero), alphaLanes));
    __m128i pairs = _mm_unpacklo_epi16(alphas, alphas);  // a0 a0 a1 a1 a2 a2 a3 a3
    __m128i firstAlphas = _mm_unpacklo_epi32(pairs, pairs);
    __m128i secondAlphas = _mm_unpackhi_epi32(pairs, pairs);
    __m128i* out = reinterpret_cast<__m128i*>(row + i);
    __m128i old = _mm_loadu_si128(out);
    __m128i first =
        BlendLanes(_mm_or_si128(rgbLanes, _mm_and_si128(firstAlphas, alphaLaneMask)), _mm_unpacklo_epi8(old, zero));
    __m128i second =
        BlendLanes(_mm_or_si128(rgbLanes, _mm_and_si128(secondAlphas, alphaLaneMask)), _mm_unpackhi_epi8(old, zero));
    __m128i blended = _mm_packus_epi16(first, second);
    if (rgb565) {
      StoreQuantised4(row + i, blended, _mm_unpacklo_epi16(alphas, zero));
    } else {
      // An effective alpha of 0 blends to the old pixel itself.
      _mm_storeu_si128(out, blended);
    }
  }
  return i;
}

void Sse2CoverageRun(uint32_t* row, int count, const uint8_t* coverage, uint32_t colour, bool rgb565) {
  int i = Sse2CoverageQuads(row, 0, count, coverage, colour, rgb565);
  PlainCoverageRun(row, i, count, coverage, colour, rgb565);
}

#endif  // __SSE2__

#if RASTER_AVX2_BUILT
// The AVX2 runs: the SSE2 runs' arithmetic on 256-bit registers, whose two
// 128-bit halves each hold what one SSE2 register holds (unpacking, packing
// and shuffles stay within each half, so pixels keep their order). A run's
// last few pixels are one more step through masked loads and stores, which
// touch no pixel or texel past the run.
#define RASTER_AVX2 __attribute__((target("avx2")))

RASTER_AVX2 inline __m256i Div255Lanes8(__m256i x) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

RASTER_AVX2 inline __m256i AlphaLanes8(__m256i lanes) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(lanes, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

RASTER_AVX2 inline __m256i BlendLanes8(__m256i source, __m256i old) {
  __m256i alpha = AlphaLanes8(source);
  __m256i inverse = _mm256_sub_epi16(_mm256_set1_epi16(255), alpha);
  return Div255Lanes8(_mm256_add_epi16(_mm256_mullo_epi16(source, alpha), _mm256_mullo_epi16(old, inverse)));
}

// BlendPixel on eight pixels: alpha 255 gives the source, alpha 0 the old pixel.
RASTER_AVX2 inline __m256i Blend8(__m256i source, __m256i old) {
  __m256i zero = _mm256_setzero_si256();
  __m256i low = BlendLanes8(_mm256_unpacklo_epi8(source, zero), _mm256_unpacklo_epi8(old, zero));
  __m256i high = BlendLanes8(_mm256_unpackhi_epi8(source, zero), _mm256_unpackhi_epi8(old, zero));
  return _mm256_packus_epi16(low, high);
}

RASTER_AVX2 inline __m256i Tint8(__m256i texels, __m256i tint) {
  __m256i zero = _mm256_setzero_si256();
  __m256i low = Div255Lanes8(_mm256_mullo_epi16(_mm256_unpacklo_epi8(texels, zero), tint));
  __m256i high = Div255Lanes8(_mm256_mullo_epi16(_mm256_unpackhi_epi8(texels, zero), tint));
  return _mm256_packus_epi16(low, high);
}

RASTER_AVX2 inline __m256i ChannelLanes8(uint32_t colour) {
  return _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(colour)), _mm256_setzero_si256());
}

// A 5-6-5 surface keeps what the format holds of each blended pixel whose
// source alpha is not 0; those of alpha 0 stay untouched.
RASTER_AVX2 inline void StoreQuantised8(uint32_t* out, __m256i blended, __m256i sourceAlphas) {
  alignas(32) uint32_t pixels[8];
  alignas(32) uint32_t alphas[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(pixels), blended);
  _mm256_store_si256(reinterpret_cast<__m256i*>(alphas), sourceAlphas);
  for (int k = 0; k < 8; ++k) {
    if (alphas[k] != 0) out[k] = Quantise565(pixels[k]);
  }
}

RASTER_AVX2 inline bool AllLanes(__m256i mask) { return _mm256_movemask_epi8(mask) == -1; }

// All bits set in the first `count` (0 to 8) 32-bit lanes.
RASTER_AVX2 inline __m256i FirstLanes(int count) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

RASTER_AVX2 inline __m256i LoadFirst(const uint32_t* pixels, __m256i lanes) {
  return _mm256_maskload_epi32(reinterpret_cast<const int*>(pixels), lanes);
}

RASTER_AVX2 inline void StoreFirst(uint32_t* pixels, __m256i lanes, __m256i values) {
  _mm256_maskstore_epi32(reinterpret_cast<int*>(pixels), lanes, values);
}

RASTER_AVX2 void Avx2FillPixels(uint32_t* pixels, size_t count, uint32_t value) {
  size_t i = 0;
  __m256i values = _mm256_set1_epi32(static_cast<int>(value));
  for (; i + 16 <= count; i += 16) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + i), values);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + i + 8), values);
  }
  if (i + 8 <= count) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + i), values);
    i += 8;
  }
  if (i < count) StoreFirst(pixels + i, FirstLanes(static_cast<int>(count - i)), values);
  _mm256_zeroupper();
}

// One colour over eight old pixels: `weighted` is its channels times its
// alpha, `inverse` 255 minus the alpha, in every lane.
RASTER_AVX2 inline __m256i FillOver8(__m256i old, __m256i weighted, __m256i inverse) {
  __m256i zero = _mm256_setzero_si256();
  __m256i low = Div255Lanes8(_mm256_add_epi16(weighted, _mm256_mullo_epi16(_mm256_unpacklo_epi8(old, zero), inverse)));
  __m256i high = Div255Lanes8(_mm256_add_epi16(weighted, _mm256_mullo_epi16(_mm256_unpackhi_epi8(old, zero), inverse)));
  return _mm256_packus_epi16(low, high);
}

template <bool Rgb565>
RASTER_AVX2 void Avx2FillRun(uint32_t* row, int begin, int end, uint32_t colour) {
  uint32_t a = colour >> 24;
  if (a == 0) return;
  if (a == 255) {
    Avx2FillPixels(row + begin, static_cast<size_t>(end - begin), Store<Rgb565>(colour));
    return;
  }
  __m256i weighted = _mm256_mullo_epi16(ChannelLanes8(colour), _mm256_set1_epi16(static_cast<short>(a)));
  __m256i inverse = _mm256_set1_epi16(static_cast<short>(255 - a));
  __m256i alphas = _mm256_set1_epi32(static_cast<int>(a));
  int i = begin;
  for (; i + 8 <= end; i += 8) {
    __m256i blended = FillOver8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i)), weighted, inverse);
    if constexpr (Rgb565) {
      StoreQuantised8(row + i, blended, alphas);
    } else {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), blended);
    }
  }
  if (i < end) {
    __m256i lanes = FirstLanes(end - i);
    __m256i blended = FillOver8(LoadFirst(row + i, lanes), weighted, inverse);
    if constexpr (Rgb565) {
      StoreQuantised8(row + i, blended, _mm256_and_si256(alphas, lanes));
    } else {
      StoreFirst(row + i, lanes, blended);
    }
  }
  _mm256_zeroupper();
}

template <bool Rgb565, bool WhiteTint>
RASTER_AVX2 void Avx2CopyRun(uint32_t* row, int begin, int end, const uint32_t* source, uint32_t tint) {
  __m256i tintLanes = ChannelLanes8(tint);
  __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  __m256i zero = _mm256_setzero_si256();
  int i = begin;
  for (; i + 8 <= end; i += 8) {
    __m256i texels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + (i - begin)));
    if constexpr (!WhiteTint) texels = Tint8(texels, tintLanes);
    __m256i alphas = _mm256_and_si256(texels, alphaMask);
    if (AllLanes(_mm256_cmpeq_epi32(alphas, zero))) continue;
    __m256i* out = reinterpret_cast<__m256i*>(row + i);
    __m256i blended =
        AllLanes(_mm256_cmpeq_epi32(alphas, alphaMask)) ? texels : Blend8(texels, _mm256_loadu_si256(out));
    if constexpr (Rgb565) {
      StoreQuantised8(row + i, blended, alphas);
    } else {
      _mm256_storeu_si256(out, blended);
    }
  }
  if (i < end) {
    // Lanes past the run load as transparent texels.
    __m256i lanes = FirstLanes(end - i);
    __m256i texels = LoadFirst(source + (i - begin), lanes);
    if constexpr (!WhiteTint) texels = Tint8(texels, tintLanes);
    __m256i blended = Blend8(texels, LoadFirst(row + i, lanes));
    if constexpr (Rgb565) {
      StoreQuantised8(row + i, blended, _mm256_and_si256(texels, alphaMask));
    } else {
      StoreFirst(row + i, lanes, blended);
    }
  }
  _mm256_zeroupper();
}

// FilterPair's arithmetic on four points: `top` and `bottom` hold the
// texels of P and Q in the low half and of R and S in the high half, as
// FilterPair's `top` and `bottom` hold them; `weights` holds fx, fy of P and
// Q in 32-bit lanes 0 and 1, of R and S in lanes 4 and 5.
RASTER_AVX2 inline __m128i FilterQuad(__m256i top, __m256i bottom, __m256i weights) {
  __m256i zero = _mm256_setzero_si256();
  __m256i topLeft = _mm256_unpacklo_epi8(top, zero), topRight = _mm256_unpackhi_epi8(top, zero);
  __m256i bottomLeft = _mm256_unpacklo_epi8(bottom, zero), bottomRight = _mm256_unpackhi_epi8(bottom, zero);
  weights = _mm256_unpacklo_epi16(weights, weights);
  __m256i right = _mm256_shuffle_epi32(weights, _MM_SHUFFLE(2, 2, 0, 0));
  __m256i lower = _mm256_shuffle_epi32(weights, _MM_SHUFFLE(3, 3, 1, 1));
  __m256i whole = _mm256_set1_epi16(256);
  __m256i left = _mm256_sub_epi16(whole, right), upper = _mm256_sub_epi16(whole, lower);
  __m256i h0 = _mm256_add_epi16(_mm256_mullo_epi16(topLeft, left), _mm256_mullo_epi16(topRight, right));
  __m256i h1 = _mm256_add_epi16(_mm256_mullo_epi16(bottomLeft, left), _mm256_mullo_epi16(bottomRight, right));
  __m256i lowByte = _mm256_set1_epi16(0xFF);
  __m256i a = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(h0, 8), upper),
                               _mm256_mullo_epi16(_mm256_srli_epi16(h1, 8), lower));
  __m256i b = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(h0, lowByte), upper),
                               _mm256_mullo_epi16(_mm256_and_si256(h1, lowByte), lower));
  __m256i result =
      _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(a, _mm256_srli_epi16(b, 8)), _mm256_set1_epi16(128)), 8);
  __m256i packed = _mm256_packus_epi16(result, result);  // P, Q and R, S in each half's low 64 bits
  return _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0)));
}

// Inside the texture the coordinates are not negative, so that logical
// shifts take their whole and fractional parts: four points at a time, each
// point's two texels of a row gathered as one 64-bit load (the last one to
// three points' gathers masked, loading nothing for the points past the span).
RASTER_AVX2 void Avx2SampleSpan(const Texture& texture, int64_t s, int64_t r, int64_t sx, int64_t rx, int count,
                                uint32_t* out) {
  if (!SpanInside(texture, s, r, sx, rx, count)) {
    Sse2SampleSpan(texture, s, r, sx, rx, count, out);
    return;
  }
  const ptrdiff_t width = texture.width;
  const auto* upperRows = reinterpret_cast<const long long*>(texture.texels);
  const auto* lowerRows = reinterpret_cast<const long long*>(texture.texels + width);
  __m256i sLanes = _mm256_setr_epi64x(s, s + sx, s + 2 * sx, s + 3 * sx);
  __m256i rLanes = _mm256_setr_epi64x(r, r + rx, r + 2 * rx, r + 3 * rx);
  __m256i sStep = _mm256_set1_epi64x(4 * sx), rStep = _mm256_set1_epi64x(4 * rx);
  __m256i widthLanes = _mm256_set1_epi64x(width);
  __m256i fractionMask = _mm256_set1_epi64x(0xFF);
  __m256i lanes = _mm256_set1_epi64x(-1);
  for (int k = 0; k < count; k += 4) {
    if (count - k < 4) lanes = _mm256_cmpgt_epi64(_mm256_set1_epi64x(count - k), _mm256_setr_epi64x(0, 1, 2, 3));
    __m256i index = _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(rLanes, kFractionBits), widthLanes),
                                     _mm256_srli_epi64(sLanes, kFractionBits));
    __m256i none = _mm256_setzero_si256();
    // Each 64-bit lane c0, c1 of one point; FilterQuad takes P c0, Q c0, P c1, Q c1.
    __m256i top =
        _mm256_shuffle_epi32(_mm256_mask_i64gather_epi64(none, upperRows, index, lanes, 4), _MM_SHUFFLE(3, 1, 2, 0));
    __m256i bottom =
        _mm256_shuffle_epi32(_mm256_mask_i64gather_epi64(none, lowerRows, index, lanes, 4), _MM_SHUFFLE(3, 1, 2, 0));
    __m256i fx = _mm256_and_si256(_mm256_srli_epi64(sLanes, 8), fractionMask);
    __m256i fy = _mm256_and_si256(_mm256_srli_epi64(rLanes, 8), fractionMask);
    __m256i weights = _mm256_shuffle_epi32(_mm256_or_si256(fx, _mm256_slli_epi64(fy, 16)), _MM_SHUFFLE(2, 2, 2, 0));
    __m128i samples = FilterQuad(top, bottom, weights);
    if (count - k >= 4) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), samples);
    } else {
      __m128i outLanes = _mm_cmpgt_epi32(_mm_set1_epi32(count - k), _mm_setr_epi32(0, 1, 2, 3));
      _mm_maskstore_epi32(reinterpret_cast<int*>(out + k), outLanes, samples);
    }
    sLanes = _mm256_add_epi64(sLanes, sStep);
    rLanes = _mm256_add_epi64(rLanes, rStep);
  }
  _mm256_zeroupper();
}

// `colour` over eight old pixels by their coverage (8 bytes, pixel 0 lowest);
// *alphas gets the effective alphas, Div255(coverage * alpha), in 16-bit lanes.
RASTER_AVX2 inline __m256i CoverageOver8(__m256i old, uint64_t covered, uint32_t colour, __m128i* alphas) {
  __m256i zero = _mm256_setzero_si256();
  __m256i rgbLanes = ChannelLanes8(colour & 0x00FFFFFFu);
  __m256i alphaLaneMask = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
  *alphas = Div255Lanes(
      _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(covered)), _mm_setzero_si128()),
                      _mm_set1_epi16(static_cast<short>(colour >> 24))));
  // a0 a0 a1 a1 a2 a2 a3 a3 | a4 a4 a5 a5 a6 a6 a7 a7
  __m256i pairs = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi16(*alphas, *alphas)),
                                          _mm_unpackhi_epi16(*alphas, *alphas), 1);
  __m256i firstAlphas = _mm256_unpacklo_epi32(pairs, pairs);   // pixels 0, 1 | 4, 5
  __m256i secondAlphas = _mm256_unpackhi_epi32(pairs, pairs);  // pixels 2, 3 | 6, 7
  __m256i first = BlendLanes8(_mm256_or_si256(rgbLanes, _mm256_and_si256(firstAlphas, alphaLaneMask)),
                              _mm256_unpacklo_epi8(old, zero));
  __m256i second = BlendLanes8(_mm256_or_si256(rgbLanes, _mm256_and_si256(secondAlphas, alphaLaneMask)),
                               _mm256_unpackhi_epi8(old, zero));
  return _mm256_packus_epi16(first, second);
}

RASTER_AVX2 void Avx2CoverageRun(uint32_t* row, int count, const uint8_t* coverage, uint32_t colour, bool rgb565) {
  int i = 0;
  __m128i alphas;
  for (; i + 8 <= count; i += 8) {
    uint64_t covered;
    std::memcpy(&covered, coverage + i, sizeof covered);
    if (covered == 0) continue;
    __m256i* out = reinterpret_cast<__m256i*>(row + i);
    __m256i blended = CoverageOver8(_mm256_loadu_si256(out), covered, colour, &alphas);
    if (rgb565) {
      StoreQuantised8(row + i, blended, _mm256_cvtepu16_epi32(alphas));
    } else {
      // An effective alpha of 0 blends to the old pixel itself.
      _mm256_storeu_si256(out, blended);
    }
  }
  // The last few pixels: coverage 0 past the run, loaded and stored masked.
  uint64_t covered = 0;
  if (i < count) std::memcpy(&covered, coverage + i, static_cast<size_t>(count - i));
  if (covered != 0) {
    __m256i lanes = FirstLanes(count - i);
    __m256i blended = CoverageOver8(LoadFirst(row + i, lanes), covered, colour, &alphas);
    if (rgb565) {
      StoreQuantised8(row + i, blended, _mm256_cvtepu16_epi32(alphas));
    } else {
      StoreFirst(row + i, lanes, blended);
    }
  }
  _mm256_zeroupper();
}

#undef RASTER_AVX2
#endif  // RASTER_AVX2_BUILT

// The fast paths hand the runs a block of rows with one span (the rectangle
// an upright quad covers): row `row`, then every `pitch` pixels, `rows`
// times; a copy's source rows follow every `sourcePitch` texels.
using FillRowsKernel = void (*)(uint32_t* row, ptrdiff_t pitch, int rows, int begin, int end, uint32_t colour);
using CopyRowsKernel = void (*)(uint32_t* row, ptrdiff_t pitch, int rows, int begin, int end, const uint32_t* source,
                                ptrdiff_t sourcePitch, uint32_t tint);

// A block of rows from a run of one row; whole rows that follow one another
// in an opaque fill are one run of pixels.
template <bool Rgb565, void (*Run)(uint32_t*, int, int, uint32_t), void (*Fill)(uint32_t*, size_t, uint32_t)>
void FillRows(uint32_t* row, ptrdiff_t pitch, int rows, int begin, int end, uint32_t colour) {
  if ((colour >> 24) == 255 && begin == 0 && end == pitch) {
    Fill(row, static_cast<size_t>(rows) * static_cast<size_t>(pitch), Store<Rgb565>(colour));
    return;
  }
  for (int k = 0; k < rows; ++k, row += pitch) Run(row, begin, end, colour);
}

template <void (*Run)(uint32_t*, int, int, const uint32_t*, uint32_t)>
void CopyRows(uint32_t* row, ptrdiff_t pitch, int rows, int begin, int end, const uint32_t* source,
              ptrdiff_t sourcePitch, uint32_t tint) {
  for (int k = 0; k < rows; ++k, row += pitch, source += sourcePitch) Run(row, begin, end, source, tint);
}

#if RASTER_AVX2_BUILT
// The same with the AVX2 runs inlined.
template <bool Rgb565, void (*Run)(uint32_t*, int, int, uint32_t), void (*Fill)(uint32_t*, size_t, uint32_t)>
__attribute__((target("avx2"))) void Avx2FillRows(uint32_t* row, ptrdiff_t pitch, int rows, int begin, int end,
                                                  uint32_t colour) {
  if ((colour >> 24) == 255 && begin == 0 && end == pitch) {
    Fill(row, static_cast<size_t>(rows) * static_cast<size_t>(pitch), Store<Rgb565>(colour));
    return;
  }
  for (int k = 0; k < rows; ++k, row += pitch) Run(row, begin, end, colour);
}

template <void (*Run)(uint32_t*, int, int, const uint32_t*, uint32_t)>
__attribute__((target("avx2"))) void Avx2CopyRows(uint32_t* row, ptrdiff_t pitch, int rows, int begin, int end,
                                                  const uint32_t* source, ptrdiff_t sourcePitch, uint32_t tint) {
  for (int k = 0; k < rows; ++k, row += pitch, source += sourcePitch) Run(row, begin, end, source, tint);
}
#endif

// One kernel set: the runs of the fast paths, by 5-6-5 target and white tint.
struct RunKernels {
  void (*fillPixels)(uint32_t* pixels, size_t count, uint32_t value);
  FillRowsKernel fillRows[2];
  CopyRowsKernel copyRows[2][2];
  void (*sampleSpan)(const Texture& texture, int64_t s, int64_t r, int64_t sx, int64_t rx, int count, uint32_t* out);
  void (*coverageRun)(uint32_t* row, int count, const uint8_t* coverage, uint32_t colour, bool rgb565);
};

constexpr RunKernels kPlainKernels{
    PlainFillPixels,
    {FillRows<false, FillRun<false>, PlainFillPixels>, FillRows<true, FillRun<true>, PlainFillPixels>},
    {{CopyRows<CopyRun<false, false>>, CopyRows<CopyRun<false, true>>},
     {CopyRows<CopyRun<true, false>>, CopyRows<CopyRun<true, true>>}},
    PlainSampleSpan,
    PlainCoverageRun};
#if defined(__SSE2__)
constexpr RunKernels kSse2Kernels{
    Sse2FillPixels,
    {FillRows<false, Sse2FillRun<false>, Sse2FillPixels>, FillRows<true, Sse2FillRun<true>, Sse2FillPixels>},
    {{CopyRows<Sse2CopyRun<false, false>>, CopyRows<Sse2CopyRun<false, true>>},
     {CopyRows<Sse2CopyRun<true, false>>, CopyRows<Sse2CopyRun<true, true>>}},
    Sse2SampleSpan,
    Sse2CoverageRun};
#endif
#if RASTER_AVX2_BUILT
constexpr RunKernels kAvx2Kernels{
    Avx2FillPixels,
    {Avx2FillRows<false, Avx2FillRun<false>, Avx2FillPixels>, Avx2FillRows<true, Avx2FillRun<true>, Avx2FillPixels>},
    {{Avx2CopyRows<Avx2CopyRun<false, false>>, Avx2CopyRows<Avx2CopyRun<false, true>>},
     {Avx2CopyRows<Avx2CopyRun<true, false>>, Avx2CopyRows<Avx2CopyRun<true, true>>}},
    Avx2SampleSpan,
    Avx2CoverageRun};
#endif

const RunKernels* KernelSet(Kernels kernels) {
  switch (kernels) {
    case Kernels::Plain:
      return &kPlainKernels;
    case Kernels::Sse2:
#if defined(__SSE2__)
      return &kSse2Kernels;
#else
      return nullptr;
#endif
    case Kernels::Avx2:
#if RASTER_AVX2_BUILT
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2") ? &kAvx2Kernels : nullptr;
#else
      return nullptr;
#endif
  }
  return nullptr;
}

Kernels BestKernels() {
  for (Kernels kernels : {Kernels::Avx2, Kernels::Sse2}) {
    if (KernelSet(kernels)) return kernels;
  }
  return Kernels::Plain;
}

// Chosen on first use: no static constructor needs to have run.
Kernels activeKernels = Kernels::Plain;
const RunKernels* activeRuns = nullptr;

const RunKernels& ActiveRuns() {
  if (!activeRuns) {
    activeKernels = BestKernels();
    activeRuns = KernelSet(activeKernels);
  }
  return *activeRuns;
}

// SampleRun: the samples of a run, made a chunk at a time, then tinted and
// blended as a copy.
template <bool Rgb565, bool WhiteTint>
void SampleRunFast(const RunKernels& runs, uint32_t* row, int begin, int end, const Texture& texture, int64_t s,
                   int64_t r, int64_t sx, int64_t rx, uint32_t tint) {
  uint32_t samples[kSampleChunk];
  for (int i = begin; i < end; i += kSampleChunk) {
    int count = std::min(kSampleChunk, end - i);
    runs.sampleSpan(texture, s, r, sx, rx, count, samples);
    runs.copyRows[Rgb565][WhiteTint](row, 0, 1, i, i + count, samples, 0, tint);
    s += count * sx;
    r += count * rx;
  }
}

// Whether row j's centres lie between the quad's top and bottom edges.
// A centre on a top edge is inside, on a bottom edge outside.
bool RowInside(const Edges& edges, int j) {
  double yc = j + 0.5;
  return yc >= edges.topLimit && yc < edges.bottomLimit;
}

// The pixels [begin, end) of row j whose centres lie inside the quad.
bool RowSpan(const Edges& edges, int j, int width, int* begin, int* end) {
  if (!RowInside(edges, j)) return false;
  double yc = j + 0.5;
  double left = 0.5;           // pixel centres start at 0.5 ...
  double right = width + 0.5;  // ... and end before width + 0.5
  // A centre on a left edge is inside, on a right edge outside.
  for (int n = 0; n < edges.leftCount; ++n) {
    int k = edges.lefts[n];
    left = std::max(left, edges.x0[k] + (yc - edges.y0[k]) * edges.slope[k]);
  }
  for (int n = 0; n < edges.rightCount; ++n) {
    int k = edges.rights[n];
    right = std::min(right, edges.x0[k] + (yc - edges.y0[k]) * edges.slope[k]);
  }
  if (!(left < right)) return false;
  // Centres i + 0.5 with left <= i + 0.5 < right.
  *begin = static_cast<int>(CeilWithin(left - 0.5));
  *end = static_cast<int>(CeilWithin(right - 0.5));
  return *begin < *end;
}

bool FitsFixed(double value, double limit) { return std::isfinite(value) && std::fabs(value) < limit; }

// llround of a value FitsFixed has bounded.
int64_t ToFixed(double value) { return RoundWithin(value * kFixedOne); }

// True when every texel the quad can sample is the same; *texel is that one.
// Samples lie within half a texel around the source rectangle, so with their
// bilinear neighbours they stay in the rectangle grown by one texel.
bool UniformSource(const Texture& texture, const Quad& quad, uint32_t* texel) {
  if (static_cast<int64_t>(quad.srcWidth) * quad.srcHeight > kUniformTestArea) return false;
  int x0 = ClampIndex(static_cast<int64_t>(quad.srcLeft) - 1, texture.width);
  int x1 = ClampIndex(static_cast<int64_t>(quad.srcLeft) + quad.srcWidth, texture.width);
  int y0 = ClampIndex(static_cast<int64_t>(quad.srcTop) - 1, texture.height);
  int y1 = ClampIndex(static_cast<int64_t>(quad.srcTop) + quad.srcHeight, texture.height);
  uint32_t first = texture.texels[static_cast<ptrdiff_t>(y0) * texture.width + x0];
  for (int y = y0; y <= y1; ++y) {
    const uint32_t* row = texture.texels + static_cast<ptrdiff_t>(y) * texture.width;
    for (int x = x0; x <= x1; ++x) {
      if (row[x] != first) return false;
    }
  }
  *texel = first;
  return true;
}

// True when the quad's left and right edges are upright: every row's span
// is then the same.
bool UprightSides(const Edges& edges) {
  for (int k = 0; k < 4; ++k) {
    if ((edges.side[k] == Side::Left || edges.side[k] == Side::Right) && edges.slope[k] != 0) return false;
  }
  return true;
}

// The general path: every row's span worked out, every pixel sampled.
template <bool Rgb565, bool WhiteTint>
void DrawRowsGeneral(const Surface& target, const Texture& texture, const Edges& edges, const Mapping& map,
                     int rowBegin, int rowEnd, uint32_t tint) {
  for (int j = rowBegin; j < rowEnd; ++j) {
    int begin, end;
    if (!RowSpan(edges, j, target.width, &begin, &end)) continue;
    uint32_t* row = target.pixels + static_cast<ptrdiff_t>(j) * target.pitch;
    int64_t s = map.s00 + begin * map.sx + j * map.sy;
    int64_t r = map.r00 + begin * map.rx + j * map.ry;
    SampleRun<Rgb565, WhiteTint>(row, begin, end, texture, s, r, map.sx, map.rx, tint);
  }
}

// A quad with upright sides: the rows inside are one run of rows, all with
// the span of the first, so a fill or a copy is one block of rows (a copy's
// rows whose texels lie inside the texture; the others are sampled).
template <bool Rgb565, bool WhiteTint>
void DrawUprightRows(const RunKernels& runs, const Surface& target, const Texture& texture, const Edges& edges,
                     const Mapping& map, int rowBegin, int rowEnd, uint32_t tint, bool uniform, uint32_t fillColour,
                     bool copy) {
  int first = rowBegin, last = rowEnd;
  while (first < last && !RowInside(edges, first)) ++first;
  while (last > first && !RowInside(edges, last - 1)) --last;
  int begin, end;
  if (first == last || !RowSpan(edges, first, target.width, &begin, &end)) return;
  const ptrdiff_t pitch = target.pitch;
  uint32_t* firstRow = target.pixels + static_cast<ptrdiff_t>(first) * pitch;
  if (uniform) {
    runs.fillRows[Rgb565](firstRow, pitch, last - first, begin, end, fillColour);
    return;
  }
  int64_t s = map.s00 + begin * map.sx;
  int copyFirst = last, copyLast = last;
  if (copy) {
    // Row j copies texel row (r00 >> 16) + j, from texel column s >> 16.
    int64_t texelX = s >> kFractionBits, lastX = texelX + (end - begin - 1);
    int64_t topTexel = (map.r00 + begin * map.rx) >> kFractionBits;
    if (texelX >= 0 && lastX < texture.width) {
      copyFirst = static_cast<int>(std::clamp<int64_t>(-topTexel, first, last));
      copyLast = static_cast<int>(std::clamp<int64_t>(texture.height - topTexel, copyFirst, last));
      if (copyFirst < copyLast) {
        const uint32_t* source = texture.texels + (topTexel + copyFirst) * texture.width + texelX;
        runs.copyRows[Rgb565][WhiteTint](target.pixels + static_cast<ptrdiff_t>(copyFirst) * pitch, pitch,
                                         copyLast - copyFirst, begin, end, source, texture.width, tint);
      }
    }
  }
  for (int j = first; j < last; ++j) {
    if (j >= copyFirst && j < copyLast) continue;
    int64_t r = map.r00 + begin * map.rx + j * map.ry;
    SampleRunFast<Rgb565, WhiteTint>(runs, target.pixels + static_cast<ptrdiff_t>(j) * pitch, begin, end, texture,
                                     s + j * map.sy, r, map.sx, map.rx, tint);
  }
}

template <bool Rgb565, bool WhiteTint>
void DrawRowsFastest(const Surface& target, const Texture& texture, const Quad& quad, const Edges& edges,
                     const Mapping& map, int rowBegin, int rowEnd, uint32_t tint) {
  const RunKernels& runs = ActiveRuns();
  uint32_t uniformTexel = 0;
  bool uniform = UniformSource(texture, quad, &uniformTexel);
  uint32_t fillColour = WhiteTint ? uniformTexel : TintPixel(uniformTexel, tint);
  if (uniform && (fillColour >> 24) == 0) return;
  // Whole texels one for one: every sample falls on a texel centre.
  bool copy = map.sx == (int64_t{1} << kFractionBits) && map.sy == 0 && map.rx == 0 &&
              map.ry == (int64_t{1} << kFractionBits) && (map.s00 & 0xFFFF) == 0 && (map.r00 & 0xFFFF) == 0;
  if (UprightSides(edges)) {
    DrawUprightRows<Rgb565, WhiteTint>(runs, target, texture, edges, map, rowBegin, rowEnd, tint, uniform, fillColour,
                                       copy);
    return;
  }
  for (int j = rowBegin; j < rowEnd; ++j) {
    int begin, end;
    if (!RowSpan(edges, j, target.width, &begin, &end)) continue;
    uint32_t* row = target.pixels + static_cast<ptrdiff_t>(j) * target.pitch;
    if (uniform) {
      runs.fillRows[Rgb565](row, 0, 1, begin, end, fillColour);
      continue;
    }
    int64_t s = map.s00 + begin * map.sx + j * map.sy;
    int64_t r = map.r00 + begin * map.rx + j * map.ry;
    if (copy) {
      int64_t texelX = s >> kFractionBits;
      int64_t texelY = r >> kFractionBits;
      int64_t lastX = texelX + (end - begin - 1);
      if (texelX >= 0 && lastX < texture.width && texelY >= 0 && texelY < texture.height) {
        const uint32_t* source = texture.texels + texelY * texture.width + texelX;
        runs.copyRows[Rgb565][WhiteTint](row, 0, 1, begin, end, source, 0, tint);
        continue;
      }
    }
    SampleRunFast<Rgb565, WhiteTint>(runs, row, begin, end, texture, s, r, map.sx, map.rx, tint);
  }
}

template <bool Rgb565, bool WhiteTint>
void DrawRows(const Surface& target, const Texture& texture, const Quad& quad, const Edges& edges, const Mapping& map,
              int rowBegin, int rowEnd, uint32_t tint, Paths paths) {
  if (paths == Paths::Fastest) {
    DrawRowsFastest<Rgb565, WhiteTint>(target, texture, quad, edges, map, rowBegin, rowEnd, tint);
  } else {
    DrawRowsGeneral<Rgb565, WhiteTint>(target, texture, edges, map, rowBegin, rowEnd, tint);
  }
}

// std::cos and std::sin of an angle. Those of +0 are 1 and +0 exactly (most
// draws are not turned); others are kept by the angle's bits for the next
// draw at that angle (objects at rest keep theirs from frame to frame).
void CosineAndSine(float angle, double* cosine, double* sine) {
  uint32_t bits;
  std::memcpy(&bits, &angle, sizeof bits);
  if (bits == 0) {
    *cosine = 1.0;
    *sine = 0.0;
    return;
  }
  struct Turn {
    uint32_t bits;
    double cosine;
    double sine;
  };
  static Turn turns[64] = {};  // bits 0 marks an empty entry: angle +0 never gets here
  Turn& turn = turns[(bits * 0x9E3779B1u) >> 26];
  if (turn.bits != bits) {
    turn = Turn{bits, std::cos(static_cast<double>(angle)), std::sin(static_cast<double>(angle))};
  }
  *cosine = turn.cosine;
  *sine = turn.sine;
}

// Where a quad lands on a target: its edges, the texel mapping of the pixel
// centres and the rows it can touch.
struct Placement {
  Edges edges;
  Mapping map;
  int rowBegin;
  int rowEnd;
};

// False for a quad that draws nothing on a target of that size: an empty
// source or texture, a degenerate or off-target placement.
bool Place(int targetWidth, int targetHeight, const Texture& texture, const Quad& quad, Placement* placement) {
  if (!texture.texels || texture.width <= 0 || texture.height <= 0) return false;
  if (quad.srcWidth <= 0 || quad.srcHeight <= 0) return false;

  double cosine, sine;
  CosineAndSine(quad.angle, &cosine, &sine);
  double scaleX = quad.scaleX, scaleY = quad.scaleY, centreX = quad.centreX, centreY = quad.centreY;
  // Screen point = m * (u, v) + o.
  double m00 = cosine * scaleX, m01 = sine * scaleY;
  double m10 = -sine * scaleX, m11 = cosine * scaleY;
  double ox = -cosine * centreX - sine * centreY + centreX + quad.translateX;
  double oy = sine * centreX - cosine * centreY + centreY + quad.translateY;
  double det = m00 * m11 - m01 * m10;
  if (!std::isfinite(det) || det == 0 || !std::isfinite(ox) || !std::isfinite(oy)) return false;

  double w = quad.srcWidth, h = quad.srcHeight;
  double cornerX[4] = {ox, m00 * w + ox, m00 * w + m01 * h + ox, m01 * h + ox};
  double cornerY[4] = {oy, m10 * w + oy, m10 * w + m11 * h + oy, m11 * h + oy};
  double minY = *std::min_element(cornerY, cornerY + 4), maxY = *std::max_element(cornerY, cornerY + 4);
  double minX = *std::min_element(cornerX, cornerX + 4), maxX = *std::max_element(cornerX, cornerX + 4);
  if (maxX <= 0 || maxY <= 0 || minX >= targetWidth || minY >= targetHeight) return false;

  double middleX = (cornerX[0] + cornerX[2]) / 2, middleY = (cornerY[0] + cornerY[2]) / 2;
  Edges& edges = placement->edges;
  edges.topLimit = -HUGE_VAL;
  edges.bottomLimit = HUGE_VAL;
  edges.leftCount = 0;
  edges.rightCount = 0;
  for (int k = 0; k < 4; ++k) {
    int next = (k + 1) % 4;
    double dx = cornerX[next] - cornerX[k];
    double dy = cornerY[next] - cornerY[k];
    // Which side of the edge the quad's middle lies on.
    double inside = dx * (middleY - cornerY[k]) - dy * (middleX - cornerX[k]);
    if (inside == 0 || !std::isfinite(inside)) return false;
    edges.x0[k] = cornerX[k];
    edges.y0[k] = cornerY[k];
    if (dy == 0) {
      edges.side[k] = middleY > cornerY[k] ? Side::Top : Side::Bottom;
      edges.slope[k] = 0;
      if (edges.side[k] == Side::Top) {
        edges.topLimit = std::max(edges.topLimit, cornerY[k]);
      } else {
        edges.bottomLimit = std::min(edges.bottomLimit, cornerY[k]);
      }
    } else {
      // The middle is right of an edge running down the screen when inside < 0.
      bool middleRight = (inside < 0) == (dy > 0);
      edges.side[k] = middleRight ? Side::Left : Side::Right;
      edges.slope[k] = dx / dy;
      if (middleRight) {
        edges.lefts[edges.leftCount++] = k;
      } else {
        edges.rights[edges.rightCount++] = k;
      }
    }
  }

  // Inverse mapping at pixel centres, from pixel (0, 0) of the target.
  double sx = m11 / det, sy = -m01 / det;
  double rx = -m10 / det, ry = m00 / det;
  double s00 = quad.srcLeft - 0.5 + (m11 * (0.5 - ox) - m01 * (0.5 - oy)) / det;
  double r00 = quad.srcTop - 0.5 + (-m10 * (0.5 - ox) + m00 * (0.5 - oy)) / det;
  if (!FitsFixed(sx, kMaxStep) || !FitsFixed(sy, kMaxStep) || !FitsFixed(rx, kMaxStep) || !FitsFixed(ry, kMaxStep) ||
      !FitsFixed(s00, kMaxTexel * 4) || !FitsFixed(r00, kMaxTexel * 4) ||
      std::fabs(static_cast<double>(quad.srcLeft)) + w >= kMaxTexel ||
      std::fabs(static_cast<double>(quad.srcTop)) + h >= kMaxTexel) {
    return false;
  }
  placement->map = Mapping{ToFixed(s00), ToFixed(sx), ToFixed(sy), ToFixed(r00), ToFixed(rx), ToFixed(ry)};

  // floor(minY) and ceil(maxY) + 1 within [0, targetHeight]; minY < targetHeight and maxY > 0 here.
  placement->rowBegin = static_cast<int>(FloorWithin(std::max(minY, 0.0)));
  placement->rowEnd =
      static_cast<int>(std::min<int64_t>(targetHeight, CeilWithin(std::min<double>(maxY, targetHeight)) + 1));
  return true;
}

}  // namespace

uint32_t Quantise565(uint32_t pixel) {
  return (pixel & 0xFF000000u) | (uint32_t{kQuantise.five[(pixel >> 16) & 0xFF]} << 16) |
         (uint32_t{kQuantise.six[(pixel >> 8) & 0xFF]} << 8) | kQuantise.five[pixel & 0xFF];
}

void DrawQuad(const Surface& target, const Texture& texture, const Quad& quad, uint32_t tint, Paths paths) {
  if (!target.pixels) return;
  // A tint of alpha 0 makes every sample transparent: nothing changes.
  if ((tint >> 24) == 0) return;
  Placement placement;
  if (!Place(target.width, target.height, texture, quad, &placement)) return;
  const Edges& edges = placement.edges;
  const Mapping& map = placement.map;
  int rowBegin = placement.rowBegin, rowEnd = placement.rowEnd;
  bool white = tint == 0xFFFFFFFFu;
  if (target.rgb565) {
    if (white) {
      DrawRows<true, true>(target, texture, quad, edges, map, rowBegin, rowEnd, tint, paths);
    } else {
      DrawRows<true, false>(target, texture, quad, edges, map, rowBegin, rowEnd, tint, paths);
    }
  } else if (white) {
    DrawRows<false, true>(target, texture, quad, edges, map, rowBegin, rowEnd, tint, paths);
  } else {
    DrawRows<false, false>(target, texture, quad, edges, map, rowBegin, rowEnd, tint, paths);
  }
}

bool ReplacesEveryPixel(int targetWidth, int targetHeight, const Texture& texture, const Quad& quad, uint32_t tint) {
  Placement placement;
  if (targetWidth <= 0 || targetHeight <= 0 || !Place(targetWidth, targetHeight, texture, quad, &placement)) {
    return false;
  }
  // An opaque uniform source: every pixel it touches is stored as that colour.
  uint32_t texel = 0;
  if (!UniformSource(texture, quad, &texel) || (TintPixel(texel, tint) >> 24) != 255) return false;
  // Upright sides give every row the same span; the rows inside form one run.
  const Edges& edges = placement.edges;
  int begin, end;
  return UprightSides(edges) && placement.rowBegin == 0 && placement.rowEnd == targetHeight && RowInside(edges, 0) &&
         RowInside(edges, targetHeight - 1) && RowSpan(edges, 0, targetWidth, &begin, &end) && begin == 0 &&
         end == targetWidth;
}

void FillPixels(uint32_t* pixels, size_t count, uint32_t value) { ActiveRuns().fillPixels(pixels, count, value); }

void BlendCoverageRun(uint32_t* row, int count, const uint8_t* coverage, uint32_t colour, bool rgb565) {
  ActiveRuns().coverageRun(row, count, coverage, colour, rgb565);
}

bool KernelsAvailable(Kernels kernels) { return KernelSet(kernels) != nullptr; }

bool UseKernels(Kernels kernels) {
  const RunKernels* runs = KernelSet(kernels);
  if (!runs) return false;
  activeKernels = kernels;
  activeRuns = runs;
  return true;
}

Kernels ActiveKernels() {
  ActiveRuns();
  return activeKernels;
}

void FillRect(const Surface& target, int x, int y, int width, int height, uint32_t colour) {
  if (!target.pixels || width <= 0 || height <= 0) return;
  int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
  int64_t right = std::min<int64_t>(int64_t{x} + width, target.width);
  int64_t bottom = std::min<int64_t>(int64_t{y} + height, target.height);
  if (left >= right || top >= bottom) return;
  ActiveRuns().fillRows[target.rgb565](target.pixels + top * target.pitch, target.pitch, static_cast<int>(bottom - top),
                                       static_cast<int>(left), static_cast<int>(right), colour);
}

}  // namespace raster
