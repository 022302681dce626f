// A kernel set: the pixel loops of the rasterizer's fast paths, plain, SSE2
// or AVX2, each giving exactly the plain runs' pixels (see Kernels in
// sprite_raster.h), and the one in use.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/raster/scalar_runs.h"
#include "platform/raster/sprite_raster.h"

namespace raster {

// The fast paths hand the runs a block of rows with one span (the rectangle
// an upright quad covers): row `row`, then every `pitch` pixels, `rows`
// times; a copy's source rows follow every `sourcePitch` texels.
using FillRowsKernel = void (*)(uint32_t* row, ptrdiff_t pitch, int rows, int begin, int end, uint32_t colour);
using CopyRowsKernel = void (*)(uint32_t* row, ptrdiff_t pitch, int rows, int begin, int end, const uint32_t* source,
                                ptrdiff_t sourcePitch, uint32_t tint);

// A block of rows from a run of one row; whole rows that follow one another
// in an opaque fill are one run of pixels.
template <bool Rgb565, void (*Run)(uint32_t*, int, int, uint32_t), void (*Fill)(uint32_t*, size_t, uint32_t)>
inline void FillRows(uint32_t* row, ptrdiff_t pitch, int rows, int begin, int end, uint32_t colour) {
  if ((colour >> 24) == 255 && begin == 0 && end == pitch) {
    Fill(row, static_cast<size_t>(rows) * static_cast<size_t>(pitch), Store<Rgb565>(colour));
    return;
  }
  for (int k = 0; k < rows; ++k, row += pitch) Run(row, begin, end, colour);
}

template <void (*Run)(uint32_t*, int, int, const uint32_t*, uint32_t)>
inline void CopyRows(uint32_t* row, ptrdiff_t pitch, int rows, int begin, int end, const uint32_t* source,
                     ptrdiff_t sourcePitch, uint32_t tint) {
  for (int k = 0; k < rows; ++k, row += pitch, source += sourcePitch) Run(row, begin, end, source, tint);
}

// A sampled run: the bilinear samples at s + k * sx, r + k * rx of pixels
// [begin, end) of `row`, tinted and blended over.
using SampleRunKernel = void (*)(uint32_t* row, int begin, int end, const Texture& texture, int64_t s, int64_t r,
                                 int64_t sx, int64_t rx, uint32_t tint);

// A sampled run made a chunk of samples at a time, each chunk then blended
// as a copy.
template <void (*Span)(const Texture&, int64_t, int64_t, int64_t, int64_t, int, uint32_t*),
          void (*Copy)(uint32_t*, int, int, const uint32_t*, uint32_t)>
inline void SampleRunByChunks(uint32_t* row, int begin, int end, const Texture& texture, int64_t s, int64_t r,
                              int64_t sx, int64_t rx, uint32_t tint) {
  constexpr int kChunk = 64;
  uint32_t samples[kChunk];
  for (int i = begin; i < end; i += kChunk) {
    int count = std::min(kChunk, end - i);
    Span(texture, s, r, sx, rx, count, samples);
    Copy(row, i, i + count, samples, tint);
    s += count * sx;
    r += count * rx;
  }
}

// One kernel set: the runs of the fast paths, by 5-6-5 target and white tint.
struct RunKernels {
  void (*fillPixels)(uint32_t* pixels, size_t count, uint32_t value);
  FillRowsKernel fillRows[2];
  CopyRowsKernel copyRows[2][2];
  SampleRunKernel sampleRuns[2][2];
  void (*coverageRun)(uint32_t* row, int count, const uint8_t* coverage, uint32_t colour, bool rgb565);
};

// The sets the build has (null where it has none); the AVX2 one also needs
// a processor that runs it.
const RunKernels* PlainKernelSet();
const RunKernels* Sse2KernelSet();
const RunKernels* Avx2KernelSet();

// The set in use, chosen on first use.
const RunKernels& ActiveRuns();

}  // namespace raster
