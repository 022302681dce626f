// The AVX2 kernel set: eight pixels at a time, built where the compiler can
// target AVX2 function by function; used only on processors that have it.
#include "platform/raster/kernel_set.h"

#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#define RASTER_AVX2_BUILT 1
#include <immintrin.h>

#include <cstring>

#include "platform/raster/sse2_lanes.h"
#else
#define RASTER_AVX2_BUILT 0
#endif

namespace raster {

#if RASTER_AVX2_BUILT
namespace {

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

// Bilinear samples of the points of `lanes` (all bits set in each 64-bit lane
// of a point to sample; the others load nothing and come out 0) at 16.16
// coordinates sLanes, rLanes inside the texture (not negative, so that
// logical shifts take their whole and fractional parts): each point's two
// texels of a row gathered as one 64-bit load.
RASTER_AVX2 inline __m128i GatherSamples(const Texture& texture, __m256i sLanes, __m256i rLanes, __m256i lanes) {
  const auto* upperRows = reinterpret_cast<const long long*>(texture.texels);
  const auto* lowerRows = reinterpret_cast<const long long*>(texture.texels + texture.width);
  __m256i index =
      _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(rLanes, kFractionBits), _mm256_set1_epi64x(texture.width)),
                       _mm256_srli_epi64(sLanes, kFractionBits));
  __m256i none = _mm256_setzero_si256();
  // Each 64-bit lane c0, c1 of one point; FilterQuad takes P c0, Q c0, P c1, Q c1.
  __m256i top =
      _mm256_shuffle_epi32(_mm256_mask_i64gather_epi64(none, upperRows, index, lanes, 4), _MM_SHUFFLE(3, 1, 2, 0));
  __m256i bottom =
      _mm256_shuffle_epi32(_mm256_mask_i64gather_epi64(none, lowerRows, index, lanes, 4), _MM_SHUFFLE(3, 1, 2, 0));
  __m256i fractionMask = _mm256_set1_epi64x(0xFF);
  __m256i fx = _mm256_and_si256(_mm256_srli_epi64(sLanes, 8), fractionMask);
  __m256i fy = _mm256_and_si256(_mm256_srli_epi64(rLanes, 8), fractionMask);
  __m256i weights = _mm256_shuffle_epi32(_mm256_or_si256(fx, _mm256_slli_epi64(fy, 16)), _MM_SHUFFLE(2, 2, 2, 0));
  return FilterQuad(top, bottom, weights);
}

// All bits set in the first `count` (0 to 4) 64-bit lanes.
RASTER_AVX2 inline __m256i FirstWideLanes(int count) {
  return _mm256_cmpgt_epi64(_mm256_set1_epi64x(count), _mm256_setr_epi64x(0, 1, 2, 3));
}

// A sampled run: inside the texture (no sample needs clamping) eight samples
// at a time, tinted and blended as Avx2CopyRun blends eight texels, with no
// buffer between; the last few through a buffer of eight and Avx2CopyRun.
// Runs that reach the texture's edges take the SSE2 samples a chunk at a time.
template <bool Rgb565, bool WhiteTint>
RASTER_AVX2 void Avx2SampleRun(uint32_t* row, int begin, int end, const Texture& texture, int64_t s, int64_t r,
                               int64_t sx, int64_t rx, uint32_t tint) {
  if (!SpanInside(texture, s, r, sx, rx, end - begin)) {
    SampleRunByChunks<Sse2SampleSpan, Avx2CopyRun<Rgb565, WhiteTint>>(row, begin, end, texture, s, r, sx, rx, tint);
    return;
  }
  __m256i sLow = _mm256_setr_epi64x(s, s + sx, s + 2 * sx, s + 3 * sx);
  __m256i rLow = _mm256_setr_epi64x(r, r + rx, r + 2 * rx, r + 3 * rx);
  __m256i sHigh = _mm256_add_epi64(sLow, _mm256_set1_epi64x(4 * sx));
  __m256i rHigh = _mm256_add_epi64(rLow, _mm256_set1_epi64x(4 * rx));
  __m256i sStep = _mm256_set1_epi64x(8 * sx), rStep = _mm256_set1_epi64x(8 * rx);
  __m256i every = _mm256_set1_epi64x(-1);
  __m256i tintLanes = ChannelLanes8(tint);
  __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  __m256i zero = _mm256_setzero_si256();
  for (int i = begin; i < end; i += 8) {
    int left = end - i;
    if (left < 8) {
      __m128i low = GatherSamples(texture, sLow, rLow, FirstWideLanes(std::min(left, 4)));
      __m128i high = left > 4 ? GatherSamples(texture, sHigh, rHigh, FirstWideLanes(left - 4)) : _mm_setzero_si128();
      alignas(32) uint32_t last[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(last), _mm256_setr_m128i(low, high));
      Avx2CopyRun<Rgb565, WhiteTint>(row, i, end, last, tint);
      break;
    }
    __m256i samples =
        _mm256_setr_m128i(GatherSamples(texture, sLow, rLow, every), GatherSamples(texture, sHigh, rHigh, every));
    sLow = _mm256_add_epi64(sLow, sStep);
    rLow = _mm256_add_epi64(rLow, rStep);
    sHigh = _mm256_add_epi64(sHigh, sStep);
    rHigh = _mm256_add_epi64(rHigh, rStep);
    if constexpr (!WhiteTint) samples = Tint8(samples, tintLanes);
    __m256i alphas = _mm256_and_si256(samples, alphaMask);
    if (AllLanes(_mm256_cmpeq_epi32(alphas, zero))) continue;
    __m256i* out = reinterpret_cast<__m256i*>(row + i);
    __m256i blended =
        AllLanes(_mm256_cmpeq_epi32(alphas, alphaMask)) ? samples : Blend8(samples, _mm256_loadu_si256(out));
    if constexpr (Rgb565) {
      StoreQuantised8(row + i, blended, alphas);
    } else {
      _mm256_storeu_si256(out, blended);
    }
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

// FillRows and CopyRows with the AVX2 runs inlined.
template <bool Rgb565, void (*Run)(uint32_t*, int, int, uint32_t), void (*Fill)(uint32_t*, size_t, uint32_t)>
RASTER_AVX2 void Avx2FillRows(uint32_t* row, ptrdiff_t pitch, int rows, int begin, int end, uint32_t colour) {
  if ((colour >> 24) == 255 && begin == 0 && end == pitch) {
    Fill(row, static_cast<size_t>(rows) * static_cast<size_t>(pitch), Store<Rgb565>(colour));
    return;
  }
  for (int k = 0; k < rows; ++k, row += pitch) Run(row, begin, end, colour);
}

template <void (*Run)(uint32_t*, int, int, const uint32_t*, uint32_t)>
RASTER_AVX2 void Avx2CopyRows(uint32_t* row, ptrdiff_t pitch, int rows, int begin, int end, const uint32_t* source,
                              ptrdiff_t sourcePitch, uint32_t tint) {
  for (int k = 0; k < rows; ++k, row += pitch, source += sourcePitch) Run(row, begin, end, source, tint);
}

constexpr RunKernels kAvx2Kernels{
    Avx2FillPixels,
    {Avx2FillRows<false, Avx2FillRun<false>, Avx2FillPixels>, Avx2FillRows<true, Avx2FillRun<true>, Avx2FillPixels>},
    {{Avx2CopyRows<Avx2CopyRun<false, false>>, Avx2CopyRows<Avx2CopyRun<false, true>>},
     {Avx2CopyRows<Avx2CopyRun<true, false>>, Avx2CopyRows<Avx2CopyRun<true, true>>}},
    {{Avx2SampleRun<false, false>, Avx2SampleRun<false, true>},
     {Avx2SampleRun<true, false>, Avx2SampleRun<true, true>}},
    Avx2CoverageRun};

#undef RASTER_AVX2
}  // namespace

const RunKernels* Avx2KernelSet() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? &kAvx2Kernels : nullptr;
}
#else
const RunKernels* Avx2KernelSet() { return nullptr; }
#endif

}  // namespace raster
