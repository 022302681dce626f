// The device's drawing on threads against drawing at once: frames of fills,
// turned and scaled quads and text masks, some across the bands' edges and
// off the surface, in both back-buffer formats, give the same pixels with
// any number of threads, and the work after each frame sees that frame's
// picture, frame after frame. The bands' split moves towards equal times.
#include "platform/d3d/frame_drawing.h"

#include <gtest/gtest.h>

#include "platform/d3d/band_split.h"

#include <algorithm>
#include <random>
#include <vector>

#include "platform/base/picture_size.h"

namespace {

constexpr int kFrames = 24;

// The pictures the work after each frame saw, and the last picture.
struct Drawn {
  std::vector<std::vector<uint32_t>> frames;
  std::vector<uint32_t> last;
};

// Draws the same frames (the same seed) on `threads` threads.
Drawn DrawFrames(int threads, bool rgb565) {
  frame_drawing::UseThreads(threads);
  std::mt19937 random(20261219);
  std::vector<uint32_t> texels(48 * 40);
  for (uint32_t& texel : texels) texel = static_cast<uint32_t>(random());
  raster::Texture texture{texels.data(), 48, 40};
  std::vector<uint8_t> mask(64 * 30);
  for (uint8_t& coverage : mask) coverage = random() % 3 == 0 ? 0 : static_cast<uint8_t>(random());
  std::vector<uint32_t> pixels(static_cast<size_t>(kPictureWidth) * kPictureHeight, 0x12345678u);
  Surface target{pixels.data(), kPictureWidth, kPictureHeight, kPictureWidth, rgb565};
  auto uniform = [&random](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
  Drawn drawn;
  for (int frame = 0; frame < kFrames; ++frame) {
    if (frame % 3 == 0) frame_drawing::Fill(target, static_cast<uint32_t>(random()));
    for (int k = 0; k < 12; ++k) {
      raster::Quad quad{0, 0, 48, 40, 1, 1, 24, 20, 0, 0, 0};
      quad.scaleX = uniform(0.3f, 4.0f);
      quad.scaleY = uniform(0.3f, 4.0f);
      quad.angle = k % 2 ? 0.0f : uniform(-3.2f, 3.2f);
      quad.translateX = uniform(-60, 340);
      quad.translateY = uniform(-60, 260);
      frame_drawing::DrawQuad(target, texture, quad, k % 3 ? 0xFFFFFFFFu : static_cast<uint32_t>(random()));
      int x = static_cast<int>(random() % 300) - 20, y = static_cast<int>(random() % 250) - 20;
      // The part of the mask on the surface, as the font hands it over.
      int left = std::max(x, 0), top = std::max(y, 0);
      int right = std::min(x + 64, kPictureWidth), bottom = std::min(y + 30, kPictureHeight);
      if (left < right && top < bottom) {
        frame_drawing::BlendMask(target, left, top, mask.data() + (top - y) * 64 + (left - x), 64, right - left,
                                 bottom - top, static_cast<uint32_t>(random()));
      }
    }
    frame_drawing::WhenDrawn(target, [&drawn](const Surface& picture) {
      drawn.frames.emplace_back(picture.pixels, picture.pixels + picture.height * picture.pitch);
    });
  }
  frame_drawing::WaitForDrawing();
  drawn.last = pixels;
  frame_drawing::UseThreads(0);
  return drawn;
}

TEST(FrameDrawing, AnyNumberOfThreadsDrawsThePixelsOfDrawingAtOnce) {
  for (bool rgb565 : {false, true}) {
    Drawn atOnce = DrawFrames(0, rgb565);
    ASSERT_EQ(atOnce.frames.size(), static_cast<size_t>(kFrames));
    for (int threads : {1, 2, 3, 7}) {
      Drawn onThreads = DrawFrames(threads, rgb565);
      ASSERT_EQ(onThreads.frames.size(), atOnce.frames.size()) << threads << " threads";
      for (size_t frame = 0; frame < atOnce.frames.size(); ++frame) {
        ASSERT_EQ(onThreads.frames[frame], atOnce.frames[frame]) << threads << " threads, frame " << frame;
      }
      EXPECT_EQ(onThreads.last, atOnce.last) << threads << " threads";
    }
  }
}

TEST(FrameDrawing, DrawsNotHandedOverAreDrawnBeforeTheThreadsChange) {
  std::vector<uint32_t> pixels(static_cast<size_t>(kPictureWidth) * kPictureHeight, 0);
  Surface target{pixels.data(), kPictureWidth, kPictureHeight, kPictureWidth, false};
  frame_drawing::UseThreads(2);
  frame_drawing::Fill(target, 0xFF00FF00u);
  frame_drawing::UseThreads(0);
  EXPECT_EQ(pixels.front(), 0xFF00FF00u);
  EXPECT_EQ(pixels.back(), 0xFF00FF00u);
}

// Each band's cost per width, the split from an even one after one balance.
TEST(BandSplit, MovesHalfwayToEqualCostsAndKeepsEveryBandDrawn) {
  using frame_drawing::kNarrowestBand;
  using frame_drawing::kSplitWhole;
  struct Case {
    std::vector<double> costPerWidth;
    std::vector<int> edges;
  };
  // clang-format off
  const Case cases[] = {
      {{1, 1},       {0, kSplitWhole / 2, kSplitWhole}},
      {{0, 0},       {0, kSplitWhole / 2, kSplitWhole}},
      // Band 1 three times as dear: equal costs at 2/3, halfway there from 1/2.
      {{1, 3},       {0, kSplitWhole * 7 / 12, kSplitWhole}},
      {{3, 1},       {0, kSplitWhole * 5 / 12, kSplitWhole}},
      // Band 0 costs nothing: the edge goes to the middle of band 1.
      {{0, 1},       {0, kSplitWhole * 5 / 8, kSplitWhole}},
      // Band 0 bears all the cost: every edge goes halfway to its quarter of band 0.
      {{1, 0, 0, 0}, {0, kSplitWhole * 5 / 32, kSplitWhole * 10 / 32, kSplitWhole * 15 / 32, kSplitWhole}},
  };
  // clang-format on
  for (const Case& test : cases) {
    std::vector<int> even = frame_drawing::EvenSplit(static_cast<int>(test.costPerWidth.size()));
    std::vector<int> balanced = frame_drawing::BalancedSplit(even, test.costPerWidth);
    ASSERT_EQ(balanced.size(), test.edges.size());
    for (size_t edge = 0; edge < balanced.size(); ++edge) {
      EXPECT_NEAR(balanced[edge], test.edges[edge], 1)
          << "cost of band 0 " << test.costPerWidth[0] << ", edge " << edge;
      if (edge > 0) {
        EXPECT_GE(balanced[edge] - balanced[edge - 1], kNarrowestBand);
      }
    }
  }
}

// Repeated balances settle where the costs are equal, to within what the
// smallest move leaves.
TEST(BandSplit, SettlesWhereTheBandsCostTheSame) {
  // Rows below the middle cost four times those above it.
  auto cost = [](double from, double to) {
    double middle = frame_drawing::kSplitWhole / 2.0;
    return std::max(0.0, std::min(to, middle) - from) + 4 * std::max(0.0, to - std::max(from, middle));
  };
  std::vector<int> edges = frame_drawing::EvenSplit(3);
  for (int round = 0; round < 40; ++round) {
    std::vector<double> costPerWidth;
    for (size_t band = 0; band + 1 < edges.size(); ++band) {
      costPerWidth.push_back(cost(edges[band], edges[band + 1]) / (edges[band + 1] - edges[band]));
    }
    edges = frame_drawing::BalancedSplit(edges, costPerWidth);
  }
  double whole = cost(0, frame_drawing::kSplitWhole);
  for (size_t band = 0; band + 1 < edges.size(); ++band) {
    EXPECT_NEAR(cost(edges[band], edges[band + 1]) / whole, 1.0 / 3, 0.025) << "band " << band;
  }
}

}  // namespace
