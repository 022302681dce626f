// Where a face's glyphs come from, under the font engine's layout and
// drawing: fontconfig and FreeType on the desktop (freetype_source.cpp); in
// the page, the masks the same engine rendered at build time (platform/web).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/font_engine.h"

namespace fontengine {

// One rendered glyph: its coverage mask and where it sits on the pen.
struct Glyph {
  int left;  // mask's left edge from the pen position
  int top;   // mask's top row above the baseline
  int width;
  int height;
  int advance;                    // whole pixels to the next pen position
  std::vector<uint8_t> coverage;  // width * height, rows top to bottom
};

// What a source says of the face it opened.
struct FaceMetrics {
  std::string family;       // the family chosen for the description
  int cellHeight = 0;       // whole cell, ascent plus descent, at least 1
  int ascent = 0;           // baseline from the cell's top, 0 to cellHeight
  bool emboldened = false;  // bold synthesised
};

// An open face's glyph source.
struct GlyphSource;

// Opens the source of the face a description resolves to and fills in its
// metrics; null when there is none.
GlyphSource* OpenGlyphSource(const FontDescription& description, FaceMetrics* metrics);
// Closes a source (null: nothing).
void CloseGlyphSource(GlyphSource* source);
// The glyph of a code point; a code point the source cannot give comes out
// empty (no mask, no advance).
Glyph RenderGlyph(GlyphSource* source, char32_t codePoint);

}  // namespace fontengine
