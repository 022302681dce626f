// Speed of the sprite rasterizer on the draws a busy frame is made of, on a
// synthetic atlas (opaque texels with colour-keyed corners, a white patch for
// solid fills, an alpha-edged title picture), with each kernel set
// (kernels:0 plain, 1 SSE2, 2 AVX2; one the processor lacks is skipped).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/base/surface.h"
#include "platform/raster/sprite_raster.h"

namespace {

constexpr int kAtlasSize = 256;

struct Scene {
  std::vector<uint32_t> atlas;
  std::vector<uint32_t> screen;
  Surface target;
  raster::Texture texture;

  Scene() : atlas(kAtlasSize * kAtlasSize), screen(320 * 240, 0xFF6496FFu) {
    for (int y = 0; y < kAtlasSize; ++y) {
      for (int x = 0; x < kAtlasSize; ++x) {
        uint32_t colour = 0xFF000000u | (x * 0x010203u + y * 0x030201u);
        // Transparent corners on every 32-pixel cell, as colour-keyed sprites have.
        bool corner = (x % 32 < 3 || x % 32 > 28) && (y % 32 < 3 || y % 32 > 28);
        atlas[y * kAtlasSize + x] = corner ? 0 : colour;
      }
    }
    // The title picture (0, 0, 160, 112): soft alpha at its edges.
    for (int y = 0; y < 112; ++y) {
      for (int x = 0; x < 160; ++x) {
        uint32_t alpha = (x < 8 || x >= 152 || y < 8 || y >= 104) ? 96 : 255;
        atlas[y * kAtlasSize + x] = (alpha << 24) | (atlas[y * kAtlasSize + x] & 0xFFFFFF);
      }
    }
    for (int y = 128; y < 131; ++y) {
      for (int x = 0; x < 3; ++x) atlas[y * kAtlasSize + x] = 0xFFFFFFFFu;
    }
    target = Surface{screen.data(), 320, 240, 320, false};
    texture = raster::Texture{atlas.data(), kAtlasSize, kAtlasSize};
  }

  void Draw(const raster::Quad& quad, uint32_t tint) { raster::DrawQuad(target, texture, quad, tint); }
};

// Takes the benchmark's kernel set; false (the benchmark skipped) where there is none.
bool UseKernelsOf(benchmark::State& state) {
  if (raster::UseKernels(static_cast<raster::Kernels>(state.range(0)))) return true;
  state.SkipWithError("kernel set not available");
  return false;
}

raster::Quad Fill(float x, float y, float width, float height) {
  return raster::Quad{1, 129, 1, 1, width, height, 0, 0, 0, x, y};
}

void FullScreenSolidFill(benchmark::State& state) {
  if (!UseKernelsOf(state)) return;
  Scene scene;
  for (auto _ : state) {
    scene.Draw(Fill(0, 0, 320, 240), 0xFF6496FFu);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(FullScreenSolidFill)->ArgName("kernels")->DenseRange(0, 2);

void FullScreenFadeVeil(benchmark::State& state) {
  if (!UseKernelsOf(state)) return;
  Scene scene;
  for (auto _ : state) {
    scene.Draw(Fill(0, 0, 320, 240), 0x80000000u);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(FullScreenFadeVeil)->ArgName("kernels")->DenseRange(0, 2);

void RotatedBrick(benchmark::State& state) {
  if (!UseKernelsOf(state)) return;
  Scene scene;
  for (auto _ : state) {
    scene.Draw(raster::Quad{32, 32, 30, 30, 1, 1, 15, 15, 0.7f, 150, 100}, 0xFFFFFFFFu);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(RotatedBrick)->ArgName("kernels")->DenseRange(0, 2);

void TitleCopyWithAlpha(benchmark::State& state) {
  if (!UseKernelsOf(state)) return;
  Scene scene;
  for (auto _ : state) {
    scene.Draw(raster::Quad{0, 0, 160, 112, 1, 1, 0, 0, 0, 80, 40}, 0xC8FFFFFFu);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(TitleCopyWithAlpha)->ArgName("kernels")->DenseRange(0, 2);

void ScaledRotatedPuff(benchmark::State& state) {
  if (!UseKernelsOf(state)) return;
  Scene scene;
  for (auto _ : state) {
    scene.Draw(raster::Quad{64, 64, 32, 32, 2.1f, 2.1f, 33.5f, 33.5f, 2.3f, 120, 80}, 0x96FFFFFFu);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(ScaledRotatedPuff)->ArgName("kernels")->DenseRange(0, 2);

void Background(benchmark::State& state) {
  if (!UseKernelsOf(state)) return;
  Scene scene;
  for (auto _ : state) {
    scene.Draw(Fill(0, 0, 320, 240), 0xFF6496FFu);
    for (int i = 0; i < 11; ++i) {
      scene.Draw(raster::Quad{32, 128, 32, 32, 1, 1, 0, 0, 0, static_cast<float>(i * 32 - 5), 208}, 0xFFFFFFFFu);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Background)->ArgName("kernels")->DenseRange(0, 2);

}  // namespace
