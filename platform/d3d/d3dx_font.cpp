// The D3DX font object: a copy of a GDI font's description opened through the
// font engine, drawing Shift-JIS text into the device's back buffer (through
// frame_drawing.h, its coverage masks copied as they are laid out).
#include <cstring>
#include <string_view>

#include "platform/base/surface.h"
#include "platform/d3d/frame_drawing.h"
#include "platform/d3d/software_device.h"
#include "platform/d3dx9.h"
#include "platform/gdi_font.h"
#include "platform/shift_jis.h"
#include "platform/testing/fault.h"
#include "platform/text/font_engine.h"
#include "platform/win32/gdi_object.h"

namespace {

struct FontObject : ID3DXFont {
  IDirect3DDevice9* device;
  fontengine::Face* face;
  UINT references;
  std::u32string codePoints;  // the text being drawn, kept for its storage
};

FontObject* Self(ID3DXFont* font) { return static_cast<FontObject*>(font); }

fontengine::FontDescription Describe(const LogicalFont& font) {
  fontengine::FontDescription description;
  description.faceName = ShiftJisToUtf8(font.faceName);
  description.cellHeight = font.height < 0 ? -font.height : font.height;
  description.heightIsEm = font.height < 0;
  description.weight = font.weight;
  description.japanese = font.charSet == SHIFTJIS_CHARSET;
  return description;
}

// The part of `target` inside `rect`; empty when they do not meet.
RECT ClipTo(const Surface& target, const RECT& rect) {
  int left = rect.left < 0 ? 0 : rect.left;
  int top = rect.top < 0 ? 0 : rect.top;
  int right = rect.right > target.width ? target.width : rect.right;
  int bottom = rect.bottom > target.height ? target.height : rect.bottom;
  if (left >= right || top >= bottom) return RECT{left, top, left, top};
  return RECT{left, top, right, bottom};
}

// The text's blends onto the part of `target` inside `clip`, with the first
// line's cell top-left at (x, y) from the clip's top-left.
int DrawClipped(fontengine::Face* face, const Surface& target, const RECT& clip, int x, int y, std::u32string_view text,
                D3DCOLOR colour) {
  // Captured as one reference, the lambda fits std::function's own storage:
  // a text is drawn without allocating.
  struct Blending {
    const Surface& target;
    const RECT& clip;
    D3DCOLOR colour;
  } blending{target, clip, colour};
  return fontengine::TextBlends(
      face, clip.right - clip.left, clip.bottom - clip.top, x, y, text, [&blending](const fontengine::MaskBlend& part) {
        frame_drawing::BlendMask(blending.target, blending.clip.left + part.x, blending.clip.top + part.y, part.mask,
                                 part.pitch, part.width, part.height, blending.colour);
      });
}

}  // namespace

// Fault name: "D3DXCreateFont". A font whose face cannot be resolved (no font
// installed) is not made either.
HRESULT D3DXCreateFont(IDirect3DDevice9* device, HFONT font, ID3DXFont** fontObject) {
  if (!fontObject) return D3DERR_INVALIDCALL;
  *fontObject = nullptr;
  const GdiObject* gdiFont = FindGdiObject(font);
  if (!device || !gdiFont || gdiFont->kind != GdiKind::Font) return D3DERR_INVALIDCALL;
  if (fault::ShouldFail("D3DXCreateFont")) return E_FAIL;
  fontengine::Face* face = fontengine::OpenFace(Describe(gdiFont->font));
  if (!face) return E_FAIL;
  auto* object = new FontObject;
  object->device = device;
  object->face = face;
  object->references = 1;
  *fontObject = object;
  return S_OK;
}

// Only top-left alignment exists here; without DT_NOCLIP the text is clipped
// to `rect` as well as to the back buffer. Each '\n' starts a new line.
int ID3DXFont::DrawTextA(const char* text, int count, RECT* rect, DWORD format, D3DCOLOR colour) {
  FontObject* self = Self(this);
  if (!text || !rect) return 0;
  size_t length = count < 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(count));
  if (length == 0) return 0;
  ShiftJisToCodePoints(std::string_view(text, length), self->codePoints);
  const std::u32string& codePoints = self->codePoints;
  Surface target = DrawingTarget(self->device);
  if (!target.pixels) return 0;
  if (format & DT_NOCLIP) {
    return DrawClipped(self->face, target, RECT{0, 0, target.width, target.height}, rect->left, rect->top, codePoints,
                       colour);
  }
  int originX = rect->left < 0 ? rect->left : 0;
  int originY = rect->top < 0 ? rect->top : 0;
  return DrawClipped(self->face, target, ClipTo(target, *rect), originX, originY, codePoints, colour);
}

UINT ID3DXFont::Release() {
  FontObject* self = Self(this);
  if (--self->references > 0) return self->references;
  fontengine::CloseFace(self->face);
  delete self;
  return 0;
}
