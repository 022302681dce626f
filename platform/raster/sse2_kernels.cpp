// The SSE2 kernel set: four pixels at a time.
#include "platform/raster/kernel_set.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstring>

#include "platform/raster/sse2_lanes.h"
#endif

namespace raster {

#if defined(__SSE2__)
namespace {

// Fills, blends, filters and mask-blends pixel rows with SSE2 and publishes these loops as one
// table of function pointers. The blending loops take four pixels at a time and hand the last few
// to the plain loops, so both must give identical values. Sse2SampleSpan only writes filtered
// texels to an array; tinting and blending them is Sse2CopyRun's work, and the table pairs the
// two. The 5-6-5 and white-tint choices are template arguments there, so picking a table entry
// settles them before a loop starts.
void Sse2FillPixels(uint32_t* pixels, size_t count, uint32_t value) {
  size_t i = 0;
  __m128i values = _mm_set1_epi32(static_cast<int>(value));
  // Adding to i avoids count - 8, which would wrap for a count below 8. A count of 19 takes two
  // passes for 16 pixels and leaves three to the single loop.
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
  // The old pixel's weight is 0, so the colour is converted once and simply stored. begin must not
  // exceed end: a negative length would turn into a huge size_t.
  if (a == 255) {
    Sse2FillPixels(row + begin, static_cast<size_t>(end - begin), Store<Rgb565>(colour));
    return;
  }
  __m128i zero = _mm_setzero_si128();
  // The colour's share is the same for each pixel, so it is computed once. The weights add up to
  // 255, so a lane's sum is at most 65025 and fits 16 unsigned bits. With a = 128, channel 200
  // over 100 gives 25600 + 12700 = 38300, and Div255 makes that 150.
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
    // source[0] belongs to row[begin], not to row[0], hence the index relative to begin.
    __m128i texels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + (i - begin)));
    // With WhiteTint this loop ignores the tint's alpha as well, so that variant suits only a tint
    // of 0xFFFFFFFF.
    if constexpr (!WhiteTint) texels = Tint4(texels, tintLanes);
    // Taken after tinting, so the shortcuts below judge the effective alpha.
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

}  // namespace

// s and r are the 16.16 column and row of the first sample, sx and rx the steps per pixel. s =
// 163840 is 2.5: column 2, with weights 128 and 128 for columns 2 and 3.
void Sse2SampleSpan(const Texture& texture, int64_t s, int64_t r, int64_t sx, int64_t rx, int count, uint32_t* out) {
  const uint32_t* texels = texture.texels;
  const ptrdiff_t width = texture.width;
  // The paired loop reads two texels from a row and two from the row below without clamping, so
  // all of them must lie inside the texture for the whole span.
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
    // s and r already stand at the next unsampled pixel, so an odd count needs just this one
    // sample.
    if (k < count) out[k] = SampleBilinear(texture, s, r);
    return;
  }
  for (int k = 0; k < count; ++k, s += sx, r += rx) {
    // The shift rounds down, so s = -0.5 gives column -1, and both neighbours clamp to column 0.
    int64_t ix = s >> kFractionBits, iy = r >> kFractionBits;
    int x0 = ClampIndex(ix, texture.width), x1 = ClampIndex(ix + 1, texture.width);
    const uint32_t* row0 = texels + ClampIndex(iy, texture.height) * width;
    const uint32_t* row1 = texels + ClampIndex(iy + 1, texture.height) * width;
    __m128i top = TexelPair(row0[x0], row0[x1]), bottom = TexelPair(row1[x0], row1[x1]);
    uint32_t weights = Fractions(s, r);
    // FilterPair works on two pixels; the same one is passed twice and only the low result is
    // kept.
    out[k] = static_cast<uint32_t>(_mm_cvtsi128_si32(FilterPair(top, top, bottom, bottom, weights, weights)));
  }
}

namespace {

// Blends `colour` over pixels [from, count) by their coverage, four at a time
// from `from`; returns where it stopped (fewer than four pixels left).
int Sse2CoverageQuads(uint32_t* row, int from, int count, const uint8_t* coverage, uint32_t colour, bool rgb565) {
  __m128i zero = _mm_setzero_si128();
  __m128i alphaLanes = _mm_set1_epi16(static_cast<short>(colour >> 24));
  // The colour's red, green and blue lanes; its alpha lane comes from the coverage.
  __m128i rgbLanes = ChannelLanes(colour & 0x00FFFFFFu);
  // _mm_set_epi16 lists the highest lane first, so the set lanes are 3 and 7, the alpha lanes of
  // two unpacked pixels.
  __m128i alphaLaneMask = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  int i = from;
  for (; i + 4 <= count; i += 4) {
    uint32_t covered;
    // Copies four mask bytes without needing alignment, so a single test can skip four uncovered
    // pixels.
    std::memcpy(&covered, coverage + i, sizeof covered);
    if (covered == 0) continue;
    // The four pixels' effective alphas, Div255(coverage * alpha), in lanes 0-3.
    __m128i alphas =
        Div255Lanes(_mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(covered)), zero), alphaLanes));
    __m128i pairs = _mm_unpacklo_epi16(alphas, alphas);  // a0 a0 a1 a1 a2 a2 a3 a3
    // Doubling again spreads each alpha over the four lanes of its pixel: a0 and a1 here, a2 and
    // a3 in secondAlphas.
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
      // Interleaving with zero widens the four 16-bit alphas to one per 32-bit pixel.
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
  // Row and coverage are passed unshifted, because i is the index at which the plain loop resumes.
  PlainCoverageRun(row, i, count, coverage, colour, rgb565);
}

// In the nested tables the outer index is 5-6-5 storage and the inner one white tint, false before
// true; fills have no tint index.
constexpr RunKernels kSse2Kernels{
    Sse2FillPixels,
    {FillRows<false, Sse2FillRun<false>, Sse2FillPixels>, FillRows<true, Sse2FillRun<true>, Sse2FillPixels>},
    {{CopyRows<Sse2CopyRun<false, false>>, CopyRows<Sse2CopyRun<false, true>>},
     {CopyRows<Sse2CopyRun<true, false>>, CopyRows<Sse2CopyRun<true, true>>}},
    {{SampleRunByChunks<Sse2SampleSpan, Sse2CopyRun<false, false>>,
      SampleRunByChunks<Sse2SampleSpan, Sse2CopyRun<false, true>>},
     {SampleRunByChunks<Sse2SampleSpan, Sse2CopyRun<true, false>>,
      SampleRunByChunks<Sse2SampleSpan, Sse2CopyRun<true, true>>}},
    Sse2CoverageRun};

}  // namespace

const RunKernels* Sse2KernelSet() { return &kSse2Kernels; }
#else
// A build without SSE2 yields null, so the result must be tested before use.
const RunKernels* Sse2KernelSet() { return nullptr; }
#endif

}  // namespace raster
