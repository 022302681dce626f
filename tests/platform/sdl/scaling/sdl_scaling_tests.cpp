#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/sdl/whole_scale.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Every whole scale a window or a screen gives (up to 9 at 3840 x 2160), into
// a surface wider than the picture (the letterbox's pitch) at an offset, as the
// presenter draws it; a narrow picture too, whose width is no multiple of the
// four pixels copied at once.
TEST(WholeScaleTest, MatchesSdlNearestScalingPixelForPixel) {
  std::mt19937 random(7);
  for (int width : {kWidth, 13}) {
    std::vector<uint32_t> picture(static_cast<size_t>(width) * kHeight);
    for (uint32_t& pixel : picture) pixel = random();
    SDL_Surface* source =
        SDL_CreateRGBSurfaceWithFormatFrom(picture.data(), width, kHeight, 32, width * 4, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(source, nullptr);
    for (int scale : {1, 2, 3, 4, 5, 6, 9}) {
      SCOPED_TRACE(testing::Message() << "width " << width << ", scale " << scale);
      const SDL_Rect target{13, 5, width * scale, kHeight * scale};
      const int surfaceWidth = target.w + 40;
      const int surfaceHeight = target.h + 10;
      SDL_Surface* bySdl = SDL_CreateRGBSurfaceWithFormat(0, surfaceWidth, surfaceHeight, 32, SDL_PIXELFORMAT_RGB888);
      SDL_Surface* byCopy = SDL_CreateRGBSurfaceWithFormat(0, surfaceWidth, surfaceHeight, 32, SDL_PIXELFORMAT_RGB888);
      ASSERT_NE(bySdl, nullptr);
      ASSERT_NE(byCopy, nullptr);
      SDL_Rect destination = target;
      ASSERT_EQ(SDL_BlitScaled(source, nullptr, bySdl, &destination), 0);
      auto* corner = static_cast<unsigned char*>(byCopy->pixels) + target.y * byCopy->pitch + target.x * 4;
      ScaleWhole(picture.data(), width, kHeight, scale, corner, byCopy->pitch);
      for (int y = 0; y < surfaceHeight; ++y) {
        ASSERT_EQ(std::memcmp(static_cast<unsigned char*>(bySdl->pixels) + y * bySdl->pitch,
                              static_cast<unsigned char*>(byCopy->pixels) + y * byCopy->pitch, surfaceWidth * 4),
                  0)
            << "row " << y;
      }
      SDL_FreeSurface(bySdl);
      SDL_FreeSurface(byCopy);
    }
    SDL_FreeSurface(source);
  }
}

}  // namespace
