/*
 * Opens faces through the font engine, measures and draws text on small surfaces in memory, and
 * judges the result by cell sizes, ink bounds or a pixel-by-pixel comparison with a second
 * drawing. Open is the usual way in, and its owning pointer closes the face when a test ends
 * early. The fontconfig configuration the engine matches in is shared by the whole process, so
 * guard objects switch it and switch it back within a scope. Tests that change the environment or
 * watch the end of the process run their body in a child process and report through its exit code.
 * The expected families assume that the IPA Gothic fonts are installed.
 */
#include "platform/text/font_engine.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/platform/text/text_test_support.h"

namespace {

using fontengine::Face;
using fontengine::FontDescription;

// A unique_ptr skips its deleter when it holds null, so a failed open closes nothing, while a
// failed ASSERT, which returns from the test, still closes the face.
struct FaceCloser {
  void operator()(Face* face) const { fontengine::CloseFace(face); }
};
using FacePtr = std::unique_ptr<Face, FaceCloser>;

// Returns null when the engine finds no face, so callers check before use. The field heightIsEm
// keeps its default here; CellPlacement holds that the cell then has exactly the height asked for.
// A test that wants an em height has to fill in its own description.
FacePtr Open(const std::string& name, int height, int weight = 0, bool japanese = true) {
  FontDescription description;
  description.faceName = name;
  description.cellHeight = height;
  description.weight = weight;
  description.japanese = japanese;
  return FacePtr(fontengine::OpenFace(description));
}

const std::string kGothic = Utf8(u8"ＭＳ ゴシック");
const std::string kProportionalGothic = Utf8(u8"ＭＳ Ｐゴシック");

struct ResolutionCase {
  std::string faceName;
  const char* expectedFamily;
};

class FaceResolution : public testing::TestWithParam<ResolutionCase> {};

// The Japanese and the Latin spelling of a name must lead to the same family, and the proportional
// names must not collapse into the fixed pitch one. The empty name gets the fixed pitch Gothic,
// with Japanese asked for by Open's default.
TEST_P(FaceResolution, WindowsGothicFacesResolveToTheInstalledJapaneseGothic) {
  FacePtr face = Open(GetParam().faceName, 16);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(fontengine::FamilyName(face.get()), GetParam().expectedFamily);
}

INSTANTIATE_TEST_SUITE_P(Faces, FaceResolution,
                         testing::Values(ResolutionCase{kGothic, "IPAGothic"}, ResolutionCase{"MS Gothic", "IPAGothic"},
                                         ResolutionCase{kProportionalGothic, "IPAPGothic"},
                                         ResolutionCase{"MS PGothic", "IPAPGothic"}, ResolutionCase{"", "IPAGothic"}));

// While alive, the font engine matches in the whole system configuration,
// rules and all, as it did before it looked in the font folders alone.
class WholeSystemConfiguration {
 public:
  // FcInitLoadConfigAndFonts hands back a configuration that the caller owns, which is why the
  // destructor destroys it.
  WholeSystemConfiguration() : config_(FcInitLoadConfigAndFonts()) { fontengine::UseConfiguration(config_); }
  ~WholeSystemConfiguration() {
    // The engine has to let go of the configuration before it is destroyed, or it would go on
    // matching through a dangling pointer. Null gives the engine its own configuration back.
    fontengine::UseConfiguration(nullptr);
    FcConfigDestroy(config_);
  }
  // A copy would destroy the same configuration a second time.
  WholeSystemConfiguration(const WholeSystemConfiguration&) = delete;
  WholeSystemConfiguration& operator=(const WholeSystemConfiguration&) = delete;

 private:
  FcConfig* config_;
};

// What can be observed of a face, kept as plain values so that it outlives both the face and the
// configuration it was matched in.
struct FaceSeen {
  std::string family;
  int cellHeight = 0;
  bool bold = false;
  std::vector<uint32_t> pixels;
};

FaceSeen See(const std::string& faceName, int height, int weight, bool japanese) {
  FaceSeen seen;
  FacePtr face = Open(faceName, height, weight, japanese);
  // A failed open leaves the family empty, which is how the caller tells it from a face that was
  // found.
  if (!face) return seen;
  seen.family = fontengine::FamilyName(face.get());
  seen.cellHeight = fontengine::CellHeight(face.get());
  seen.bold = fontengine::SynthesisedBold(face.get());
  // The tallest case is 32 pixels, where the two narrow and two wide characters take about 16 + 16
  // + 32 + 32 = 96 columns in a fixed pitch face, so the drawing fits.
  TestSurface canvas(160, 40);
  fontengine::DrawText(face.get(), canvas.surface, 0, 0, U"Ag表示", 0xFFFFFFFFu);
  seen.pixels = canvas.pixels;
  return seen;
}

struct SameFaceCase {
  const char* label;
  std::string faceName;
  int height;
  int weight;
  bool japanese;
};

class SameFaceAsTheSystemConfiguration : public testing::TestWithParam<SameFaceCase> {};

TEST_P(SameFaceAsTheSystemConfiguration, FamilyMetricsAndGlyphs) {
  const SameFaceCase& c = GetParam();
  // Taken before the guard below exists, so this one comes from the engine's own configuration.
  FaceSeen quick = See(c.faceName, c.height, c.weight, c.japanese);
  FaceSeen whole;
  {
    // The inner block ends the guard before the checks. See closes its face before returning, so
    // no face of this test outlives the configuration it came from.
    WholeSystemConfiguration system;
    whole = See(c.faceName, c.height, c.weight, c.japanese);
  }
  // Without this, two failed opens would compare equal in every field and the test would pass on
  // nothing.
  ASSERT_FALSE(whole.family.empty());
  EXPECT_EQ(quick.family, whole.family);
  EXPECT_EQ(quick.cellHeight, whole.cellHeight);
  EXPECT_EQ(quick.bold, whole.bold);
  EXPECT_TRUE(quick.pixels == whole.pixels);
}

// The game's three fonts first, then faces that only the system's rules resolve.
INSTANTIATE_TEST_SUITE_P(Faces, SameFaceAsTheSystemConfiguration,
                         testing::Values(SameFaceCase{"game 12", kGothic, 12, 0, true},
                                         SameFaceCase{"game 16 bold", kGothic, 16, 700, true},
                                         SameFaceCase{"game 32", kGothic, 32, 0, true},
                                         SameFaceCase{"proportional", kProportionalGothic, 16, 0, true},
                                         SameFaceCase{"latin name", "MS Gothic", 16, 0, false},
                                         SameFaceCase{"no name", "", 16, 0, true},
                                         SameFaceCase{"unknown", "No Such Face At All", 16, 0, true},
                                         SameFaceCase{"latin face, Japanese asked", "DejaVu Sans", 16, 0, true},
                                         SameFaceCase{"generic", "monospace", 16, 0, false}),
                         [](const testing::TestParamInfo<SameFaceCase>& info) {
                           std::string name;
                           // GoogleTest accepts only letters, digits and underscores in a test
                           // name, so "game 16 bold" becomes "game_16_bold". Labels must still
                           // differ after this replacement. The cast matters because isalnum is
                           // undefined for negative char values.
                           for (char ch : std::string(info.param.label))
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

TEST(FontEngine, UnknownFaceWithJapaneseCharsetStillCoversJapanese) {
  // No installed face has this name, so the character below can only come from a substitute,
  // chosen with the Japanese flag that Open sets by default.
  FacePtr face = Open("No Such Face At All", 16);
  ASSERT_NE(face, nullptr);
  TestSurface canvas(64, 32);
  fontengine::DrawText(face.get(), canvas.surface, 0, 0, U"表", 0xFFFFFFFFu);
  EXPECT_FALSE(FindInk(canvas.surface).Empty());
}

class CellPlacement : public testing::TestWithParam<int> {};

// The cell's top-left sits at (x, y): all ink lies inside the cell and the
// tallest characters reach close to its top.
TEST_P(CellPlacement, InkLiesInsideTheCellAndReachesNearItsTop) {
  int height = GetParam();
  FacePtr face = Open(kGothic, height);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(fontengine::CellHeight(face.get()), height);
  std::u32string text = U"最大飛距離 0m 残りレンガ 10個";
  int width = fontengine::MeasureText(face.get(), text).width;
  const int x = 7, y = 5;
  // The margin lets stray ink show instead of being clipped: with the text at (7, 5), 13 columns
  // stay free on the right and 15 rows below the cell.
  TestSurface canvas(width + 20, height + 20);
  int drawnHeight = fontengine::DrawText(face.get(), canvas.surface, x, y, text, 0xFFFFFFFFu);
  EXPECT_EQ(drawnHeight, height);
  Ink ink = FindInk(canvas.surface);
  ASSERT_FALSE(ink.Empty());
  // Ink bounds are inclusive, so the right and bottom edges are compared with a strict less-than
  // against the first column and row outside the cell.
  EXPECT_GE(ink.left, x);
  EXPECT_LT(ink.right, x + width);
  EXPECT_GE(ink.top, y);
  EXPECT_LT(ink.bottom, y + height);
  // The slack at the top grows with the cell: 3 rows at height 12, 4 at 16 and 8 at 32.
  EXPECT_LE(ink.top, y + height / 4);
  EXPECT_LE(ink.left, x + 2);
}

INSTANTIATE_TEST_SUITE_P(Heights, CellPlacement, testing::Values(12, 16, 32));

TEST(FontEngine, FixedPitchGothicAdvancesAddUp) {
  FacePtr face = Open(kGothic, 16);
  ASSERT_NE(face, nullptr);
  int fullWidth = fontengine::MeasureText(face.get(), U"表").width;
  int halfWidth = fontengine::MeasureText(face.get(), U"m").width;
  // The 16 pixels are the height of the cell, not of the em, so a full-width character may come
  // out somewhat narrower than 16.
  EXPECT_GE(fullWidth, 13);
  EXPECT_LE(fullWidth, 16);
  // Both advances are whole pixels, so an odd full width cannot be halved exactly: 15 allows a
  // half width of 7 or 8.
  EXPECT_NEAR(halfWidth * 2, fullWidth, 1);
  EXPECT_EQ(fontengine::MeasureText(face.get(), U"表表m").width, 2 * fullWidth + halfWidth);
}

TEST(FontEngine, LineBreakStartsTheNextLineOneCellLowerAtTheSameX) {
  FacePtr face = Open(kGothic, 16);
  ASSERT_NE(face, nullptr);
  TestSurface canvas(80, 60);
  // The return value is the height of all lines, 2 x 16 = 32, not the lowest row that got ink.
  EXPECT_EQ(fontengine::DrawText(face.get(), canvas.surface, 10, 4, U"■\n■", 0xFFFFFFFFu), 32);
  fontengine::TextExtent extent = fontengine::MeasureText(face.get(), U"■■■\n■");
  EXPECT_EQ(extent.height, 32);
  // The width is that of the widest line, three squares, and not the sum over both lines, which
  // would be four.
  EXPECT_EQ(extent.width, 3 * fontengine::MeasureText(face.get(), U"■").width);
  // The text starts at row 4, so the first cell covers rows 4 to 19 and the second rows 20 to 35.
  // Cutting the canvas at row 20 gives each line a view of its own over the same pixels.
  Ink firstLine = FindInk(Surface{canvas.pixels.data(), 80, 20, 80, false});
  Ink secondLine = FindInk(Surface{canvas.pixels.data() + 20 * 80, 80, 40, 80, false});
  ASSERT_FALSE(firstLine.Empty());
  ASSERT_FALSE(secondLine.Empty());
  EXPECT_EQ(secondLine.left, firstLine.left);
  // The second view counts its rows from canvas row 20, so 20 is added back before checking that
  // the lines lie one cell of 16 apart.
  EXPECT_EQ(secondLine.top + 20, firstLine.top + 16);
}

// The top byte of the colour is its alpha; expected holds only the three colour channels.
struct ColourCase {
  uint32_t colour;
  uint32_t expected;  // a fully covered pixel on black
};

class TextColour : public testing::TestWithParam<ColourCase> {};

TEST_P(TextColour, FullyCoveredPixelTakesTheColourByItsAlpha) {
  FacePtr face = Open(kGothic, 32);
  ASSERT_NE(face, nullptr);
  TestSurface canvas(40, 40);
  fontengine::DrawText(face.get(), canvas.surface, 0, 0, U"■", GetParam().colour);
  // The square nearly fills its 32 pixel cell, so (16, 16) lies well inside it, away from partly
  // covered edges.
  uint32_t centre = canvas.At(16, 16);
  // Visits bits 0, 8 and 16 and leaves the top byte of the pixel out. On black a channel becomes
  // colour x alpha / 255, so white at alpha 0x64 gives 255 x 100 / 255 = 100, which is 0x64; the
  // tolerance of 1 allows for rounding.
  for (int shift = 0; shift < 24; shift += 8) {
    int got = (centre >> shift) & 0xFF, want = (GetParam().expected >> shift) & 0xFF;
    EXPECT_NEAR(got, want, 1) << "channel at bit " << shift;
  }
}

INSTANTIATE_TEST_SUITE_P(Colours, TextColour,
                         testing::Values(ColourCase{0xFFFFFFFFu, 0xFFFFFFu}, ColourCase{0xFF20C040u, 0x20C040u},
                                         ColourCase{0x64FFFFFFu, 0x646464u}, ColourCase{0x00FFFFFFu, 0x000000u}));

TEST(FontEngine, TranslucentBlackShadowDarkensWhiteToSixtyPercent) {
  FacePtr face = Open(kGothic, 32);
  ASSERT_NE(face, nullptr);
  TestSurface canvas(40, 40);
  // The surface starts out black, where a black shadow would leave no trace.
  for (uint32_t& pixel : canvas.pixels) pixel = 0xFFFFFFFFu;
  fontengine::DrawText(face.get(), canvas.surface, 0, 0, U"■", 0x64000000u);
  // Alpha 0x64 is 100, so white keeps 255 x (255 - 100) / 255 = 155, about 0.6 of full brightness.
  EXPECT_NEAR(static_cast<int>(canvas.At(16, 16) & 0xFF), 155, 1);
}

TEST(FontEngine, TextPastTheSurfaceEdgesIsCutByTheSurfaceOnly) {
  FacePtr face = Open(kGothic, 16);
  ASSERT_NE(face, nullptr);
  TestSurface whole(64, 32);
  fontengine::DrawText(face.get(), whole.surface, 8, 8, U"表示", 0xFFFFFFFFu);
  TestSurface cut(64, 32);
  fontengine::DrawText(face.get(), cut.surface, -8, -8, U"表示", 0xFFFFFFFFu);
  for (int y = 0; y < 16; ++y) {
    // The two drawings start 16 pixels apart in both directions, at 8 and at -8, so pixel (x, y)
    // of the cut one matches (x + 16, y + 16) of the whole one. What the surface cuts off must not
    // shift or alter the rest.
    for (int x = 0; x < 24; ++x) ASSERT_EQ(cut.At(x, y), whole.At(x + 16, y + 16)) << x << "," << y;
  }
  TestSurface far(16, 16);
  // Entirely outside, to the right and above: nothing may be written, not even at an edge.
  fontengine::DrawText(face.get(), far.surface, 1000, -1000, U"表示", 0xFFFFFFFFu);
  EXPECT_TRUE(FindInk(far.surface).Empty());
}

// A text is laid down as one mask where no two of its glyphs cover one
// pixel, and glyph by glyph where they do: either way exactly as drawing its
// characters one at a time at their pen positions, on any background, in
// any colour, on both formats, however far the surface cuts it.
TEST(FontEngine, TextIsDrawnAsItsCharactersOneByOne) {
  struct FaceCase {
    const char* name;
    std::string faceName;
    int height;
    int weight;
  };
  const FaceCase faces[] = {{"gothic 12", kGothic, 12, 0},
                            {"bold gothic 16", kGothic, 16, 700},
                            {"proportional gothic 12", kProportionalGothic, 12, 0},
                            {"gothic 32", kGothic, 32, 0}};
  // Between them these texts mix wide and narrow characters, put letters close enough to overlap,
  // and break lines in the middle and at the very start, where empty lines must still move the pen
  // down.
  const std::u32string texts[] = {U"最大飛距離 0m 残りレンガ 10個", U"矢印が赤い時ほどたくさん飛ぶよ！",
                                  U"TTAVATWAY ffj", U"二行の\nテキスト 1/2", U"\n\nT"};
  struct Placement {
    int x, y;
  };
  // On the 320 x 60 surface these cut the text at the left, top, bottom and right edges. At -2000
  // nothing is visible, since even 18 characters of 32 pixels reach only 576.
  const Placement placements[] = {{8, 8}, {-13, 3}, {100, -7}, {-5, 30}, {290, 20}, {-2000, 10}};
  const uint32_t colours[] = {0xFFFFFFFFu, 0x64000000u, 0x80FF8040u, 0x01FFFFFFu};
  // The fixed seed makes every run draw the same colours, formats and backgrounds. Adding a case
  // or another call to random shifts all the later ones.
  std::mt19937 random(3);
  for (const FaceCase& faceCase : faces) {
    FacePtr face = Open(faceCase.faceName, faceCase.height, faceCase.weight);
    ASSERT_NE(face, nullptr) << faceCase.name;
    for (const std::u32string& text : texts) {
      for (const Placement& at : placements) {
        uint32_t colour = colours[random() % std::size(colours)];
        bool rgb565 = random() % 2 == 0;
        TestSurface whole(320, 60), oneByOne(320, 60);
        // Both surfaces get the same random word in each pixel, so a difference at the end can
        // only come from the drawing.
        for (size_t i = 0; i < whole.pixels.size(); ++i) whole.pixels[i] = oneByOne.pixels[i] = random();
        whole.surface.rgb565 = oneByOne.surface.rgb565 = rgb565;
        int drawn = fontengine::DrawText(face.get(), whole.surface, at.x, at.y, text, colour);
        int penX = at.x, lineY = at.y;
        for (char32_t codePoint : text) {
          if (codePoint == U'\n') {
            // Repeats by hand what a line break must do inside DrawText: back to the starting x,
            // one cell further down.
            penX = at.x;
            lineY += fontengine::CellHeight(face.get());
            continue;
          }
          std::u32string single(1, codePoint);
          fontengine::DrawText(face.get(), oneByOne.surface, penX, lineY, single, colour);
          // The pen moves by the width of each character measured alone, so any kerning between
          // neighbours in DrawText would show up as a difference.
          penX += fontengine::MeasureText(face.get(), single).width;
        }
        // The height returned must not depend on how much of the text was visible, even at -2000.
        EXPECT_EQ(drawn, fontengine::MeasureText(face.get(), text).height);
        ASSERT_EQ(whole.pixels, oneByOne.pixels) << faceCase.name << " at (" << at.x << ", " << at.y << ")";
      }
    }
  }
}

// A text whose ink spans a box too large for one mask (it is drawn glyph by
// glyph) still puts its last line where it belongs.
TEST(FontEngine, TextOfThousandsOfLinesPutsItsLastLineInPlace) {
  FacePtr face = Open(kGothic, 32);
  ASSERT_NE(face, nullptr);
  int cell = fontengine::CellHeight(face.get());
  std::u32string text = U"T" + std::u32string(2200, U'\n') + U"表T";
  TestSurface whole(64, 40), lastLine(64, 40);
  // With a cell of 32 this is 5 - 70400 = -70395, which brings the last line to row 5, where the
  // comparison drawing below has it. The first T lies far above the surface.
  int y = 5 - 2200 * cell;
  EXPECT_EQ(fontengine::DrawText(face.get(), whole.surface, 3, y, text, 0xC0FFFFFFu), 2201 * cell);
  fontengine::DrawText(face.get(), lastLine.surface, 3, 5, U"表T", 0xC0FFFFFFu);
  EXPECT_FALSE(FindInk(whole.surface).Empty());
  EXPECT_EQ(whole.pixels, lastLine.pixels);
}

// The case above relies on "TT" in the proportional face at 12 pixels: the
// crossbars of the two letters share pixels, so that text takes the glyph
// by glyph way.
TEST(FontEngine, NeighbouringGlyphsCanShareAPixel) {
  FacePtr face = Open(kProportionalGothic, 12);
  ASSERT_NE(face, nullptr);
  int advance = fontengine::MeasureText(face.get(), U"T").width;
  // Each letter gets a surface of its own, placed as in the pair, because on a single surface
  // shared pixels could not be told apart.
  TestSurface first(40, 20), second(40, 20);
  fontengine::DrawText(face.get(), first.surface, 10, 2, U"T", 0xFFFFFFFFu);
  fontengine::DrawText(face.get(), second.surface, 10 + advance, 2, U"T", 0xFFFFFFFFu);
  int shared = 0;
  for (size_t i = 0; i < first.pixels.size(); ++i) {
    // Adds 1 for a pixel that differs from the black background on both surfaces, however faint
    // the ink.
    shared += first.pixels[i] != 0xFF000000u && second.pixels[i] != 0xFF000000u;
  }
  EXPECT_GT(shared, 0);
}

TEST(FontEngine, BoldIsSynthesisedAndLaysDownMoreInk) {
  FacePtr regular = Open(kGothic, 16, 0);
  FacePtr bold = Open(kGothic, 16, 700);
  ASSERT_NE(regular, nullptr);
  ASSERT_NE(bold, nullptr);
  EXPECT_FALSE(fontengine::SynthesisedBold(regular.get()));
  EXPECT_TRUE(fontengine::SynthesisedBold(bold.get()));
  std::u32string text = U"クリックしてスタート";
  TestSurface regularCanvas(200, 20), boldCanvas(200, 20);
  fontengine::DrawText(regular.get(), regularCanvas.surface, 0, 0, text, 0xFFFFFFFFu);
  fontengine::DrawText(bold.get(), boldCanvas.surface, 0, 0, text, 0xFFFFFFFFu);
  // Asks for more than a fifth of extra ink. The product is taken before the division, so little
  // is lost to whole numbers.
  EXPECT_GT(FindInk(boldCanvas.surface).total, FindInk(regularCanvas.surface).total * 6 / 5);
  // Emboldening widens each advance by one pixel, so the ten characters here come out 10 pixels
  // wider. Layout that relies on regular widths does not fit bold text.
  EXPECT_EQ(fontengine::MeasureText(bold.get(), text).width,
            fontengine::MeasureText(regular.get(), text).width + static_cast<int>(text.size()));
}

TEST(FontEngine, WeightBelowSixHundredIsNotEmboldened) {
  // Together with the test above this brackets the threshold: 500 stays regular and 700 is
  // emboldened.
  FacePtr face = Open(kGothic, 16, 500);
  ASSERT_NE(face, nullptr);
  EXPECT_FALSE(fontengine::SynthesisedBold(face.get()));
}

TEST(FontEngine, GlyphsAreRasterisedOncePerFace) {
  FacePtr face = Open(kGothic, 16);
  ASSERT_NE(face, nullptr);
  TestSurface canvas(100, 20);
  // The counter takes no face and only its growth is looked at, since other tests may have
  // rasterised glyphs before.
  uint64_t before = fontengine::RasterisedGlyphCount();
  fontengine::DrawText(face.get(), canvas.surface, 0, 0, U"ソ表ソ", 0xFFFFFFFFu);
  uint64_t afterFirst = fontengine::RasterisedGlyphCount();
  // Three characters but two different ones: the repeated one is already reused within the first
  // call.
  EXPECT_EQ(afterFirst - before, 2u);
  fontengine::DrawText(face.get(), canvas.surface, 0, 0, U"ソ表ソ", 0xFFFFFFFFu);
  // Measuring must find its glyphs already there as well, so the count stays put after both calls.
  fontengine::MeasureText(face.get(), U"表ソ");
  EXPECT_EQ(fontengine::RasterisedGlyphCount(), afterFirst);
}

TEST(FontEngine, EmHeightGivesACellTallerThanTheEm) {
  // Filled in by hand because Open has no parameter for heightIsEm. With it, 12 is the size of the
  // em, and ascent and descent may make the cell up to 15 high.
  FontDescription description;
  description.faceName = kProportionalGothic;
  description.cellHeight = 12;
  description.heightIsEm = true;
  description.japanese = true;
  FacePtr face(fontengine::OpenFace(description));
  ASSERT_NE(face, nullptr);
  EXPECT_GE(fontengine::CellHeight(face.get()), 12);
  EXPECT_LE(fontengine::CellHeight(face.get()), 15);
  EXPECT_GE(fontengine::MeasureText(face.get(), U"画").width, 11);
}

TEST(FontEngine, NullFaceMeasuresAndDrawsNothing) {
  TestSurface canvas(16, 16);
  EXPECT_EQ(fontengine::DrawText(nullptr, canvas.surface, 0, 0, U"表", 0xFFFFFFFFu), 0);
  EXPECT_EQ(fontengine::MeasureText(nullptr, U"表").width, 0);
  EXPECT_EQ(fontengine::CellHeight(nullptr), 0);
  EXPECT_TRUE(FindInk(canvas.surface).Empty());
  // Called directly, since FacePtr would never pass null to its closer.
  fontengine::CloseFace(nullptr);
}

TEST(FontEngine, WithoutAnyInstalledFontNoFaceOpens) {
  NoFontsInstalled noFonts;
  EXPECT_EQ(Open(kGothic, 16), nullptr);
  // Neither a name nor Japanese is asked for here, so even the least demanding request must fail.
  EXPECT_EQ(Open("", 12, 0, false), nullptr);
}

// A system root without fonts: the font folders give none, and neither does
// the whole configuration then looked in.
TEST(FontEngine, WithoutFontsUnderTheSystemRootNoFaceOpens) {
  // In this style the child starts the program afresh and runs only this test, so fontconfig has
  // not yet been set up there when the variable is set.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string root = testing::TempDir() + "font_engine_empty_root";
  // create_directories returns false when the directory already exists, as it does in the child or
  // on a later run, so an existing directory counts too.
  ASSERT_TRUE(std::filesystem::create_directories(root) || std::filesystem::is_directory(root));
  // The variable is set in the child alone and leaves the other tests untouched. Exit code 0 means
  // that both requests gave null.
  EXPECT_EXIT(
      {
        setenv("FONTCONFIG_SYSROOT", root.c_str(), 1);
        bool none = Open(kGothic, 16) == nullptr && Open("", 12, 0, false) == nullptr;
        std::exit(none ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// Fonts another library of the process holds from fontconfig's default
// configuration to its end, as Pango under libdecor's decorations does.
FcFontSet* fontsHeldElsewhere = nullptr;

// Runs last at exit: the other library lets go, then the program, which owns
// the process, finalises fontconfig.
void ReleaseFontsHeldElsewhere() {
  // The set goes first: its patterns come from fontconfig's caches, which FcFini tears down.
  FcFontSetDestroy(fontsHeldElsewhere);
  FcFini();
}

TEST(FontEngine, LeavesFontconfigToTheOtherLibrariesOfTheProcessAtExit) {
  // A fresh process matters here, because earlier tests would already have used the engine and the
  // order of exit handlers would no longer be known.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Exit handlers run in reverse order, so registering before the first Open puts the release
  // behind any handler registered later. Code 0 also requires that the handlers finish: a crash
  // among them ends the child by a signal and fails the test.
  EXPECT_EXIT(
      {
        std::atexit(ReleaseFontsHeldElsewhere);
        // A sorted list, as Pango keeps: fontconfig's cached patterns themselves.
        FcPattern* any = FcPatternCreate();
        FcConfigSubstitute(nullptr, any, FcMatchPattern);
        FcDefaultSubstitute(any);
        FcResult result = FcResultNoMatch;
        fontsHeldElsewhere = FcFontSort(nullptr, any, FcFalse, nullptr, &result);
        FcPatternDestroy(any);
        bool opened = Open(kGothic, 16) != nullptr;
        std::exit(opened && fontsHeldElsewhere && fontsHeldElsewhere->nfont > 0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(FontEngine, FontsComeBackWhenTheConfigurationIsRestored) {
  { NoFontsInstalled noFonts; }
  // The guard above has already ended with its block, so this open depends on null having brought
  // the engine's own configuration back.
  EXPECT_NE(Open(kGothic, 16), nullptr);
}

}  // namespace
