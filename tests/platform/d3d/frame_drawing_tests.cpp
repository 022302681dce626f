// The device's drawing on threads against drawing at once: frames of fills,
// turned and scaled quads and text masks, some across the bands' edges and
// off the surface, in both back-buffer formats, give the same pixels with
// any number of threads, and the work after each frame sees that frame's
// picture, frame after frame.
#include "platform/d3d/frame_drawing.h"

#include <gtest/gtest.h>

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

}  // namespace
