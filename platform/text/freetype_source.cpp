// The desktop's glyph source: fontconfig resolves a font description to an
// installed font file and FreeType renders its glyphs.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "platform/text/font_engine.h"
#include "platform/text/glyph_source.h"

namespace fontengine {

struct GlyphSource {
  FT_Face ftFace = nullptr;
  bool emboldened = false;
};

namespace {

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

// The configurations fonts are matched in (see UseConfiguration). The own
// ones are destroyed at exit, so that leak checkers do not report their blocks.
FcConfig* systemConfiguration = nullptr;
FcConfig* foldersConfiguration = nullptr;
FcConfig* chosenConfiguration = nullptr;

void DestroyOwnConfigurations() {
  for (FcConfig** config : {&systemConfiguration, &foldersConfiguration}) {
    if (*config) FcConfigDestroy(*config);
    *config = nullptr;
  }
}

void DestroyAtExitOnce() {
  static bool registered = false;
  if (!registered) std::atexit(DestroyOwnConfigurations);
  registered = true;
}

// The whole system configuration, with all its rules.
FcConfig* SystemConfiguration() {
  if (!systemConfiguration) {
    systemConfiguration = FcInitLoadConfigAndFonts();
    if (systemConfiguration) DestroyAtExitOnce();
  }
  return systemConfiguration;
}

// The font folders and caches of the system configuration without its rules:
// parsing the dozens of rule files is most of a start's cost, and a family
// the description names is matched the same without them.
const char kFoldersOnly[] = R"(<?xml version="1.0"?>
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
  <dir prefix="xdg">fonts</dir>
  <dir>~/.fonts</dir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <cachedir>~/.fontconfig</cachedir>
</fontconfig>
)";

FcConfig* FoldersConfiguration() {
  if (!foldersConfiguration) {
    FcConfig* config = FcConfigCreate();
    if (!config) return nullptr;
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kFoldersOnly), FcFalse) ||
        !FcConfigBuildFonts(config)) {
      FcConfigDestroy(config);
      return nullptr;
    }
    foldersConfiguration = config;
    DestroyAtExitOnce();
  }
  return foldersConfiguration;
}

// fontconfig's own variables choose another configuration: it is used whole.
// (A FONTCONFIG_SYSROOT applies to both.)
bool EnvironmentChoosesConfiguration() { return std::getenv("FONTCONFIG_FILE") || std::getenv("FONTCONFIG_PATH"); }

// A matched font file, as fontconfig reports it.
struct Match {
  std::string file;
  int index = 0;
  std::string family;
  std::vector<std::string> families;  // every family name of the file, folded
  bool coversJapanese = false;
};

// Matches a pattern of `families` (in order of preference) with the
// description's weight, size and language; false when nothing is installed.
bool MatchFont(FcConfig* config, const std::vector<std::string>& families, const FontDescription& description,
               Match& match) {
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
    match.family =
        FcPatternGetString(found, FC_FAMILY, 0, &family) == FcResultMatch ? reinterpret_cast<const char*>(family) : "";
    for (int i = 0; FcPatternGetString(found, FC_FAMILY, i, &family) == FcResultMatch; ++i)
      match.families.push_back(FoldedName(reinterpret_cast<const char*>(family)));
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

bool ResolveIn(FcConfig* config, const FontDescription& description, Match& match) {
  if (!MatchFont(config, PreferredFamilies(description), description, match)) return false;
  // A named family without Japanese (a generic Latin face, say) loses to the
  // best Japanese face when the character set asks for Japanese.
  Match japanese;
  if (description.japanese && !match.coversJapanese && MatchFont(config, {}, description, japanese) &&
      japanese.coversJapanese)
    match = japanese;
  return true;
}

bool IsGenericFamily(const std::string& folded) { return folded == "monospace" || folded == "sans-serif"; }

// A match the system's rules cannot change: a file of a named family (the
// rules only add families behind the named ones, or generic ones), with
// Japanese where the description asks for it.
bool NamedFamilyMatched(const FontDescription& description, const Match& match) {
  if (description.japanese && !match.coversJapanese) return false;
  for (const std::string& family : PreferredFamilies(description)) {
    std::string folded = FoldedName(family);
    if (!IsGenericFamily(folded) &&
        std::find(match.families.begin(), match.families.end(), folded) != match.families.end())
      return true;
  }
  return false;
}

// The folders alone first; the whole system configuration only when they
// give no font of a named family (then the rules' generic families decide).
bool Resolve(const FontDescription& description, Match& match) {
  if (chosenConfiguration) return ResolveIn(chosenConfiguration, description, match);
  if (!EnvironmentChoosesConfiguration() &&
      MatchFont(FoldersConfiguration(), PreferredFamilies(description), description, match) &&
      NamedFamilyMatched(description, match))
    return true;
  match = Match{};
  return ResolveIn(SystemConfiguration(), description, match);
}

// Sizes the face so that its cell (the Windows ascent plus descent, which GDI
// fits to a positive font height) is `height` pixels, or its em is when
// `heightIsEm`; sets the cell height and the ascent.
bool SizeFace(FT_Face ftFace, FaceMetrics& face, int height, bool heightIsEm) {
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
Glyph Rasterise(const GlyphSource& face, char32_t codePoint) {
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

}  // namespace

GlyphSource* OpenGlyphSource(const FontDescription& description, FaceMetrics* metrics) {
  Match match;
  if (!Resolve(description, match)) return nullptr;
  if (!AcquireLibrary()) return nullptr;
  auto* source = new GlyphSource;
  if (FT_New_Face(library, match.file.c_str(), match.index, &source->ftFace) != 0) {
    source->ftFace = nullptr;
    CloseGlyphSource(source);
    return nullptr;
  }
  metrics->family = match.family;
  metrics->emboldened = description.weight >= 600 && !NativelyBold(source->ftFace);
  source->emboldened = metrics->emboldened;
  if (!SizeFace(source->ftFace, *metrics, std::max(description.cellHeight, 1), description.heightIsEm)) {
    CloseGlyphSource(source);
    return nullptr;
  }
  return source;
}

void CloseGlyphSource(GlyphSource* source) {
  if (!source) return;
  if (source->ftFace) FT_Done_Face(source->ftFace);
  delete source;
  ReleaseLibrary();
}

Glyph RenderGlyph(GlyphSource* source, char32_t codePoint) { return Rasterise(*source, codePoint); }

uint64_t RasterisedGlyphCount() { return rasterisedGlyphs; }

void UseConfiguration(FcConfig* config) { chosenConfiguration = config; }

}  // namespace fontengine
