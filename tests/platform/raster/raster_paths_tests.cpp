// The rasterizer's runs of every kernel set (plain, SSE2's four pixels at a
// time, AVX2's eight) against plain per-pixel arithmetic: coverage masks
// (text), colour fills, and transformed sprites through the fastest paths
// against the general path, on run lengths that leave every remainder, at
// texture edges (clamped samples) and inside, on both back-buffer formats,
// over backgrounds a 5-6-5 buffer would not hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/base/surface.h"
#include "platform/raster/sprite_raster.h"

namespace {

// Each test runs once per kernel set this build and processor have.
class RasterRuns : public testing::TestWithParam<raster::Kernels> {
 protected:
  // GTEST_SKIP returns from SetUp, so UseKernels is not reached for a set the processor lacks, and
  // gtest then skips the test body. TearDown still runs after a skip, which is harmless because it
  // only puts back the set that was active before.
  void SetUp() override {
    if (!raster::KernelsAvailable(GetParam())) GTEST_SKIP() << "this processor lacks the kernel set";
    raster::UseKernels(GetParam());
  }
  void TearDown() override { raster::UseKernels(best_); }

 private:
  // Read when the fixture is constructed, before SetUp switches sets, so it holds the set that was
  // active before this test. TearDown restores it; otherwise the tests after this one would go on
  // running under the last parameter's kernels.
  raster::Kernels best_ = raster::ActiveKernels();
};

std::vector<uint32_t> RandomPixels(std::mt19937& random, size_t count) {
  std::vector<uint32_t> pixels(count);
  for (uint32_t& pixel : pixels) pixel = static_cast<uint32_t>(random());
  return pixels;
}

// A colour whose alpha is often at its ends, where the runs take shortcuts.
uint32_t RandomColour(std::mt19937& random) {
  uint32_t alphas[] = {0, 255, static_cast<uint32_t>(random() & 0xFF)};
  return (alphas[random() % 3] << 24) | (static_cast<uint32_t>(random()) & 0xFFFFFF);
}

// The reference for one pixel of a mask: coverage scales the colour's alpha, and the result is
// blended as an ordinary colour. Coverage 128 with alpha 128 gives 16384 / 255, rounded to 64.
uint32_t PlainCoveragePixel(uint32_t old, uint8_t coverage, uint32_t colour, bool rgb565) {
  uint32_t a = raster::Div255(coverage * (colour >> 24));
  // A product that rounds to zero, such as coverage 1 with alpha 127, leaves the old pixel bit for
  // bit. On a 5-6-5 surface it is not even quantised, and the random backgrounds make a needless
  // store show up.
  if (a == 0) return old;
  uint32_t blended = raster::BlendPixel(old, (colour & 0x00FFFFFFu) | (a << 24));
  return rgb565 ? raster::Quantise565(blended) : blended;
}

TEST_P(RasterRuns, CoverageRunIsThePlainBlendOfEveryPixel) {
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    // Lengths 0 to 40 cover the empty run and every remainder after groups of four or eight
    // pixels, with up to five full groups of eight before it.
    int count = static_cast<int>(random() % 41);
    bool rgb565 = random() % 2 == 0;
    uint32_t colour = RandomColour(random);
    std::vector<uint8_t> coverage(count);
    for (uint8_t& value : coverage) {
      uint32_t choice = random() % 3;
      // About a third of the values are 0 and a third 255, so one group of pixels often mixes
      // untouched, fully covered and partly covered ones.
      value = static_cast<uint8_t>(choice == 0 ? 0 : choice == 1 ? 255 : random() & 0xFF);
    }
    std::vector<uint32_t> row = RandomPixels(random, count);
    std::vector<uint32_t> expected = row;
    // Worked out before the call below, since BlendCoverageRun changes `row` in place.
    for (int i = 0; i < count; ++i) expected[i] = PlainCoveragePixel(row[i], coverage[i], colour, rgb565);
    raster::BlendCoverageRun(row.data(), count, coverage.data(), colour, rgb565);
    ASSERT_EQ(row, expected) << "round " << round;
  }
}

TEST_P(RasterRuns, FillRectIsThePlainBlendOfEveryPixel) {
  std::mt19937 random(11);
  for (int round = 0; round < 600; ++round) {
    bool rgb565 = random() % 2 == 0;
    std::vector<uint32_t> pixels = RandomPixels(random, 64 * 16);
    std::vector<uint32_t> expected = pixels;
    Surface surface{pixels.data(), 64, 16, 64, rgb565};
    // x runs from -8 to 71 and y from -2 to 17 on a 64 by 16 surface, with sizes that can be 0.
    // Rectangles therefore get clipped at each side, lie wholly outside or are empty.
    int x = static_cast<int>(random() % 80) - 8, y = static_cast<int>(random() % 20) - 2;
    int width = static_cast<int>(random() % 40), height = static_cast<int>(random() % 10);
    uint32_t colour = RandomColour(random);
    // The bounds do the clipping by hand: a rectangle outside the surface gives a start at or past
    // the end, and the loops do nothing.
    for (int j = std::max(y, 0); j < std::min(y + height, 16); ++j) {
      for (int i = std::max(x, 0); i < std::min(x + width, 64); ++i) {
        uint32_t& pixel = expected[j * 64 + i];
        // As with masks, a colour of alpha 0 must not store anything, or a 5-6-5 surface would
        // round the old pixel.
        if ((colour >> 24) == 0) continue;
        uint32_t blended = raster::BlendPixel(pixel, colour);
        pixel = rgb565 ? raster::Quantise565(blended) : blended;
      }
    }
    raster::FillRect(surface, x, y, width, height, colour);
    ASSERT_EQ(pixels, expected) << "round " << round;
  }
}

// Every alpha over every old channel value: each 16-bit lane's division by
// 255 meets every product the blend can make with these colours.
TEST_P(RasterRuns, FillsOfEveryAlphaOverEveryOldValue) {
  for (uint32_t rgb : {0x000000u, 0xFFFFFFu, 0x80FF01u, 0x3C7A19u}) {
    for (uint32_t alpha = 0; alpha < 256; ++alpha) {
      for (bool rgb565 : {false, true}) {
        std::vector<uint32_t> pixels(256);
        // Alpha, green and blue all equal i, while red is 255 - i at odd i. Pixel 1 is 0x01FE0101,
        // so a kernel that mixed up red with another channel would be noticed.
        for (uint32_t i = 0; i < 256; ++i) pixels[i] = i * 0x01010101u ^ (i & 1 ? 0x00FF0000u : 0);
        std::vector<uint32_t> expected = pixels;
        uint32_t colour = (alpha << 24) | rgb;
        for (uint32_t& pixel : expected) {
          if (alpha == 0) continue;
          uint32_t blended = raster::BlendPixel(pixel, colour);
          pixel = rgb565 ? raster::Quantise565(blended) : blended;
        }
        raster::FillRect(Surface{pixels.data(), 256, 1, 256, rgb565}, 0, 0, 256, 1, colour);
        ASSERT_EQ(pixels, expected) << "alpha " << alpha << " colour " << std::hex << rgb;
      }
    }
  }
}

TEST_P(RasterRuns, FillPixelsSetsExactlyTheCount) {
  // The buffer starts as 80 ones, and the longest count is 77, so a kernel that writes a whole
  // group past the end changes a 1 and fails. Count 0 must write nothing.
  for (size_t count : {0u, 1u, 7u, 8u, 9u, 31u, 77u}) {
    std::vector<uint32_t> pixels(80, 1);
    raster::FillPixels(pixels.data(), count, 0xFF123456u);
    for (size_t i = 0; i < pixels.size(); ++i) ASSERT_EQ(pixels[i], i < count ? 0xFF123456u : 1u) << count;
  }
}

// A texture of straight-alpha texels: transparent, opaque and in between.
std::vector<uint32_t> RandomTexels(std::mt19937& random, int width, int height) {
  std::vector<uint32_t> texels(static_cast<size_t>(width) * height);
  for (uint32_t& texel : texels) texel = RandomColour(random);
  return texels;
}

TEST_P(RasterRuns, TransformedSpritesMatchTheGeneralPath) {
  std::mt19937 random(20241218);
  constexpr int kWidth = 96, kHeight = 80;
  std::vector<uint32_t> texels = RandomTexels(random, kWidth, kHeight);
  raster::Texture texture{texels.data(), kWidth, kHeight};
  auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
  for (int round = 0; round < 600; ++round) {
    raster::Quad quad{};
    // Sources inside the texture and against its edges, where samples clamp.
    bool atEdge = round % 2 == 0;
    // Sizes are 1 to 40. Away from the edges, srcLeft is 1 to 55, so the source ends at column 94
    // at the furthest and its right-hand neighbour, column 95, still exists. The vertical limits
    // work the same way with row 79.
    quad.srcWidth = static_cast<int>(random() % 40) + 1;
    quad.srcHeight = static_cast<int>(random() % 40) + 1;
    quad.srcLeft =
        atEdge ? (random() % 2 ? 0 : kWidth - quad.srcWidth) : static_cast<int>(random() % (kWidth - 41)) + 1;
    quad.srcTop =
        atEdge ? (random() % 2 ? 0 : kHeight - quad.srcHeight) : static_cast<int>(random() % (kHeight - 41)) + 1;
    float scale = uniform(0.2f, 6.0f);
    // Both scales take the shared value in about one round of nine, which gives an evenly scaled
    // sprite. Otherwise they are mostly drawn separately, and negative ones mirror it.
    quad.scaleX = random() % 3 == 0 ? scale : uniform(-6.0f, 6.0f);
    quad.scaleY = random() % 3 == 0 ? scale : uniform(-6.0f, 6.0f);
    quad.centreX = uniform(-30, 30);
    quad.centreY = uniform(-30, 30);
    quad.angle = random() % 4 == 0 ? 0.0f : uniform(-7, 7);
    quad.translateX = static_cast<float>(static_cast<int>(random() % 400) - 40);
    quad.translateY = static_cast<float>(static_cast<int>(random() % 320) - 40);
    // Three kinds of tint: none, alpha only with white colour, and any colour with any alpha.
    uint32_t tint = random() % 3 == 0 ? 0xFFFFFFFFu
                    : random() % 2    ? (RandomColour(random) | 0x00FFFFFFu)
                                      : RandomColour(random);
    bool rgb565 = random() % 2 == 0;
    // All three buffers start from the same pixels because drawing blends into what is there. A
    // different background would make the results differ even with correct paths.
    std::vector<uint32_t> fast = RandomPixels(random, 320 * 240);
    std::vector<uint32_t> general = fast;
    std::vector<uint32_t> banded = fast;
    raster::DrawQuad(Surface{fast.data(), 320, 240, 320, rgb565}, texture, quad, tint, raster::Paths::Fastest);
    raster::DrawQuad(Surface{general.data(), 320, 240, 320, rgb565}, texture, quad, tint, raster::Paths::GeneralOnly);
    ASSERT_EQ(fast, general) << "round " << round;
    // Drawn band by band, in bands of any height, it gives the same pixels.
    for (int first = 0, end = 0; first < 240; first = end) {
      // A band is 1 to 90 rows high and the last is cut at 240: from row 200, a height of 85 ends
      // at 240 rather than 285. `end` is exclusive and becomes the next `first`, so each row is
      // drawn once; a translucent row drawn twice would come out different.
      end = std::min(240, first + 1 + static_cast<int>(random() % 90));
      raster::DrawQuadRows(Surface{banded.data(), 320, 240, 320, rgb565}, first, end, texture, quad, tint);
    }
    ASSERT_EQ(banded, general) << "round " << round;
  }
}

// gtest appends this to the test's name, so each set needs its own name, made of letters and
// digits.
std::string KernelsName(const testing::TestParamInfo<raster::Kernels>& info) {
  switch (info.param) {
    case raster::Kernels::Plain:
      return "Plain";
    case raster::Kernels::Sse2:
      return "Sse2";
    case raster::Kernels::Avx2:
      return "Avx2";
  }
  return "Unknown";
}

// All three sets are listed whatever the processor has; SetUp skips those it lacks, so they appear
// as skipped rather than vanish from the results.
INSTANTIATE_TEST_SUITE_P(Kernels, RasterRuns,
                         testing::Values(raster::Kernels::Plain, raster::Kernels::Sse2, raster::Kernels::Avx2),
                         KernelsName);

}  // namespace
