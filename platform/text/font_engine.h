// The font engine under the GDI font and D3DX font stand-ins, and under the
// dialog manager's text: fontconfig resolves a font description (face name,
// cell height, weight, Japanese coverage) to an installed font file, FreeType
// renders its glyphs as 8-bit antialiased coverage masks, cached per face,
// and BlendCoverageMask lays them onto a surface in a colour. In the page the
// masks come from a file that this engine rendered at build time
// (glyph_source.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/base/surface.h"
#include "platform/raster/surface_blend.h"

// fontconfig's configuration, declared as fontconfig.h declares it (the
// page's build has no fontconfig).
typedef struct _FcConfig FcConfig;  // NOLINT(bugprone-reserved-identifier): fontconfig's own name

namespace fontengine {

struct FontDescription {
  // Family name in UTF-8 (a Shift-JIS name goes through ShiftJisToUtf8
  // first). The Windows faces "ＭＳ ゴシック" and "ＭＳ Ｐゴシック" resolve to
  // the installed Japanese gothic faces, fixed-pitch and proportional.
  std::string faceName;
  // Pixel height of the character cell, ascent plus descent (GDI's positive
  // font height). Values below 1 are taken as 1.
  int cellHeight = 12;
  // cellHeight is the em height instead (GDI's negative font height): the
  // cell then comes out taller by the face's internal leading.
  bool heightIsEm = false;
  // 0 for the default (400), else 1 to 1000; from 600 on the face is bold,
  // synthesised where the installed face has no bold.
  int weight = 0;
  // The Shift-JIS character set: prefer faces that cover Japanese.
  bool japanese = false;
};

// An open face at one size, with its glyph cache.
struct Face;

// Resolves and opens a face; null when no usable font is installed.
Face* OpenFace(const FontDescription& description);
// Closes a face (null: nothing).
void CloseFace(Face* face);

// The face's whole cell height (the description's cellHeight unless it gave
// the em height).
int CellHeight(const Face* face);
// The family name fontconfig chose, and whether bold is synthesised.
std::string FamilyName(const Face* face);
bool SynthesisedBold(const Face* face);

struct TextExtent {
  int width;   // the widest line's advance, in pixels
  int height;  // lines times the cell height
};

// Measures text of code points; '\n' starts a new line.
TextExtent MeasureText(Face* face, std::u32string_view text);

// Draws text with the first line's cell top-left at (x, y), left-aligned;
// '\n' starts a new line one cell lower at x. `colour` is 0xAARRGGBB with
// straight alpha; only the surface clips. Returns the height drawn (lines
// times the cell height); null face: draws nothing, returns 0.
int DrawText(Face* face, const Surface& target, int x, int y, std::u32string_view text, uint32_t colour);

// One blend of a text's coverage: `width` x `height` of a mask whose rows
// lie `pitch` bytes apart, its top-left on pixel (x, y), all of it on the
// surface.
struct MaskBlend {
  int x;
  int y;
  const uint8_t* mask;
  int pitch;
  int width;
  int height;
};

// The blends DrawText makes on a surface of that size, in order, handed to
// `blend` instead of drawn (the mask is the face's: it may change once
// `blend` returns); returns what DrawText returns.
int TextBlends(Face* face, int targetWidth, int targetHeight, int x, int y, std::u32string_view text,
               const std::function<void(const MaskBlend&)>& blend);

// How many glyphs have been rasterised since the program started (all faces):
// drawing text whose glyphs are cached leaves it unchanged.
uint64_t RasterisedGlyphCount();

// Fonts are matched in fontconfig configurations of the engine's own,
// loaded on first use and destroyed at exit, never in the process's default
// one: the system's font folders alone (a start need not parse the system's
// rules), and the whole system configuration where those give no font of a
// family the description names, or where FONTCONFIG_FILE or FONTCONFIG_PATH
// chooses another one. The engine never calls FcFini: other libraries of the
// process share fontconfig (libdecor's decorations on Wayland draw their
// titles with Pango), and FcFini while they hold its caches fails an
// assertion at exit. `config` (not owned) takes the own configurations' place
// until null gives them back: a test's configuration without fonts, for instance.
void UseConfiguration(FcConfig* config);

}  // namespace fontengine
