// The page's text data, baked at build time by tools/bake_text from the
// desktop's own engines: the Shift-JIS decoding as iconv's CP932 gives it,
// and for each face the game opens, the glyph masks FreeType renders for the
// characters of the game's strings. The page has neither iconv's CP932 nor
// FreeType; with these its text comes out as the desktop's, pixel for pixel.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/font_engine.h"
#include "platform/text/glyph_source.h"

namespace baked {

// Shift-JIS decoding by table. A byte is a character of its own, the lead
// byte of a pair, or no character; a pair's trail byte picks its character.
constexpr uint32_t kNotACharacter = 0xFFFFFFFF;
constexpr uint32_t kLeadByte = 0xFFFFFFFE;

struct ShiftJisTable {
  std::array<uint32_t, 256> single{};                  // code point, kLeadByte or kNotACharacter
  std::map<uint8_t, std::array<uint32_t, 256>> pairs;  // by lead byte: code point or kNotACharacter
};

// Decodes as the desktop's iconv decoding does (platform/text/sjis.cpp): a
// byte that starts no character, or a lead byte without a valid trail,
// gives one U+FFFD and decoding goes on at the next byte.
void Decode(const ShiftJisTable& table, std::string_view shiftJis, std::u32string& codePoints);
// Encodes code points; one without a Shift-JIS form becomes '?'.
std::string Encode(const ShiftJisTable& table, std::u32string_view codePoints);

struct Face {
  fontengine::FontDescription description;  // as the game's calls describe it
  fontengine::FaceMetrics metrics;
  std::map<char32_t, fontengine::Glyph> glyphs;
};

struct Text {
  ShiftJisTable shiftJis;
  std::vector<Face> faces;
};

std::vector<uint8_t> Serialize(const Text& text);
// False for data that is not a whole, well-formed bake: among others a cell
// height below 1, an ascent outside the cell, or glyph positions, sizes or
// advances beyond what any face has.
bool Parse(const uint8_t* data, size_t size, Text* text);

// The face of `faces` baked for a description (all of its fields equal);
// null when none was.
const Face* FindFace(const std::vector<Face>& faces, const fontengine::FontDescription& description);

// A face's baked glyph of a code point; one that was not baked is empty (no
// mask, no advance), so that it draws as nothing.
fontengine::Glyph GlyphOf(const Face& face, char32_t codePoint);

// UTF-8 of code points (U+FFFD for a value that is not one).
std::string Utf8Of(std::u32string_view codePoints);

}  // namespace baked
