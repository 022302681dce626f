// libFuzzer target: the page's text data (res/text.bin) as baked::Parse
// reads it, and every face of what it accepts opened, measured and drawn by
// the font engine as the page's dialog and game draw their text, with the
// glyphs the bake gives. Every input must be refused, or give faces whose
// texts lay out and draw without an overflow or a memory error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/baked_text.h"
#include "platform/text/font_engine.h"
#include "platform/text/glyph_source.h"

namespace {

const baked::Text* parsed = nullptr;

}  // namespace

// The page's glyph source (platform/text/page/baked_source.cpp), over the bake parsed.
namespace fontengine {

struct GlyphSource {
  const baked::Face* face;
};

GlyphSource* OpenGlyphSource(const FontDescription& description, FaceMetrics* metrics) {
  const baked::Face* face = baked::FindFace(parsed->faces, description);
  if (!face) return nullptr;
  *metrics = face->metrics;
  return new GlyphSource{face};
}

void CloseGlyphSource(GlyphSource* source) { delete source; }

Glyph RenderGlyph(GlyphSource* source, char32_t codePoint) { return baked::GlyphOf(*source->face, codePoint); }

}  // namespace fontengine

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  baked::Text text;
  if (!baked::Parse(data, size, &text)) return 0;
  parsed = &text;
  // Shift-JIS through the bake's table, as the page decodes the game's strings.
  std::u32string decoded;
  baked::Decode(text.shiftJis, std::string_view(reinterpret_cast<const char*>(data), size), decoded);
  baked::Utf8Of(decoded);
  baked::Encode(text.shiftJis, decoded.substr(0, 64));

  std::vector<uint32_t> pixels(64 * 48);
  const Surface surface{pixels.data(), 64, 48, 64, false};
  for (const baked::Face& face : text.faces) {
    fontengine::Face* open = fontengine::OpenFace(face.description);
    if (!open) std::abort();
    // Every glyph of the face on one line, then again over several lines,
    // a few times over: longer than any text of the game's.
    std::u32string line;
    for (const auto& [codePoint, glyph] : face.glyphs) line += codePoint;
    std::u32string sample;
    for (int copy = 0; copy < 8; ++copy) sample += line + U'\n' + line;
    fontengine::TextExtent extent = fontengine::MeasureText(open, sample);
    if (extent.width < 0 || extent.height < 0) std::abort();
    for (int x : {0, -40, 60}) fontengine::DrawText(open, surface, x, x / 2, sample, 0xFF102030);
    fontengine::CloseFace(open);
  }
  parsed = nullptr;
  return 0;
}
