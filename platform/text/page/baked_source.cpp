// Text in the page (built into its core instead of freetype_source.cpp and
// sjis.cpp), without iconv's CP932 or FreeType: the Shift-JIS table
// and the glyph masks baked from the desktop's engines (baked_text.h), read
// from the data folder's res/text.bin at first use. Without that file only
// ASCII decodes and no face opens (the game then runs without text, as on a
// desktop without fonts). A character without a baked glyph draws as nothing.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/data_folder.h"
#include "platform/shift_jis.h"
#include "platform/text/baked_text.h"
#include "platform/text/glyph_source.h"
#include "platform/text/recent_decodes.h"

namespace {

const baked::Text& Baked() {
  static const baked::Text text = [] {
    baked::Text loaded;
    for (int byte = 0; byte < 256; ++byte) loaded.shiftJis.single[byte] = byte < 0x80 ? byte : baked::kNotACharacter;
    int file = datafolder::OpenDataFile("res/text.bin");
    if (file < 0) return loaded;
    std::string bytes;
    char buffer[65536];
    for (ssize_t count; (count = read(file, buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<size_t>(count));
    close(file);
    baked::Text parsed;
    if (baked::Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &parsed)) loaded = std::move(parsed);
    return loaded;
  }();
  return text;
}

}  // namespace

std::string ShiftJisToUtf8(std::string_view shiftJis) { return baked::Utf8Of(ShiftJisToCodePoints(shiftJis)); }

void ShiftJisToCodePoints(std::string_view shiftJis, std::u32string& codePoints) {
  static RecentDecodes recent;
  codePoints.assign(recent.Of(shiftJis, [](std::string_view input, std::u32string& output) {
    baked::Decode(Baked().shiftJis, input, output);
  }));
}

std::u32string ShiftJisToCodePoints(std::string_view shiftJis) {
  std::u32string codePoints;
  ShiftJisToCodePoints(shiftJis, codePoints);
  return codePoints;
}

std::string Utf8ToShiftJis(std::string_view utf8) {
  std::u32string codePoints;
  for (size_t i = 0; i < utf8.size();) {
    auto byte = static_cast<unsigned char>(utf8[i]);
    int length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    char32_t codePoint = length == 1 ? byte : byte & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < utf8.size(); ++k) codePoint = codePoint << 6 | (utf8[i + k] & 0x3F);
    codePoints.push_back(length == 1 && byte >= 0x80 ? U'\uFFFD' : codePoint);
    i += static_cast<size_t>(length);
  }
  return baked::Encode(Baked().shiftJis, codePoints);
}

namespace fontengine {

struct GlyphSource {
  const baked::Face* face;
};

GlyphSource* OpenGlyphSource(const FontDescription& description, FaceMetrics* metrics) {
  const baked::Face* face = baked::FindFace(Baked().faces, description);
  if (!face) return nullptr;
  *metrics = face->metrics;
  return new GlyphSource{face};
}

void CloseGlyphSource(GlyphSource* source) { delete source; }

Glyph RenderGlyph(GlyphSource* source, char32_t codePoint) { return baked::GlyphOf(*source->face, codePoint); }

}  // namespace fontengine
