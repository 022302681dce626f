/*
 * Builds the D3DX fonts from temporary GDI fonts and draws text with them by index. CreateFonts
 * needs the device and overwrites the pointers without releasing them, so ReleaseFonts must come
 * before it is called again, as ResetGraphics does.
 */
#include "gfx/text.h"

#include "gfx/graphics.h"
#include "platform/gdi_font.h"
#include "platform/recorder.h"
#include "platform/shift_jis_literal.h"

ID3DXFont* fonts[kFontCount] = {nullptr, nullptr, nullptr};

namespace {

// A positive height asks GDI for that cell height, not character height.
HFONT CreateGothicFont(int height, int weight) {
  return CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "ＭＳ ゴシック"_sjis);
}

}  // namespace

void CreateFonts() {
  // The order fixes the index PrintText takes: 0 is 12 high, 1 is 16 and bold, 2 is 32.
  HFONT gdiFonts[kFontCount] = {CreateGothicFont(12, FW_DONTCARE), CreateGothicFont(16, FW_BOLD),
                                CreateGothicFont(32, FW_DONTCARE)};
  for (int i = 0; i < kFontCount; ++i) {
    if (gdiFonts[i]) D3DXCreateFont(device, gdiFonts[i], &fonts[i]);
  }
  for (HFONT gdiFont : gdiFonts) {
    if (gdiFont) DeleteObject(gdiFont);
  }
}

void PrintText(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t font) {
  recorder::Text(x, y, colour, font, text);
  if (font < 0 || font >= kFontCount || !fonts[font]) return;
  // The empty rectangle only gives the top-left corner, since DT_NOCLIP lets the text run past it.
  RECT rect{x, y, 0, 0};
  fonts[font]->DrawTextA(text, -1, &rect, DT_NOCLIP, colour);
}

void ReleaseFonts() {
  for (ID3DXFont*& font : fonts) {
    if (font) {
      font->Release();
      font = nullptr;
    }
  }
}
