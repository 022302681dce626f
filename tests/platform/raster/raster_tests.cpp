// The sprite rasterizer's pixels: placement, coverage, bilinear sampling,
// clamping, tint, blending, 5-6-5 storage, and the fast paths against the
// general path.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/base/surface.h"
#include "platform/raster/sprite_raster.h"
#include "platform/raster/surface_blend.h"

namespace {

// Pixels are 0xAARRGGBB. The background has three different colour channels, so a swapped channel
// cannot pass for it.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBackground = 0xFF102030u;

// A surface together with the pixels it points into. A copied Canvas would have its own pixels but
// a surface still aimed at the first one's, so the tests build each canvas in place and never copy
// it.
struct Canvas {
  std::vector<uint32_t> pixels;
  Surface surface;
  // The fill is stored as given, without rounding for a 5-6-5 surface; a test that needs a stored
  // 5-6-5 value passes one already quantised.
  explicit Canvas(uint32_t fill = kBackground, bool rgb565 = false, int width = 320, int height = 240)
      : pixels(static_cast<size_t>(width) * height, fill) {
    surface = Surface{pixels.data(), width, height, width, rgb565};
  }
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * surface.width + x]; }
  // Compares the alpha byte too. Tests use it to show that nothing outside the expected area was
  // touched.
  int CountNot(uint32_t colour) const {
    int count = 0;
    for (uint32_t pixel : pixels) count += pixel != colour;
    return count;
  }
};

struct TestTexture {
  int width;
  int height;
  std::vector<uint32_t> texels;
  // Borrows the texels: the view holds only a pointer, so this object must outlive it and `texels`
  // must not grow while it is in use.
  raster::Texture View() const { return raster::Texture{texels.data(), width, height}; }
};

// Takes the position straight after the source rectangle, while raster::Quad keeps it last, after
// scale, centre and angle. The defaults give an unscaled, unturned quad.
raster::Quad MakeQuad(int left, int top, int width, int height, float x, float y, float scaleX = 1, float scaleY = 1,
                      float centreX = 0, float centreY = 0, float angle = 0) {
  return raster::Quad{left, top, width, height, scaleX, scaleY, centreX, centreY, angle, x, y};
}

uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }
// The colour without the alpha byte, which presentation ignores.
uint32_t Rgb(uint32_t pixel) { return pixel & 0x00FFFFFFu; }

// 255 * 255 is the largest product of two channels. (2x + 255) / 510 is x / 255 rounded to nearest
// in whole numbers: 127 gives 509 / 510 = 0 and 128 gives 511 / 510 = 1. No tie can occur, as 255
// is odd.
TEST(RasterArithmetic, Div255RoundsToNearestOverTheWholeRange) {
  for (uint32_t x = 0; x <= 255 * 255; ++x) {
    ASSERT_EQ(raster::Div255(x), (2 * x + 255) / 510) << x;
  }
}

TEST(RasterArithmetic, BlendIsTheRoundedSourceOverOfEveryChannel) {
  std::mt19937 random(11);
  for (int i = 0; i < 100000; ++i) {
    uint32_t old = static_cast<uint32_t>(random()), colour = static_cast<uint32_t>(random());
    uint32_t a = colour >> 24, expected = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      // The two products are added before the single rounding; rounding each by itself could be
      // off by one. Channel 200 at alpha 100 over 50 is 20000 + 7750 = 27750, which gives 109. The
      // weights add up to 255, so the sum never exceeds 255 * 255. Alpha is blended like the
      // colours.
      uint32_t exact = Channel(colour, shift) * a + Channel(old, shift) * (255 - a);
      expected |= ((2 * exact + 255) / 510) << shift;
    }
    ASSERT_EQ(raster::BlendPixel(old, colour), expected) << std::hex << old << " " << colour;
  }
}

TEST(RasterArithmetic, TintMultipliesEveryChannel) {
  std::mt19937 random(12);
  for (int i = 0; i < 100000; ++i) {
    uint32_t texel = static_cast<uint32_t>(random()), tint = static_cast<uint32_t>(random());
    if (i % 2) tint |= 0x00FFFFFFu;  // the alpha-only tints of fades and veils
    uint32_t expected = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      expected |= ((2 * Channel(texel, shift) * Channel(tint, shift) + 255) / 510) << shift;
    }
    ASSERT_EQ(raster::TintPixel(texel, tint), expected) << std::hex << texel << " " << tint;
  }
}

// At the ends the results must be exact, with no rounding loss: alpha 255 gives the colour, alpha
// 0 the old pixel including its alpha byte, and a white tint the texel unchanged.
TEST(RasterArithmetic, BlendAndTintEnds) {
  EXPECT_EQ(raster::BlendPixel(kBackground, 0xFF123456u), 0xFF123456u);
  EXPECT_EQ(raster::BlendPixel(kBackground, 0x00123456u), kBackground);
  EXPECT_EQ(raster::TintPixel(0xC8123456u, kWhite), 0xC8123456u);
  EXPECT_EQ(raster::TintPixel(0xC8123456u, 0), 0u);
}

TEST(RasterArithmetic, Quantise565KeepsWhatFiveSixFiveHoldsAndIsStable) {
  EXPECT_EQ(raster::Quantise565(0xFFFFFFFFu), 0xFFFFFFFFu);
  EXPECT_EQ(raster::Quantise565(0x00000000u), 0x00000000u);
  // 10 lies nearest to level 1 of the 32 and to level 2 of the 64, and both widen back to 8. The
  // alpha byte passes through unrounded.
  EXPECT_EQ(raster::Quantise565(0x800A0A0Au), 0x80080808u);
  for (uint32_t v = 0; v < 256; ++v) {
    uint32_t pixel = 0xFF000000u | (v << 16) | (v << 8) | v;
    uint32_t once = raster::Quantise565(pixel);
    // Stored pixels are read back, blended and stored again, so a value already on a level must
    // stay there or pictures would drift.
    ASSERT_EQ(raster::Quantise565(once), once) << v;
    // Nearest of the 32 (red, blue) and 64 (green) levels.
    EXPECT_LE(std::abs(static_cast<int>(Channel(once, 16)) - static_cast<int>(v)), 4) << v;
    // Levels are about 8.2 apart in red and blue and about 4.05 apart in green, hence the limits
    // of 4 and 2.
    EXPECT_LE(std::abs(static_cast<int>(Channel(once, 8)) - static_cast<int>(v)), 2) << v;
  }
}

TEST(RasterDraw, ScaleOneAngleZeroCopiesTheSourceExactly) {
  std::mt19937 random(3);
  TestTexture texture{16, 16, {}};
  // Opaque texels, so each drawn pixel must be the texel itself with nothing of the background in
  // it.
  for (int i = 0; i < 256; ++i) texture.texels.push_back(0xFF000000u | (random() & 0xFFFFFF));
  for (raster::Paths paths : {raster::Paths::Fastest, raster::Paths::GeneralOnly}) {
    Canvas canvas;
    raster::DrawQuad(canvas.surface, texture.View(), MakeQuad(3, 4, 8, 6, 100, 50), kWhite, paths);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 8; ++x) {
        ASSERT_EQ(canvas.At(100 + x, 50 + y), texture.texels[(4 + y) * 16 + 3 + x]) << x << "," << y;
      }
    }
    // 48 is the 8 by 6 source, so no pixel outside the copy was changed.
    EXPECT_EQ(canvas.CountNot(kBackground), 48);
  }
}

TEST(RasterDraw, CoverageTakesLeftAndTopEdgesOnly) {
  TestTexture white{1, 1, {kWhite}};
  struct Case {
    const char* name;
    raster::Quad quad;
    int firstX, lastX, firstY, lastY;  // covered pixels, inclusive
  };
  // A pixel is covered when its centre lies inside the quad or on its left or top edge. From 10.5
  // to 12.5, the centres 10.5 and 11.5 count and 12.5 does not, which gives pixels 10 and 11. A
  // negative scale extends the quad to the other side of its position: 10 with width -2 spans 8 to
  // 10, so pixels 8 and 9. At the top-left, -5 + 7 = 2 leaves columns 0 and 1.
  const Case cases[] = {
      {"whole pixels", MakeQuad(0, 0, 1, 1, 10, 10, 2, 3), 10, 11, 10, 12},
      {"half-pixel placement", MakeQuad(0, 0, 1, 1, 10.5f, 20.5f, 2, 2), 10, 11, 20, 21},
      {"mirrored horizontally", MakeQuad(0, 0, 1, 1, 10, 10, -2, 1), 8, 9, 10, 10},
      {"mirrored vertically", MakeQuad(0, 0, 1, 1, 10, 10, 1, -3), 10, 10, 7, 9},
      {"clipped at the top-left", MakeQuad(0, 0, 1, 1, -5, -5, 7, 6), 0, 1, 0, 0},
      {"clipped at the bottom-right", MakeQuad(0, 0, 1, 1, 318, 238, 5, 5), 318, 319, 238, 239},
  };
  for (const Case& c : cases) {
    Canvas canvas(0);
    raster::DrawQuad(canvas.surface, white.View(), c.quad, kWhite);
    for (int y = 0; y < 240; ++y) {
      for (int x = 0; x < 320; ++x) {
        bool inside = x >= c.firstX && x <= c.lastX && y >= c.firstY && y <= c.lastY;
        ASSERT_EQ(canvas.At(x, y), inside ? kWhite : 0u) << c.name << " at " << x << "," << y;
      }
    }
  }
}

TEST(RasterDraw, EmptyQuadsDrawNothing) {
  TestTexture white{1, 1, {kWhite}};
  // The NaN scale needs its own case because every ordered comparison with NaN is false, so a
  // check such as "width <= 0" would let it through.
  const raster::Quad quads[] = {
      MakeQuad(0, 0, 1, 1, 10, 10, 0, 5),   // width 0
      MakeQuad(0, 0, 1, 1, 10, 10, 5, 0),   // height 0
      MakeQuad(0, 0, 0, 1, 10, 10, 5, 5),   // empty source
      MakeQuad(0, 0, 1, 1, 400, 10, 5, 5),  // off the screen
      MakeQuad(0, 0, 1, 1, 10, 10, NAN, 5),
  };
  for (const raster::Quad& quad : quads) {
    Canvas canvas;
    raster::DrawQuad(canvas.surface, white.View(), quad, kWhite);
    EXPECT_EQ(canvas.CountNot(kBackground), 0);
  }
}

TEST(RasterDraw, QuarterTurnAboutThePlacementPointTurnsTheTopEdgeUpwards) {
  TestTexture strip{4, 1, {kRed, kGreen, kBlue, kWhite}};
  Canvas canvas(0);
  // A positive angle turns anticlockwise on the screen. The strip's width then runs up from y = 10
  // and its height runs right from x = 10, so its four texels fill column 10 from row 9 up to row
  // 6.
  raster::DrawQuad(canvas.surface, strip.View(), MakeQuad(0, 0, 4, 1, 10, 10, 1, 1, 0, 0, 1.57079637f), kWhite);
  EXPECT_EQ(canvas.At(10, 9), kRed);
  EXPECT_EQ(canvas.At(10, 8), kGreen);
  EXPECT_EQ(canvas.At(10, 7), kBlue);
  EXPECT_EQ(canvas.At(10, 6), kWhite);
  EXPECT_EQ(canvas.CountNot(0), 4);
}

TEST(RasterDraw, BilinearAtScaleTwoClampsAtTheTextureEdges) {
  TestTexture ramp{2, 1, {0xFF000000u, kWhite}};
  Canvas canvas(0);
  raster::DrawQuad(canvas.surface, ramp.View(), MakeQuad(0, 0, 2, 1, 0, 0, 2, 1), kWhite);
  // Pixel x samples at (x + 0.5) / 2 - 0.5, which is -0.25, 0.25, 0.75 and 1.25. The outer two
  // clamp to the end texels; the inner two give 63.75 and 191.25, rounded to 0x40 and 0xBF.
  const uint32_t expected[] = {0xFF000000u, 0xFF404040u, 0xFFBFBFBFu, kWhite};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(canvas.At(x, 0), expected[x]) << x;
}

TEST(RasterDraw, SamplingClampsAtTheTextureNotAtTheSourceRectangle) {
  TestTexture strip{3, 1, {kRed, kGreen, kBlue}};
  Canvas canvas(0);
  // The source is only the green texel, and its samples fall at 0.75 and 1.25 in the texture, so
  // red and blue each add a quarter.
  raster::DrawQuad(canvas.surface, strip.View(), MakeQuad(1, 0, 1, 1, 0, 0, 2, 1), kWhite);
  // The middle texel stretched picks up a quarter of each neighbour.
  EXPECT_EQ(canvas.At(0, 0), 0xFF40BF00u);
  EXPECT_EQ(canvas.At(1, 0), 0xFF00BF40u);
  Canvas edge(0);
  // With the first texel as source, the samples are -0.25 and 0.25. The first clamps to pure red,
  // as there is no texel to its left, and the second takes a quarter of green.
  raster::DrawQuad(edge.surface, strip.View(), MakeQuad(0, 0, 1, 1, 0, 0, 2, 1), kWhite);
  EXPECT_EQ(edge.At(0, 0), kRed);
  EXPECT_EQ(edge.At(1, 0), 0xFFBF4000u);
}

TEST(RasterDraw, TintMultipliesEveryChannelAndAlphaBlends) {
  struct Case {
    uint32_t texel, tint, old, expected;
  };
  // The tint is applied first, then the result is blended. In the third case, alpha 100 of white
  // over red 0x20 is (25500 + 32 * 155) / 255, which rounds to 119, or 0x77.
  const Case cases[] = {
      {0xFF808080u, 0x80FF0000u, 0xFF000000u, 0xFF400000u},
      {kWhite, 0x64FFFFFFu, 0xFF000000u, 0xFF646464u},  // the white veil of alpha 100
      {kWhite, 0x64FFFFFFu, 0xFF204060u, 0xFF778B9Eu},
      {kWhite, 0x00FFFFFFu, 0xFF204060u, 0xFF204060u},  // alpha 0: nothing
      {0x00000000u, kWhite, 0xFF204060u, 0xFF204060u},  // a colour-keyed texel: nothing
  };
  for (const Case& c : cases) {
    TestTexture texture{1, 1, {c.texel}};
    Canvas canvas(c.old);
    raster::DrawQuad(canvas.surface, texture.View(), MakeQuad(0, 0, 1, 1, 5, 5), c.tint);
    // Alpha is left out because blending changes it as well: in the first case the stored alpha
    // falls to 191, not the 0xFF written in the table.
    EXPECT_EQ(Rgb(canvas.At(5, 5)), Rgb(c.expected)) << std::hex << c.tint << " " << c.old;
  }
}

TEST(RasterDraw, FiveSixFiveSurfaceStoresQuantisedPixelsAndBlendsThem) {
  TestTexture white{1, 1, {kWhite}};
  Canvas canvas(raster::Quantise565(0xFF123456u), true);
  raster::DrawQuad(canvas.surface, white.View(), MakeQuad(0, 0, 1, 1, 0, 0, 2, 2), 0x64FFFFFFu);
  uint32_t old = raster::Quantise565(0xFF123456u);
  // The blend starts from the pixel as stored, already rounded to 5-6-5, and its result is rounded
  // again. Blending over the unrounded 0x123456 could end on another level.
  EXPECT_EQ(canvas.At(1, 1), raster::Quantise565(raster::BlendPixel(old, 0x64FFFFFFu)));
  EXPECT_EQ(canvas.At(2, 2), old);
}

TEST(RasterDraw, FillRectAndCoverageMaskClipAndBlend) {
  Canvas canvas(0xFF000000u);
  // Of the 4 by 4 rectangle at -2, only columns and rows 0 and 1 are on the surface.
  BlendFillRect(canvas.surface, -2, -2, 4, 4, 0x80FFFFFFu);
  EXPECT_EQ(Rgb(canvas.At(1, 1)), 0x808080u);
  EXPECT_EQ(canvas.At(2, 2), 0xFF000000u);
  // Two rows of three: 0, 128, 255 and 255, 64, 0. Placed at column 318, the third value of each
  // row falls at 320 and is clipped, yet the second row must still start at the fourth value.
  const uint8_t mask[] = {0, 128, 255, 255, 64, 0};
  BlendCoverageMask(canvas.surface, 318, 100, mask, 3, 3, 2, kWhite);
  EXPECT_EQ(canvas.At(318, 100), 0xFF000000u);
  EXPECT_EQ(Rgb(canvas.At(319, 100)), 0x808080u);
  EXPECT_EQ(canvas.At(318, 101), kWhite);
  EXPECT_EQ(Rgb(canvas.At(319, 101)), 0x404040u);
  // Coverage and the colour's alpha multiply.
  BlendCoverageMask(canvas.surface, 10, 10, mask, 3, 3, 2, 0x80FF0000u);
  // Coverage 128 times alpha 128 gives 64 (0x40); full coverage at the next pixel keeps the alpha
  // of 0x80.
  EXPECT_EQ(Rgb(canvas.At(11, 10)), 0x400000u);
  EXPECT_EQ(Rgb(canvas.At(12, 10)), 0x800000u);
}

// Every fast path must give the general path's pixels: random textures with
// uniform patches, random quads (whole-pixel copies, stretched single texels,
// rotations, mirrors), random tints, on both back-buffer formats.
TEST(RasterDraw, FastPathsGiveTheGeneralPathsPixels) {
  std::mt19937 random(20240611);
  TestTexture texture{64, 48, {}};
  for (int i = 0; i < 64 * 48; ++i) {
    uint32_t alphaChoice = random() % 4;
    // About half of the texels are opaque and a quarter clear; the rest take any alpha.
    uint32_t alpha = alphaChoice == 0 ? 0 : alphaChoice == 1 ? random() & 0xFF : 0xFF;
    texture.texels.push_back((alpha << 24) | (random() & 0xFFFFFF));
  }
  // A uniform patch, like the atlas's white pixel with its white neighbours.
  for (int y = 10; y < 14; ++y) {
    for (int x = 20; x < 26; ++x) texture.texels[y * 64 + x] = kWhite;
  }
  auto uniformFloat = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
  for (int round = 0; round < 400; ++round) {
    raster::Quad quad{};
    int kind = round % 4;
    if (kind == 0) {  // whole-pixel copy
      // The source may start up to three texels before the texture or run past its far edges, so
      // copies meet the clamping too. The positions are cast to int before 20 is subtracted; in
      // unsigned arithmetic a negative one would wrap to a huge float.
      quad = MakeQuad(random() % 70 - 3, random() % 54 - 3, random() % 40 + 1, random() % 40 + 1,
                      static_cast<float>(static_cast<int>(random() % 360) - 20),
                      static_cast<float>(static_cast<int>(random() % 280) - 20));
    } else if (kind == 1) {  // a stretched texel of the uniform patch (a solid fill)
      // Columns 21 to 24 and rows 11 to 12 lie one texel inside the white patch, so every
      // neighbour a sample can reach is white as well and the quad is one solid colour.
      quad = MakeQuad(21 + random() % 4, 11 + random() % 2, 1, 1, uniformFloat(-20, 300), uniformFloat(-20, 220),
                      uniformFloat(-200, 340), uniformFloat(-100, 260));
    } else {  // anything
      // Kind 2 keeps angle 0, so the quad is scaled and mirrored but stays upright; kind 3 is
      // turned too. Sources may run past the right and bottom edges of the texture.
      quad = MakeQuad(random() % 64, random() % 48, random() % 30 + 1, random() % 30 + 1, uniformFloat(-40, 340),
                      uniformFloat(-40, 260), uniformFloat(-3, 3), uniformFloat(-3, 3), uniformFloat(-20, 20),
                      uniformFloat(-20, 20), kind == 2 ? 0.0f : uniformFloat(-7, 7));
    }
    uint32_t tint = random() % 3 == 0 ? kWhite : static_cast<uint32_t>(random());
    bool rgb565 = random() % 2 == 0;
    Canvas fast(0, rgb565), general(0, rgb565);
    std::mt19937 backgroundRandom(round);
    for (size_t i = 0; i < fast.pixels.size(); ++i) {
      uint32_t pixel = static_cast<uint32_t>(backgroundRandom());
      // Here a 5-6-5 surface starts with pixels it could really hold.
      if (rgb565) pixel = raster::Quantise565(pixel);
      fast.pixels[i] = general.pixels[i] = pixel;
    }
    raster::DrawQuad(fast.surface, texture.View(), quad, tint, raster::Paths::Fastest);
    raster::DrawQuad(general.surface, texture.View(), quad, tint, raster::Paths::GeneralOnly);
    ASSERT_EQ(fast.pixels, general.pixels) << "round " << round;
  }
}

// The device drops a pending clear when the first draw replaces every pixel,
// so a yes must be certain: the same pixels over any background, all of them
// the fill. The game's solid fills of the whole screen are certain ones.
TEST(RasterDraw, ReplacingEveryPixelIsCertainWhereverItIsClaimed) {
  // The translucent texel sits in the last column and row, index 3 * 4 + 3 = 15, where a sample
  // reaches it only from a source next to it.
  TestTexture atlas{4, 4, std::vector<uint32_t>(16, kWhite)};
  atlas.texels[15] = 0x80FFFFFFu;  // one translucent texel in a corner
  struct Case {
    const char* name;
    raster::Quad quad;
    uint32_t tint;
    bool replaces;
  };
  // A stretched source is sampled up to half a texel beyond its sides. Source (1, 1) reaches
  // columns 0 to 2 and stays on opaque white, while (2, 2) reaches column 3 and so the translucent
  // corner. The quad must also cover all 320 by 240 pixels: -3 + 330 = 327 does, a width of 319
  // does not. Mirrored, 320 - 320 = 0 covers the same area.
  const Case cases[] = {
      {"stretched texel over the whole target", MakeQuad(1, 1, 1, 1, 0, 0, 320, 240), 0xFF6496FFu, true},
      {"beyond every edge", MakeQuad(1, 1, 1, 1, -3, -2, 330, 250), kRed, true},
      {"a uniform corner of the texture", MakeQuad(0, 0, 2, 2, 0, 0, 160, 120), kGreen, true},
      {"translucent tint", MakeQuad(1, 1, 1, 1, 0, 0, 320, 240), 0xFE6496FFu, false},
      {"one column short", MakeQuad(1, 1, 1, 1, 0, 0, 319, 240), kBlue, false},
      {"one row short", MakeQuad(1, 1, 1, 1, 0, 0, 320, 239), kBlue, false},
      {"placed a pixel right", MakeQuad(1, 1, 1, 1, 1, 0, 320, 240), kBlue, false},
      {"placed a pixel low", MakeQuad(1, 1, 1, 1, 0, 1, 320, 240), kBlue, false},
      {"a translucent texel within reach", MakeQuad(2, 2, 1, 1, 0, 0, 320, 240), kWhite, false},
      {"mirrored across the target", MakeQuad(1, 1, 1, 1, 320, 240, -320, -240), kWhite, true},
      {"empty source", MakeQuad(1, 1, 0, 1, 0, 0, 320, 240), kWhite, false},
  };
  std::mt19937 random(5);
  for (const Case& c : cases) {
    for (bool rgb565 : {false, true}) {
      bool claimed = raster::ReplacesEveryPixel(320, 240, atlas.View(), c.quad, c.tint);
      EXPECT_EQ(claimed, c.replaces) << c.name;
      // A no promises nothing about the pixels, so only a yes is checked further.
      if (!claimed) continue;
      Canvas first(0, rgb565), second(0, rgb565);
      for (size_t i = 0; i < first.pixels.size(); ++i) {
        first.pixels[i] = static_cast<uint32_t>(random());
        // The second background is the complement of the first and differs from it in every bit.
        // Equal pictures after the draw show that the old pixels had no influence.
        second.pixels[i] = ~first.pixels[i];
      }
      raster::DrawQuad(first.surface, atlas.View(), c.quad, c.tint);
      raster::DrawQuad(second.surface, atlas.View(), c.quad, c.tint);
      EXPECT_EQ(first.pixels, second.pixels) << c.name;
      // Tinting white gives the tint itself, and Stored turns it into the value this surface would
      // keep, rounded on a 5-6-5 one. Comparing with it catches a draw that agrees on both
      // canvases but has the wrong colour.
      uint32_t fill = raster::Stored(first.surface, raster::TintPixel(kWhite, c.tint));
      EXPECT_EQ(first.CountNot(fill), 0) << c.name;
    }
  }
  // Fills about the target's size, placed and turned a little either way.
  auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
  for (int round = 0; round < 300; ++round) {
    // Sizes within 3 of the target, offsets up to 1.5 and turns up to 0.01 radians, about 3 pixels
    // across the width, put many quads right at the limit between covering everything and missing
    // a corner.
    raster::Quad quad =
        MakeQuad(random() % 3, random() % 3, 1, 1, uniform(-1.5f, 1.5f), uniform(-1.5f, 1.5f), uniform(317, 323),
                 uniform(237, 243), 0, 0, random() % 2 ? 0.0f : uniform(-0.01f, 0.01f));
    uint32_t tint = random() % 2 ? 0xFF000000u | static_cast<uint32_t>(random()) : static_cast<uint32_t>(random());
    // Claims are not counted here, so a refused quad simply passes; the table above is what
    // requires a yes for the plain fills.
    if (!raster::ReplacesEveryPixel(320, 240, atlas.View(), quad, tint)) continue;
    // Every channel starts at 0 on one canvas and 255 on the other, the widest gap, so a pixel
    // left uncovered differs between them.
    Canvas first(0), second(0xFFFFFFFFu);
    raster::DrawQuad(first.surface, atlas.View(), quad, tint);
    raster::DrawQuad(second.surface, atlas.View(), quad, tint);
    ASSERT_EQ(first.pixels, second.pixels) << "round " << round;
  }
}

}  // namespace
