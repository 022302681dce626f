// The atlas as the game uses it: size and format, the white block that
// solid fills stretch, a picture in every rectangle the game draws from, and
// the shapes the drawing code relies on (hot spot, arrow tip, clean edges,
// a ground tile without holes). Also the window icon's pixels.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

#include "res/icon_pixels.inc"

constexpr const char* kAtlasPath = "res/image.bmp";

struct Rect {
  const char* name;
  int left, top, width, height;
};

// Every rectangle the game draws a picture from.
// clang-format off
const Rect kPictures[] = {
    {"brick 0", 1, 1, 30, 30},        {"brick 1", 33, 1, 30, 30},    {"brick 2", 65, 1, 30, 30},
    {"brick 3", 97, 1, 30, 30},       {"brick 4", 129, 1, 30, 30},   {"brick 5", 161, 1, 30, 30},
    {"brick 6", 193, 1, 30, 30},      {"brick breaking", 225, 1, 30, 30}, {"fragment", 225, 1, 14, 14},
    {"puff", 225, 33, 30, 30},        {"cursor", 0, 64, 32, 32},     {"title", 64, 64, 160, 112},
    {"arrow", 240, 64, 16, 32},       {"ground", 32, 128, 32, 32},   {"thrower ready", 0, 176, 48, 48},
    {"thrower winding 1", 48, 176, 48, 48}, {"thrower winding 2", 96, 176, 48, 48},
    {"thrower released", 144, 176, 48, 48},
};
// clang-format on

// Pictures that the game draws turned or scaled: the filter reads the texels
// just outside them, so their outermost ring must be empty.
// clang-format off
const Rect kTurnedPictures[] = {
    {"brick 0", 1, 1, 30, 30},   {"brick 3", 97, 1, 30, 30}, {"brick 6", 193, 1, 30, 30},
    {"brick breaking", 225, 1, 30, 30}, {"fragment", 225, 1, 14, 14}, {"puff", 225, 33, 30, 30},
    {"arrow", 240, 64, 16, 32},
};
// clang-format on

class AtlasTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SDL_Surface* loaded = SDL_LoadBMP(kAtlasPath);
    ASSERT_NE(loaded, nullptr) << SDL_GetError();
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(s, nullptr) << SDL_GetError();
    width_ = s->w;
    height_ = s->h;
    pixels_.assign(size_t(s->w) * size_t(s->h), 0);
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x)
        pixels_[size_t(y) * size_t(s->w) + size_t(x)] =
            static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] & 0xFFFFFF;
    SDL_FreeSurface(s);
  }

  // 0xRRGGBB of atlas pixel (x, y); 0 is the colour key (transparent).
  static uint32_t At(int x, int y) { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
  static bool Visible(int x, int y) { return At(x, y) != 0; }

  static int VisibleCount(const Rect& r) {
    int count = 0;
    for (int y = r.top; y < r.top + r.height; ++y)
      for (int x = r.left; x < r.left + r.width; ++x) count += Visible(x, y);
    return count;
  }

  static inline int width_ = 0, height_ = 0;
  static inline std::vector<uint32_t> pixels_;
};

TEST_F(AtlasTest, Is256By256With24BitBottomUpRows) {
  EXPECT_EQ(width_, 256);
  EXPECT_EQ(height_, 256);
  std::ifstream file(kAtlasPath, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 54u);
  auto u16 = [&](size_t at) { return unsigned(bytes[at]) | unsigned(bytes[at + 1]) << 8; };
  auto i32 = [&](size_t at) { return int32_t(u16(at) | u16(at + 2) << 16); };
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  EXPECT_EQ(u16(28), 24u) << "bits per pixel";
  EXPECT_EQ(i32(30), 0) << "compression";
  EXPECT_EQ(i32(22), 256) << "positive height: rows bottom-up";
  EXPECT_EQ(bytes.size(), 54u + 256u * 256u * 3u);
}

TEST_F(AtlasTest, WhiteBlockAroundTheSolidFillPixelIsOpaqueWhite) {
  for (int y = 128; y <= 130; ++y)
    for (int x = 0; x <= 2; ++x) EXPECT_EQ(At(x, y), 0xFFFFFFu) << "at (" << x << ", " << y << ")";
}

TEST_F(AtlasTest, EveryPictureHasVisiblePixels) {
  for (const Rect& r : kPictures) {
    // A real picture, not a stray pixel: at least a tenth of its rectangle.
    EXPECT_GE(VisibleCount(r) * 10, r.width * r.height) << r.name;
  }
}

TEST_F(AtlasTest, TurnedPicturesKeepAnEmptyBorder) {
  for (const Rect& r : kTurnedPictures) {
    for (int x = r.left; x < r.left + r.width; ++x) {
      EXPECT_FALSE(Visible(x, r.top)) << r.name << " top edge at x " << x;
      EXPECT_FALSE(Visible(x, r.top + r.height - 1)) << r.name << " bottom edge at x " << x;
    }
    for (int y = r.top; y < r.top + r.height; ++y) {
      EXPECT_FALSE(Visible(r.left, y)) << r.name << " left edge at y " << y;
      EXPECT_FALSE(Visible(r.left + r.width - 1, y)) << r.name << " right edge at y " << y;
    }
  }
}

TEST_F(AtlasTest, FragmentIsSeparateFromTheRestOfTheBurst) {
  // The fragment is drawn turned on its own: the texels right of and below
  // its rectangle must not bleed into it.
  for (int y = 1; y <= 15; ++y) EXPECT_FALSE(Visible(239, y)) << "column right of the fragment, y " << y;
  for (int x = 225; x <= 239; ++x) EXPECT_FALSE(Visible(x, 15)) << "row below the fragment, x " << x;
}

TEST_F(AtlasTest, CursorIsCentredOnItsHotSpot) {
  EXPECT_TRUE(Visible(16, 64 + 16)) << "the hot spot itself shows";
  for (int dy = -15; dy <= 15; ++dy)
    for (int dx = -15; dx <= 15; ++dx)
      EXPECT_EQ(Visible(16 + dx, 80 + dy), Visible(16 - dx, 80 - dy)) << "offset (" << dx << ", " << dy << ")";
}

TEST_F(AtlasTest, ArrowIsSymmetricWithItsTipAtTheTopMiddle) {
  for (int y = 64; y < 96; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Visible(240 + x, y), Visible(255 - x, y)) << "column " << x << ", row " << y;
  int firstRow = 96;
  for (int y = 95; y >= 64; --y)
    for (int x = 240; x < 256; ++x)
      if (Visible(x, y)) firstRow = y;
  EXPECT_LE(firstRow, 65) << "the tip is at the top";
  for (int x = 240; x < 256; ++x)
    EXPECT_EQ(Visible(x, firstRow), x == 247 || x == 248) << "the tip's top row is the middle pair, x " << x;
}

TEST_F(AtlasTest, ArrowIsLightInsideSoThatTheTintShows) {
  // The game multiplies the arrow by blue to red: its fill must be light.
  int light = 0;
  for (int y = 64; y < 96; ++y)
    for (int x = 240; x < 256; ++x) {
      const uint32_t c = At(x, y);
      light += ((c >> 16) & 0xFF) >= 0xC0 && ((c >> 8) & 0xFF) >= 0xC0 && (c & 0xFF) >= 0xC0;
    }
  EXPECT_GE(light, 100);
}

TEST_F(AtlasTest, GroundTileHasNoHolesBelowItsGrassTips) {
  // Holes would let the sky show through the ground strip.
  for (int y = 128 + 5; y < 160; ++y)
    for (int x = 32; x < 64; ++x) EXPECT_TRUE(Visible(x, y)) << "at (" << x << ", " << y << ")";
}

TEST_F(AtlasTest, ThrowerStandsOnTheSameFeetInEveryPose) {
  // The four poses swap in place: each reaches the same bottom row.
  int bottoms[4] = {0, 0, 0, 0};
  for (int pose = 0; pose < 4; ++pose)
    for (int y = 176; y < 224; ++y)
      for (int x = 48 * pose; x < 48 * pose + 48; ++x)
        if (Visible(x, y)) bottoms[pose] = y;
  for (int pose = 1; pose < 4; ++pose) EXPECT_EQ(bottoms[pose], bottoms[0]) << "pose " << pose;
}

struct IconCase {
  const char* name;
  const uint32_t* pixels;
  int size;
};

class IconTest : public ::testing::TestWithParam<IconCase> {};

TEST_P(IconTest, OpaqueOrTransparentWithAPictureAndClearCorners) {
  const IconCase& icon = GetParam();
  int opaque = 0;
  for (int i = 0; i < icon.size * icon.size; ++i) {
    const uint32_t alpha = icon.pixels[i] >> 24;
    EXPECT_TRUE(alpha == 0 || alpha == 0xFF) << "pixel " << i;
    if (alpha == 0) {
      EXPECT_EQ(icon.pixels[i], 0u) << "transparent pixels are all zero, pixel " << i;
    }
    opaque += alpha == 0xFF;
  }
  EXPECT_GE(opaque * 3, icon.size * icon.size) << "at least a third of the icon is drawn";
  const int last = icon.size - 1;
  for (int corner : {0, last, last * icon.size, last * icon.size + last})
    EXPECT_EQ(icon.pixels[corner] >> 24, 0u) << "corner " << corner;
}

INSTANTIATE_TEST_SUITE_P(Sizes, IconTest,
                         ::testing::Values(IconCase{"32", kIcon32Pixels, 32}, IconCase{"16", kIcon16Pixels, 16}),
                         [](const auto& info) { return std::string("Icon") + info.param.name; });

}  // namespace
