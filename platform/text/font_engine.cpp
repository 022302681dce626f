#include "platform/text/font_engine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace fontengine {

namespace {

// One rendered glyph: its coverage mask and where it sits on the pen.
struct Glyph {
  int left;     // mask's left edge from the pen position
  int top;      // mask's top row above the baseline
  int width;
  int height;
  int advance;  // whole pixels to the next pen position
  std::vector<uint8_t> coverage;  // width * height, rows top to bottom
};

// Families that stand in for the Windows Japanese gothic faces, best first,
// ending in the generic family of the right pitch.
const char* const kFixedGothic[] = {"IPAGothic", "Noto Sans Mono CJK JP", "VL Gothic", "TakaoGothic", "monospace"};
const char* const kProportionalGothic[] = {"IPAPGothic", "Noto Sans CJK JP", "VL PGothic", "TakaoPGothic",
                                           "sans-serif"};

struct Alias {
  const char* faceName;
  const char* const* families;
  size_t count;
};

const Alias kAliases[] = {
    {"ＭＳ ゴシック", kFixedGothic, std::size(kFixedGothic)},
    {"MS Gothic", kFixedGothic, std::size(kFixedGothic)},
    {"ＭＳ Ｐゴシック", kProportionalGothic, std::size(kProportionalGothic)},
    {"MS PGothic", kProportionalGothic, std::size(kProportionalGothic)},
};

// Family names compare as fontconfig compares them: ASCII case and blanks
// do not count.
std::string FoldedName(std::string_view name) {
  std::string folded;
  for (char c : name) {
    if (c == ' ') continue;
    folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return folded;
}

const Alias* FindAlias(const std::string& faceName) {
  std::string folded = FoldedName(faceName);
  for (const Alias& alias : kAliases) {
    if (FoldedName(alias.faceName) == folded) return &alias;
  }
  return nullptr;
}

// The FreeType library, shared by all open faces and closed with the last.
FT_Library library = nullptr;
int openFaceCount = 0;
uint64_t rasterisedGlyphs = 0;

bool AcquireLibrary() {
  if (!library && FT_Init_FreeType(&library) != 0) {
    library = nullptr;
    return false;
  }
  ++openFaceCount;
  return true;
}

void ReleaseLibrary() {
  if (--openFaceCount == 0) {
    FT_Done_FreeType(library);
    library = nullptr;
  }
}

// The configuration fonts are matched in (see UseConfiguration). The own
// one is destroyed at exit, so that leak checkers do not report its blocks.
FcConfig* ownConfiguration = nullptr;
FcConfig* chosenConfiguration = nullptr;

void DestroyOwnConfiguration() {
  FcConfigDestroy(ownConfiguration);
  ownConfiguration = nullptr;
}

FcConfig* Configuration() {
  if (chosenConfiguration) return chosenConfiguration;
  if (!ownConfiguration) {
    ownConfiguration = FcInitLoadConfigAndFonts();
    if (ownConfiguration) std::atexit(DestroyOwnConfiguration);
  }
  return ownConfiguration;
}

// A matched font file, as fontconfig reports it.
struct Match {
  std::string file;
  int index = 0;
  std::string family;
  bool coversJapanese = false;
};

// Matches a pattern of `families` (in order of preference) with the
// description's weight, size and language; false when nothing is installed.
bool MatchFont(const std::vector<std::string>& families, const FontDescription& description, Match& match) {
  FcConfig* config = Configuration();
  if (!config) return false;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  for (const std::string& family : families)
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  if (description.japanese) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  int weight = description.weight == 0 ? 400 : std::clamp(description.weight, 1, 1000);
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, std::max(description.cellHeight, 1));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!found) return false;
  FcChar8* file = nullptr;
  bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file && file[0];
  if (ok) {
    match.file = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(found, FC_INDEX, 0, &match.index) != FcResultMatch) match.index = 0;
    FcChar8* family = nullptr;
    match.family = FcPatternGetString(found, FC_FAMILY, 0, &family) == FcResultMatch
                       ? reinterpret_cast<const char*>(family)
                       : "";
    FcLangSet* languages = nullptr;
    match.coversJapanese = FcPatternGetLangSet(found, FC_LANG, 0, &languages) == FcResultMatch &&
                           FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang;
  }
  FcPatternDestroy(found);
  return ok;
}

// The face name first (a real face of that name wins), then its stand-ins.
std::vector<std::string> PreferredFamilies(const FontDescription& description) {
  std::vector<std::string> families;
  if (!description.faceName.empty()) families.push_back(description.faceName);
  if (const Alias* alias = FindAlias(description.faceName))
    families.insert(families.end(), alias->families, alias->families + alias->count);
  return families;
}

// fontconfig reports the weight it was asked for when it would embolden, so
// the face itself says whether it is bold.
bool NativelyBold(FT_Face face) {
  if (face->style_flags & FT_STYLE_FLAG_BOLD) return true;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  return os2 && os2->usWeightClass >= 600;
}

bool Resolve(const FontDescription& description, Match& match) {
  if (!MatchFont(PreferredFamilies(description), description, match)) return false;
  // A named family without Japanese (a generic Latin face, say) loses to the
  // best Japanese face when the character set asks for Japanese.
  Match japanese;
  if (description.japanese && !match.coversJapanese && MatchFont({}, description, japanese) &&
      japanese.coversJapanese)
    match = japanese;
  return true;
}

}  // namespace

// A glyph where a text puts it: its mask's top-left from the text's origin
// (the first line's cell top-left).
struct PlacedGlyph {
  const Glyph* glyph;
  int64_t left;
  int64_t top;
};

struct Box {
  int64_t left, top, right, bottom;  // right and bottom exclusive
};

// A text as the face lays it out, kept for the next time it is drawn (the
// game draws the same lines frame after frame).
struct TextLayout {
  bool used = false;
  std::u32string text;
  std::vector<PlacedGlyph> glyphs;
  int lines = 1;
  Box ink{0, 0, 0, 0};  // around every glyph's mask, from the origin
  // All glyphs in one mask over the ink box: only when no two of them cover
  // one pixel, which one mask cannot hold (blended one after the other, the
  // second blends over the first).
  bool oneMask = false;
  std::vector<uint8_t> mask;
};

// Texts laid out and kept per face, by their hash: a text laid out takes
// the place of the one there before, in its storage, so that once the
// first frames have run a new text allocates nothing.
constexpr size_t kKeptLayouts = 32;

struct Face {
  FT_Face ftFace = nullptr;
  std::string family;
  int cellHeight = 0;
  int ascent = 0;
  bool emboldened = false;
  std::unordered_map<char32_t, Glyph> glyphs;
  std::array<TextLayout, kKeptLayouts> layouts;
};

namespace {

// Sizes the face so that its cell (the Windows ascent plus descent, which GDI
// fits to a positive font height) is `height` pixels, or its em is when
// `heightIsEm`; sets the cell height and the ascent.
bool SizeFace(Face& face, int height, bool heightIsEm) {
  FT_Face ftFace = face.ftFace;
  long ascentUnits = ftFace->ascender;
  long descentUnits = -ftFace->descender;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ftFace, FT_SFNT_OS2));
      os2 && os2->usWinAscent + os2->usWinDescent > 0) {
    ascentUnits = os2->usWinAscent;
    descentUnits = os2->usWinDescent;
  }
  long cellUnits = ascentUnits + descentUnits;
  if (!FT_IS_SCALABLE(ftFace) || cellUnits <= 0) {
    if (FT_Set_Pixel_Sizes(ftFace, 0, height) != 0) return false;
    face.cellHeight = height;
    face.ascent = static_cast<int>((ftFace->size->metrics.ascender + 32) >> 6);
  } else {
    long emUnits = ftFace->units_per_EM;
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
    if (heightIsEm) {
      request.height = static_cast<long>(height) * 64;
      face.cellHeight = static_cast<int>((height * cellUnits + emUnits / 2) / emUnits);
    } else {
      // GDI scales outlines to whole pixels per em.
      request.height = std::max((static_cast<long>(height) * emUnits + cellUnits / 2) / cellUnits, 1L) * 64;
      face.cellHeight = height;
    }
    if (FT_Request_Size(ftFace, &request) != 0) return false;
    face.ascent = static_cast<int>((ascentUnits * face.cellHeight + cellUnits / 2) / cellUnits);
  }
  face.cellHeight = std::max(face.cellHeight, 1);
  face.ascent = std::clamp(face.ascent, 0, face.cellHeight);
  return true;
}

// Renders one glyph: antialiased coverage from the outline, widened by one
// pixel to the right for synthesised bold as GDI does.
Glyph Rasterise(Face& face, char32_t codePoint) {
  Glyph glyph{0, 0, 0, 0, 0, {}};
  FT_Face ftFace = face.ftFace;
  FT_UInt index = FT_Get_Char_Index(ftFace, codePoint);
  if (FT_Load_Glyph(ftFace, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return glyph;
  FT_GlyphSlot slot = ftFace->glyph;
  glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE && face.emboldened) {
    FT_Outline_EmboldenXY(&slot->outline, 64, 0);
    FT_Outline_Translate(&slot->outline, 32, 0);
    ++glyph.advance;
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return glyph;
  ++rasterisedGlyphs;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return glyph;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.height = static_cast<int>(bitmap.rows);
  glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.height);
  for (int row = 0; row < glyph.height; ++row) {
    const uint8_t* source = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
    std::copy(source, source + glyph.width, glyph.coverage.begin() + static_cast<ptrdiff_t>(row) * glyph.width);
  }
  return glyph;
}

const Glyph& CachedGlyph(Face& face, char32_t codePoint) {
  auto found = face.glyphs.find(codePoint);
  if (found == face.glyphs.end()) found = face.glyphs.emplace(codePoint, Rasterise(face, codePoint)).first;
  return found->second;
}

}  // namespace

Face* OpenFace(const FontDescription& description) {
  Match match;
  if (!Resolve(description, match)) return nullptr;
  if (!AcquireLibrary()) return nullptr;
  auto* face = new Face;
  if (FT_New_Face(library, match.file.c_str(), match.index, &face->ftFace) != 0) {
    face->ftFace = nullptr;
    CloseFace(face);
    return nullptr;
  }
  face->family = match.family;
  face->emboldened = description.weight >= 600 && !NativelyBold(face->ftFace);
  if (!SizeFace(*face, std::max(description.cellHeight, 1), description.heightIsEm)) {
    CloseFace(face);
    return nullptr;
  }
  return face;
}

void CloseFace(Face* face) {
  if (!face) return;
  if (face->ftFace) FT_Done_Face(face->ftFace);
  delete face;
  ReleaseLibrary();
}

int CellHeight(const Face* face) { return face ? face->cellHeight : 0; }
std::string FamilyName(const Face* face) { return face ? face->family : std::string(); }
bool SynthesisedBold(const Face* face) { return face && face->emboldened; }

TextExtent MeasureText(Face* face, std::u32string_view text) {
  if (!face) return {0, 0};
  int lines = 1;
  int width = 0;
  int lineWidth = 0;
  for (char32_t codePoint : text) {
    if (codePoint == U'\n') {
      ++lines;
      lineWidth = 0;
      continue;
    }
    lineWidth += CachedGlyph(*face, codePoint).advance;
    width = std::max(width, lineWidth);
  }
  return {width, lines * face->cellHeight};
}

namespace {

// Larger ink boxes are drawn glyph by glyph rather than through a mask.
constexpr int64_t kMaxMaskArea = int64_t{1} << 20;

// Bit 7 of each byte of the result is set where that byte of `bytes` is not 0.
inline uint64_t NonZeroBytes(uint64_t bytes) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  return (((bytes & kLow7) + kLow7) | bytes) & ~kLow7;
}

// Adds a glyph row's coverage to a mask row; true when a pixel already had some.
bool AddCoverage(uint8_t* row, const uint8_t* source, int64_t count) {
  uint64_t shared = 0;
  int64_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t old, add;
    std::memcpy(&old, row + i, sizeof old);
    std::memcpy(&add, source + i, sizeof add);
    shared |= NonZeroBytes(old) & NonZeroBytes(add);
    old |= add;
    std::memcpy(row + i, &old, sizeof old);
  }
  for (; i < count; ++i) {
    shared |= row[i] != 0 && source[i] != 0;
    row[i] |= source[i];
  }
  return shared != 0;
}

// The layout's glyphs in one mask over its ink box; false when two share a pixel.
bool ComposeMask(TextLayout& layout) {
  const Box& box = layout.ink;
  const int64_t pitch = box.right - box.left;
  layout.mask.assign(static_cast<size_t>(pitch * (box.bottom - box.top)), 0);
  for (const PlacedGlyph& at : layout.glyphs) {
    const Glyph& glyph = *at.glyph;
    for (int row = 0; row < glyph.height; ++row) {
      uint8_t* out = layout.mask.data() + (at.top + row - box.top) * pitch + (at.left - box.left);
      if (AddCoverage(out, glyph.coverage.data() + static_cast<ptrdiff_t>(row) * glyph.width, glyph.width)) {
        return false;
      }
    }
  }
  return true;
}

// Lays `text` out into `layout`, over what it held.
void LayOut(Face& face, std::u32string_view text, TextLayout& layout) {
  layout.text.assign(text);
  layout.glyphs.clear();
  layout.lines = 1;
  int64_t penX = 0;
  int64_t baseline = face.ascent;
  Box& ink = layout.ink;
  ink = Box{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
  for (char32_t codePoint : text) {
    if (codePoint == U'\n') {
      ++layout.lines;
      penX = 0;
      baseline += face.cellHeight;
      continue;
    }
    const Glyph& glyph = CachedGlyph(face, codePoint);
    if (glyph.width > 0 && glyph.height > 0) {
      PlacedGlyph at{&glyph, penX + glyph.left, baseline - glyph.top};
      layout.glyphs.push_back(at);
      ink = Box{std::min(ink.left, at.left), std::min(ink.top, at.top), std::max(ink.right, at.left + glyph.width),
                std::max(ink.bottom, at.top + glyph.height)};
    }
    penX += glyph.advance;
  }
  if (layout.glyphs.empty()) ink = Box{0, 0, 0, 0};
  int64_t area = (ink.right - ink.left) * (ink.bottom - ink.top);
  layout.oneMask = !layout.glyphs.empty() && area <= kMaxMaskArea && ComposeMask(layout);
  if (!layout.oneMask) layout.mask.clear();
  layout.used = true;
}

const TextLayout& CachedLayout(Face& face, std::u32string_view text) {
  TextLayout& layout = face.layouts[std::hash<std::u32string_view>{}(text) % kKeptLayouts];
  if (!layout.used || layout.text != text) LayOut(face, text, layout);
  return layout;
}

// Blends the part of a mask (`width` x `height`, its top-left at `left`,
// `top`) that lies on the surface.
void BlendClipped(const Surface& target, int64_t left, int64_t top, const uint8_t* mask, int width, int height,
                  uint32_t colour) {
  int64_t clipLeft = std::max<int64_t>(left, 0), clipTop = std::max<int64_t>(top, 0);
  int64_t clipRight = std::min<int64_t>(left + width, target.width);
  int64_t clipBottom = std::min<int64_t>(top + height, target.height);
  if (clipLeft >= clipRight || clipTop >= clipBottom) return;
  const uint8_t* first = mask + (clipTop - top) * width + (clipLeft - left);
  BlendCoverageMask(target, static_cast<int>(clipLeft), static_cast<int>(clipTop), first, width,
                    static_cast<int>(clipRight - clipLeft), static_cast<int>(clipBottom - clipTop), colour);
}

}  // namespace

// A text's glyphs are laid out once and, where no two of them cover one
// pixel, blended as one mask: the same pixels as blending them one by one
// (each pixel takes at most one glyph's coverage, and coverage 0 leaves a
// pixel as it is), in runs as long as the text.
int DrawText(Face* face, const Surface& target, int x, int y, std::u32string_view text, uint32_t colour) {
  if (!face) return 0;
  const TextLayout& layout = CachedLayout(*face, text);
  int height = layout.lines * face->cellHeight;
  if (!target.pixels) return height;
  if (layout.oneMask) {
    const Box& ink = layout.ink;
    BlendClipped(target, x + ink.left, y + ink.top, layout.mask.data(), static_cast<int>(ink.right - ink.left),
                 static_cast<int>(ink.bottom - ink.top), colour);
    return height;
  }
  for (const PlacedGlyph& at : layout.glyphs) {
    BlendClipped(target, x + at.left, y + at.top, at.glyph->coverage.data(), at.glyph->width, at.glyph->height,
                 colour);
  }
  return height;
}

uint64_t RasterisedGlyphCount() { return rasterisedGlyphs; }

void UseConfiguration(FcConfig* config) { chosenConfiguration = config; }

}  // namespace fontengine
