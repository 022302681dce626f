/*
 * Hands out GDI handles that are plain pointers to GdiObject: one static black brush, and fonts
 * allocated by CreateFontA. A font stays in LiveFonts from its creation until DeleteObject, and
 * FindGdiObject compares addresses only, so a handle is not read through before it is found there.
 */
#include <unordered_set>

#include "platform/gdi_font.h"
#include "platform/testing/fault.h"
#include "platform/win32/gdi_object.h"

namespace {

GdiObject blackBrush{GdiKind::Brush, true, 0xFF000000u, {}};

// Fonts made and not yet deleted: a handle outside this set (deleted twice,
// never made) is refused instead of freed again.
std::unordered_set<const GdiObject*>& LiveFonts() {
  static std::unordered_set<const GdiObject*> live;
  return live;
}

}  // namespace

// Fault name: "CreateFontA".
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outputPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const char* faceName) {
  if (fault::ShouldFail("CreateFontA")) return nullptr;
  auto* font = new GdiObject{GdiKind::Font,
                             false,
                             0,
                             {height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                              outputPrecision, clipPrecision, quality, pitchAndFamily, faceName ? faceName : ""}};
  // From here the set decides whether the handle is valid; DeleteObject frees the font.
  LiveFonts().insert(font);
  return font;
}

HGDIOBJ GetStockObject(int object) { return object == BLACK_BRUSH ? &blackBrush : nullptr; }

const GdiObject* FindGdiObject(HGDIOBJ object) {
  // The stock brush is not in the font set, so it needs its own test.
  if (object == &blackBrush) return object;
  return LiveFonts().count(object) ? object : nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
  const GdiObject* live = FindGdiObject(object);
  if (!live) return FALSE;
  // The brush is static storage and must not reach `delete`; the call still reports success.
  if (live->stock) return TRUE;
  LiveFonts().erase(live);
  delete live;
  return TRUE;
}
