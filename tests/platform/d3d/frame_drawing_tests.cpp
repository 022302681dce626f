// The device's drawing on threads against drawing at once: frames of fills,
// turned and scaled quads and text masks, some across the bands' edges and
// off the surface, in both back-buffer formats, give the same pixels with
// any number of threads, and the work after each frame sees that frame's
// picture, frame after frame. Without threads, a frame that repeats the
// draws the pixels came from leaves them as they are, and every other frame
// is drawn.
#include "platform/d3d/frame_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/backend_core.h"
#include "platform/base/picture_size.h"
#include "platform/raster/surface_blend.h"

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

// One frame of RepeatedFramesLeaveThePixelsAndOthersAreDrawn: an opaque
// fill first (or none), a half-transparent quad at x, a text mask of one
// coverage; the texture's texels changed before it, a wait for the drawing
// between the quad and the mask, or no draws at all.
struct RepeatCase {
  const char* what;
  bool fill;
  float x;
  uint32_t tint;
  uint8_t coverage;
  bool texelsChanged;
  bool waitBetween;
  bool empty;
  bool sameVersion;  // the frame left the pixels as they were
};

TEST(FrameDrawing, RepeatedFramesLeaveThePixelsAndOthersAreDrawn) {
  const float further = std::nextafter(40.0f, 100.0f);
  const RepeatCase cases[] = {
      {"the first frame", true, 40, 0xFFFFFFFFu, 200, false, false, false, false},
      {"the same draws again", true, 40, 0xFFFFFFFFu, 200, false, false, false, true},
      {"and again", true, 40, 0xFFFFFFFFu, 200, false, false, false, true},
      {"the quad one float step further", true, further, 0xFFFFFFFFu, 200, false, false, false, false},
      {"the draws of the frame before last", true, 40, 0xFFFFFFFFu, 200, false, false, false, false},
      {"another tint", true, 40, 0xFFFF8080u, 200, false, false, false, false},
      {"another coverage of the mask", true, 40, 0xFFFF8080u, 201, false, false, false, false},
      {"no draws at all", true, 40, 0xFFFF8080u, 201, false, false, true, true},
      {"the draws before it, the pixels still theirs", true, 40, 0xFFFF8080u, 201, false, false, false, true},
      {"the same draws from changed texels", true, 40, 0xFFFF8080u, 201, true, false, false, false},
      {"drawn in two parts", true, 40, 0xFFFF8080u, 201, false, true, false, false},
      {"the whole of it again", true, 40, 0xFFFF8080u, 201, false, false, false, true},
      {"no fill: blended over the last picture", false, 40, 0xFFFF8080u, 201, false, false, false, false},
      {"the same blend again, over its own result", false, 40, 0xFFFF8080u, 201, false, false, false, false},
  };
  frame_drawing::UseThreads(0);
  std::vector<uint32_t> texels(32 * 32, 0x80C04020u);
  raster::Texture texture{texels.data(), 32, 32};
  std::vector<uint8_t> mask(40 * 10);
  std::vector<uint32_t> pixels(static_cast<size_t>(kPictureWidth) * kPictureHeight, 0);
  std::vector<uint32_t> expected = pixels;
  Surface target{pixels.data(), kPictureWidth, kPictureHeight, kPictureWidth, false};
  Surface reference{expected.data(), kPictureWidth, kPictureHeight, kPictureWidth, false};
  frame_drawing::ForgetDrawn();
  for (const RepeatCase& frame : cases) {
    uint64_t before = frame_drawing::PictureVersion();
    if (frame.texelsChanged) {
      texels.assign(texels.size(), 0x80204080u);
      frame_drawing::ForgetDrawn();
    }
    std::fill(mask.begin(), mask.end(), frame.coverage);
    raster::Quad quad{0, 0, 32, 32, 2, 2, 0, 0, 0, frame.x, 30};
    if (!frame.empty) {
      if (frame.fill) {
        frame_drawing::Fill(target, 0xFF102030u);
        raster::FillPixels(reference.pixels, expected.size(), 0xFF102030u);
      }
      frame_drawing::DrawQuad(target, texture, quad, frame.tint);
      raster::DrawQuad(reference, texture, quad, frame.tint);
      if (frame.waitBetween) frame_drawing::WaitForDrawing();
      frame_drawing::BlendMask(target, 50, 50, mask.data(), 40, 40, 10, 0xFF00FF00u);
      BlendCoverageMask(reference, 50, 50, mask.data(), 40, 40, 10, 0xFF00FF00u);
    }
    frame_drawing::WaitForDrawing();
    EXPECT_EQ(frame_drawing::PictureVersion() == before, frame.sameVersion) << frame.what;
    ASSERT_EQ(pixels, expected) << frame.what;
    frame_drawing::HandOver();
  }
}

}  // namespace
