// The page's baked text data: what the bake writes reads back whole, data
// that is cut short or malformed is refused, and the Shift-JIS table
// decodes as the desktop's iconv decoding does (the bake itself checks its
// table against iconv for every byte pair).
#include "platform/text/baked_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds the smallest bake that still reaches every path the tests take: one lead byte with one
// valid trail, one face, one glyph with a mask and one without. Each call returns a fresh copy, so
// a test can spoil its own without touching another's.
baked::Text SmallBake() {
  baked::Text text;
  // Bytes below 0x80 decode to themselves and the upper half to nothing; 0x83 is then overwritten
  // as the only lead byte.
  for (int byte = 0; byte < 256; ++byte) text.shiftJis.single[byte] = byte < 0x80 ? byte : baked::kNotACharacter;
  text.shiftJis.single[0x83] = baked::kLeadByte;
  auto& trails = text.shiftJis.pairs[0x83];
  trails.fill(baked::kNotACharacter);
  // The trail 0x5D is also ASCII ']', so a decoder that did not consume it with its lead would
  // show a stray bracket.
  trails[0x5D] = U'ゾ';
  baked::Face face;
  face.description.faceName = "IPAGothic";
  face.description.cellHeight = 12;
  face.description.weight = 700;
  face.description.japanese = true;
  face.metrics = fontengine::FaceMetrics{"IPAGothic", 12, 10, true};
  // The mask holds one byte per pixel, so width 3 by height 2 needs exactly these six bytes.
  face.glyphs[U'A'] = fontengine::Glyph{1, 9, 3, 2, 7, {0, 128, 255, 1, 2, 3}};
  face.glyphs[U' '] = fontengine::Glyph{0, 0, 0, 0, 6, {}};
  text.faces.push_back(face);
  return text;
}

TEST(BakedText, ReadsBackWhatWasWritten) {
  baked::Text written = SmallBake();
  std::vector<uint8_t> bytes = baked::Serialize(written);
  baked::Text read;
  ASSERT_TRUE(baked::Parse(bytes.data(), bytes.size(), &read));
  EXPECT_EQ(read.shiftJis.single, written.shiftJis.single);
  EXPECT_EQ(read.shiftJis.pairs, written.shiftJis.pairs);
  ASSERT_EQ(read.faces.size(), 1u);
  const baked::Face* face = baked::FindFace(read.faces, written.faces[0].description);
  // Stops the test here, before a null face is dereferenced below.
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->metrics.family, "IPAGothic");
  EXPECT_EQ(face->metrics.ascent, 10);
  EXPECT_TRUE(face->metrics.emboldened);
  const fontengine::Glyph& glyph = face->glyphs.at(U'A');
  EXPECT_EQ(glyph.coverage, (std::vector<uint8_t>{0, 128, 255, 1, 2, 3}));
  EXPECT_EQ(glyph.advance, 7);
}

TEST(BakedText, FindsOnlyTheFaceOfTheSameDescription) {
  baked::Text text = SmallBake();
  fontengine::FontDescription other = text.faces[0].description;
  other.weight = 0;
  EXPECT_EQ(baked::FindFace(text.faces, other), nullptr);
  // Copies the description again so that only the height differs; otherwise the changed weight
  // alone could make the lookup fail.
  other = text.faces[0].description;
  other.cellHeight = 16;
  EXPECT_EQ(baked::FindFace(text.faces, other), nullptr);
}

TEST(BakedText, RefusesEveryShortenedOrLengthenedBake) {
  std::vector<uint8_t> bytes = baked::Serialize(SmallBake());
  baked::Text read;
  for (size_t size = 0; size < bytes.size(); ++size) {
    EXPECT_FALSE(baked::Parse(bytes.data(), size, &read)) << "cut to " << size << " bytes";
  }
  // One byte past a complete bake is refused too, so the data must end exactly where the last
  // glyph does.
  bytes.push_back(0);
  EXPECT_FALSE(baked::Parse(bytes.data(), bytes.size(), &read));
}

TEST(BakedText, RefusesAMaskLargerThanTheData) {
  std::vector<uint8_t> bytes = baked::Serialize(SmallBake());
  // The first glyph (the space, six fields before the last glyph's six and
  // its 6-byte mask) is given a mask of 65535 x 255 pixels.
  size_t spaceWidth = bytes.size() - (6 * 4 + 6) - 5 * 4 + 2 * 4;
  // Numbers are stored low byte first: FF FF makes the width 65535, and FF four bytes on makes the
  // height 255. That claims 16,711,425 mask bytes, far more than remain.
  bytes[spaceWidth] = 0xFF;
  bytes[spaceWidth + 1] = 0xFF;
  bytes[spaceWidth + 4] = 0xFF;
  baked::Text read;
  EXPECT_FALSE(baked::Parse(bytes.data(), bytes.size(), &read));
}

// Numbers no face has, which the font engine's sums over a text would
// overflow with, are refused: each case spoils one field of the small bake.
TEST(BakedText, RefusesMetricsAndGlyphsBeyondAnyFace) {
  struct Case {
    const char* name;
    void (*spoil)(baked::Face&);
  };
  // Most cases break a range, such as an ascent of 13 in a cell of 12. The wide empty mask is
  // subtler: 0x7FFFFFFF by 0 pixels needs no bytes, so comparing the mask with the remaining data
  // would pass it, and the width needs a limit of its own.
  const Case cases[] = {
      {"cell height 0", [](baked::Face& f) { f.metrics.cellHeight = 0; }},
      {"negative cell height", [](baked::Face& f) { f.metrics.cellHeight = -12; }},
      {"huge cell height", [](baked::Face& f) { f.metrics.cellHeight = 0x7FFFFFFF; }},
      {"negative ascent", [](baked::Face& f) { f.metrics.ascent = -1; }},
      {"ascent below the cell", [](baked::Face& f) { f.metrics.ascent = 13; }},
      {"huge advance", [](baked::Face& f) { f.glyphs[U'A'].advance = 0x7FFFFFFF; }},
      {"negative advance", [](baked::Face& f) { f.glyphs[U'A'].advance = -7; }},
      {"huge left", [](baked::Face& f) { f.glyphs[U'A'].left = -0x7FFFFFFF; }},
      {"huge top", [](baked::Face& f) { f.glyphs[U'A'].top = 0x7FFFFFFF; }},
      {"wide empty mask", [](baked::Face& f) { f.glyphs[U' '] = fontengine::Glyph{0, 0, 0x7FFFFFFF, 0, 6, {}}; }},
  };
  for (const Case& c : cases) {
    baked::Text text = SmallBake();
    c.spoil(text.faces[0]);
    std::vector<uint8_t> bytes = baked::Serialize(text);
    baked::Text read;
    EXPECT_FALSE(baked::Parse(bytes.data(), bytes.size(), &read)) << c.name;
  }
  // The limits are inclusive: an ascent equal to the cell height and an advance of 0 are still
  // accepted.
  baked::Text edges = SmallBake();
  edges.faces[0].metrics = fontengine::FaceMetrics{"IPAGothic", 1, 1, false};
  edges.faces[0].glyphs[U'A'].advance = 0;
  std::vector<uint8_t> bytes = baked::Serialize(edges);
  baked::Text read;
  EXPECT_TRUE(baked::Parse(bytes.data(), bytes.size(), &read)) << "a one-pixel cell with its baseline at the bottom";
}

TEST(BakedText, ACharacterNotBakedIsAnEmptyGlyph) {
  baked::Text text = SmallBake();
  EXPECT_EQ(baked::GlyphOf(text.faces[0], U'A').width, 3);
  fontengine::Glyph missing = baked::GlyphOf(text.faces[0], U'表');
  EXPECT_EQ(missing.width, 0);
  EXPECT_EQ(missing.height, 0);
  EXPECT_EQ(missing.advance, 0);
  EXPECT_TRUE(missing.coverage.empty());
}

struct DecodeCase {
  const char* bytes;
  std::u32string codePoints;
};

class BakedShiftJis : public testing::TestWithParam<DecodeCase> {};

TEST_P(BakedShiftJis, DecodesAsIconvDoes) {
  std::u32string decoded;
  baked::Decode(SmallBake().shiftJis, GetParam().bytes, decoded);
  EXPECT_EQ(decoded, GetParam().codePoints);
}

// In the fourth case 0x83 is followed by 'A', which is no trail in the small table: the lead alone
// becomes U+FFFD and 'A' is decoded again by itself. Its literal is split because "\x83A" would
// read as one longer hex escape.
INSTANTIATE_TEST_SUITE_P(Cases, BakedShiftJis,
                         testing::Values(DecodeCase{"AB", U"AB"}, DecodeCase{"\x83\x5d!", U"ゾ!"},
                                         DecodeCase{"A\x83", U"A\uFFFD"},  // a lead byte at the end
                                         DecodeCase{"\x83"
                                                    "A",
                                                    U"\uFFFD"
                                                    "A"},                            // a lead without its trail
                                         DecodeCase{"\xFF\x83\x5d", U"\uFFFDゾ"}));  // no character

// Encoding marks a character outside the table with '?', whereas decoding marks bad bytes with
// U+FFFD.
TEST(BakedText, EncodesWhatItDecodesAndMarksTheRest) {
  EXPECT_EQ(baked::Encode(SmallBake().shiftJis, U"Aゾ"), "A\x83\x5d");
  EXPECT_EQ(baked::Encode(SmallBake().shiftJis, U"表"), "?");
}

TEST(BakedText, WritesUtf8) {
  EXPECT_EQ(baked::Utf8Of(U"Aゾ\U0001F600"), "A\xE3\x82\xBE\xF0\x9F\x98\x80");
  // A lone surrogate has no UTF-8 form, so it is written as U+FFFD, the bytes EF BF BD.
  EXPECT_EQ(baked::Utf8Of(std::u32string(1, char32_t{0xD800})), "\xEF\xBF\xBD");
}

}  // namespace
