#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/sdl/picture_rect.h"
#include "platform/sdl/smooth_scale.h"
#include "platform/sdl/whole_scale.h"

namespace {

constexpr int kWidth = kPictureWidth;
constexpr int kHeight = kPictureHeight;

struct Screen {
  int width;
  int height;
};

SDL_Surface* NewSurface(int width, int height) {
  return SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
}

// The picture over a whole screen as SDL draws it: a nearest copy at the
// largest whole scale that fits, then (when that is not the final size) a
// smooth scale to it.
void DrawBySdl(SDL_Surface* picture, SDL_Surface* screen, SDL_Rect target) {
  int scale = target.w / kWidth;
  if (target.w == kWidth * scale && target.h == kHeight * scale) {
    ASSERT_EQ(SDL_BlitScaled(picture, nullptr, screen, &target), 0);
    return;
  }
  SDL_Surface* prescaled = NewSurface(kWidth * scale, kHeight * scale);
  ASSERT_NE(prescaled, nullptr);
  ASSERT_EQ(SDL_BlitScaled(picture, nullptr, prescaled, nullptr), 0);
  ASSERT_EQ(SDL_SoftStretchLinear(prescaled, nullptr, screen, &target), 0);
  SDL_FreeSurface(prescaled);
}

void DrawByOurs(const std::vector<uint32_t>& picture, SDL_Surface* screen, SDL_Rect target,
                const uint8_t* changedRows = nullptr) {
  int scale = target.w / kWidth;
  auto* corner = static_cast<unsigned char*>(screen->pixels) + target.y * screen->pitch + target.x * 4;
  if (target.w == kWidth * scale && target.h == kHeight * scale) {
    ScaleWhole(picture.data(), kWidth, kHeight, scale, corner, screen->pitch, changedRows);
    return;
  }
  SmoothScale(PlanSmoothScale(kWidth, kHeight, scale, target.w, target.h), picture.data(), corner, screen->pitch,
              changedRows);
}

void ExpectSamePixels(SDL_Surface* expected, SDL_Surface* actual) {
  for (int y = 0; y < expected->h; ++y) {
    ASSERT_EQ(std::memcmp(static_cast<unsigned char*>(expected->pixels) + y * expected->pitch,
                          static_cast<unsigned char*>(actual->pixels) + y * actual->pitch, expected->w * 4),
              0)
        << "row " << y;
  }
}

// Full-screen sizes (4:3 wider and narrower than the display, whole and
// other scales, odd sizes) and small windows down to a scale of one; random
// pixels, the unused byte included, catch a wrong weight in any channel.
TEST(SmoothScaleTest, MatchesSdlPrescaleAndSmoothScalePixelForPixel) {
  const Screen screens[] = {{1920, 1080}, {1280, 1024}, {3840, 2160}, {1366, 768},  {1001, 751},
                            {1080, 1920}, {777, 555},   {400, 301},   {2560, 1440}, {641, 479}};
  std::mt19937 random(11);
  std::vector<uint32_t> pixels(kWidth * kHeight);
  for (uint32_t& pixel : pixels) pixel = random();
  SDL_Surface* picture =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kWidth, kHeight, 32, kWidth * 4, SDL_PIXELFORMAT_RGB888);
  ASSERT_NE(picture, nullptr);
  for (const Screen& size : screens) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    const SDL_Rect target = SdlPictureRect(size.width, size.height);
    SDL_Surface* bySdl = NewSurface(size.width, size.height);
    SDL_Surface* byOurs = NewSurface(size.width, size.height);
    ASSERT_NE(bySdl, nullptr);
    ASSERT_NE(byOurs, nullptr);
    DrawBySdl(picture, bySdl, target);
    DrawByOurs(pixels, byOurs, target);
    ExpectSamePixels(bySdl, byOurs);
    SDL_FreeSurface(bySdl);
    SDL_FreeSurface(byOurs);
  }
  SDL_FreeSurface(picture);
}

// Drawn again over the previous picture with only its changed rows marked,
// the screen is the new picture whole: every row that reads a changed row
// (both rows of a blend, the edges, repeated rows) is drawn again.
TEST(SmoothScaleTest, RedrawingTheChangedRowsGivesTheWholeNewPicture) {
  const Screen screens[] = {{1920, 1080}, {640, 480}, {1001, 751}, {400, 301}};
  std::mt19937 random(5);
  std::vector<uint32_t> before(kWidth * kHeight);
  for (uint32_t& pixel : before) pixel = random();
  std::vector<uint32_t> after = before;
  std::vector<uint8_t> changed(kHeight, 0);
  for (int row : {0, 1, 2, 57, 58, 120, 200, kHeight - 2, kHeight - 1}) {
    changed[static_cast<size_t>(row)] = 1;
    for (int x = 0; x < kWidth; ++x) after[static_cast<size_t>(row) * kWidth + x] = random();
  }
  for (const Screen& size : screens) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    const SDL_Rect target = SdlPictureRect(size.width, size.height);
    SDL_Surface* whole = NewSurface(size.width, size.height);
    SDL_Surface* redrawn = NewSurface(size.width, size.height);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(redrawn, nullptr);
    DrawByOurs(after, whole, target);
    DrawByOurs(before, redrawn, target);
    DrawByOurs(after, redrawn, target, changed.data());
    ExpectSamePixels(whole, redrawn);
    SDL_FreeSurface(whole);
    SDL_FreeSurface(redrawn);
  }
}

// The edges: the first output row and column take the picture's first whole,
// the last take its last whole, and a blend lies only where the nearest copy
// changes from one picture pixel to the next.
TEST(SmoothScaleTest, TapsTakeTheEdgesWholeAndBlendOnlyBetweenPictureRows) {
  for (int size : {1080, 751, 301}) {
    SCOPED_TRACE(size);
    const int prescale = size / kHeight;
    std::vector<SmoothTap> taps = SmoothTaps(kHeight, prescale, size);
    ASSERT_EQ(taps.size(), static_cast<size_t>(size));
    EXPECT_EQ(taps.front(), (SmoothTap{0, 0}));
    EXPECT_EQ(taps.back(), (SmoothTap{kHeight - 1, 0}));
    for (size_t i = 1; i < taps.size(); ++i) {
      EXPECT_LE(taps[i - 1].first, taps[i].first) << i;
      EXPECT_LT(taps[i].weight, 128) << i;
      if (taps[i].weight != 0) {
        EXPECT_LT(taps[i].first, kHeight - 1) << i;
      }
    }
  }
}

}  // namespace
