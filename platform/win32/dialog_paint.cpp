/*
 * Draws a dialog in software from its DialogState. PaintDialog covers the surface with the face
 * colour, then walks the controls in stored order and hands each to the painter for its button
 * kind, so later controls land on top of earlier ones. The painters read the pressed, hot and
 * focus state and change none of it. A null font face still gives the shapes, only without text. A
 * face from OpenDialogFace stays with the caller until CloseDialogFace, while TemplateBaseUnits
 * opens and closes its own.
 */
#include "platform/win32/dialog_paint.h"

#include "platform/raster/surface_blend.h"
#include "platform/shift_jis.h"

namespace dialogs {
namespace {

constexpr uint32_t kFace = 0xFFD4D0C8;
constexpr uint32_t kHotFace = 0xFFE2DED8;
constexpr uint32_t kHighlight = 0xFFFFFFFF;
constexpr uint32_t kShadow = 0xFF808080;
constexpr uint32_t kDarkShadow = 0xFF404040;
constexpr uint32_t kText = 0xFF000000;
constexpr uint32_t kWindow = 0xFFFFFFFF;

void Fill(const Surface& target, int x, int y, int width, int height, uint32_t colour) {
  BlendFillRect(target, x, y, width, height, colour);
}

// Writes the pixel directly, so the bounds test is what keeps a control that hangs over the edge
// from writing outside the surface. The pitch counts pixels, not bytes.
void Plot(const Surface& target, int x, int y, uint32_t colour) {
  if (x >= 0 && y >= 0 && x < target.width && y < target.height) target.pixels[y * target.pitch + x] = colour;
}

// A one-pixel frame: `topLeft` on the top and left edges, `bottomRight` on
// the others.
void Frame(const Surface& target, RECT r, uint32_t topLeft, uint32_t bottomRight) {
  int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return;
  // The top and left strips stop one pixel short, which leaves the top right and bottom left
  // corners to `bottomRight`.
  Fill(target, r.left, r.top, width - 1, 1, topLeft);
  Fill(target, r.left, r.top, 1, height - 1, topLeft);
  Fill(target, r.left, r.bottom - 1, width, 1, bottomRight);
  Fill(target, r.right - 1, r.top, 1, height, bottomRight);
}

RECT Inset(RECT r, int by) { return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by}; }

// Every other pixel of the rectangle's outline, as the system's focus rectangle.
void FocusRect(const Surface& target, RECT r) {
  for (int x = r.left; x < r.right; ++x) {
    if ((x - r.left) % 2 == 0) {
      Plot(target, x, r.top, kText);
      Plot(target, x, r.bottom - 1, kText);
    }
  }
  for (int y = r.top; y < r.bottom; ++y) {
    if ((y - r.top) % 2 == 0) {
      Plot(target, r.left, y, kText);
      Plot(target, r.right - 1, y, kText);
    }
  }
}

// Decoded text with its measured size in pixels; both sizes stay 0 without a face.
struct Label {
  std::u32string text;
  int width;
  int height;
};

Label MakeLabel(fontengine::Face* face, const std::string& shiftJis) {
  Label label{ShiftJisToCodePoints(shiftJis), 0, 0};
  if (face) {
    fontengine::TextExtent extent = fontengine::MeasureText(face, label.text);
    label.width = extent.width;
    label.height = extent.height;
  }
  return label;
}

void PaintPushButton(const DialogState& dialog, int index, const Surface& target, fontengine::Face* face) {
  const DialogControl& control = dialog.controls[index];
  RECT r = control.rect;
  // Dragging the pointer off a held button makes it look raised again, though `pressed` still
  // names it.
  bool pushed = dialog.pressed == index && dialog.pressedInside;
  bool isDefault = DefaultButton(dialog) == index;
  Fill(target, r.left, r.top, r.right - r.left, r.bottom - r.top, dialog.hot == index && !pushed ? kHotFace : kFace);
  if (isDefault) {
    // The default button's black frame takes the outermost pixel, so the bevel below moves in by
    // one.
    Frame(target, r, kText, kText);
    r = Inset(r, 1);
  }
  if (pushed) {
    Frame(target, r, kShadow, kShadow);
  } else {
    Frame(target, r, kHighlight, kDarkShadow);
    Frame(target, Inset(r, 1), kFace, kShadow);
  }
  Label label = MakeLabel(face, control.text);
  int shift = pushed ? 1 : 0;
  // Centres on the whole control, not on the shrunken `r`, so the text stays put when the button
  // becomes the default. With edges 10 and 60 and a label 20 wide, x is (70 - 20) / 2 = 25,
  // leaving 15 pixels on either side.
  int x = (control.rect.left + control.rect.right - label.width) / 2 + shift;
  int y = (control.rect.top + control.rect.bottom - label.height) / 2 + shift;
  if (face) fontengine::DrawText(face, target, x, y, label.text, kText);
  // One pixel deeper on a default button, to keep the same gap to the bevel.
  if (dialog.focus == index) FocusRect(target, Inset(control.rect, isDefault ? 4 : 3));
}

void PaintGroupBox(const DialogControl& control, const Surface& target, fontengine::Face* face) {
  Label label = MakeLabel(face, control.text);
  int cell = face ? fontengine::CellHeight(face) : 12;
  RECT r = control.rect;
  // The top line runs through the middle of the caption's height: a 12-pixel cell puts it 6 below
  // the control's top.
  RECT box{r.left, r.top + cell / 2, r.right, r.bottom};
  // Etched: a shadow line with a highlight line one pixel right and below.
  Frame(target, RECT{box.left + 1, box.top + 1, box.right, box.bottom}, kHighlight, kHighlight);
  // The two frames cross near the corners; drawing the shadow last keeps its line unbroken.
  Frame(target, RECT{box.left, box.top, box.right - 1, box.bottom - 1}, kShadow, kShadow);
  if (label.width > 0) {
    int x = r.left + 9;
    // Wipes the line behind the caption, with 2 pixels to spare at each end. A width above 0 also
    // proves that there is a face to draw with.
    Fill(target, x - 2, r.top, label.width + 4, cell, kFace);
    fontengine::DrawText(face, target, x, r.top, label.text, kText);
  }
}

void PaintRadio(const DialogState& dialog, int index, const Surface& target, fontengine::Face* face) {
  const DialogControl& control = dialog.controls[index];
  RECT r = control.rect;
  constexpr int kCircle = 12;
  int top = (r.top + r.bottom - kCircle) / 2;
  bool pushed = dialog.pressed == index && dialog.pressedInside;
  // The circle, pixel by pixel from the distance to its centre: an outer
  // ring shadowed above left, an inner ring, the white well and the dot.
  for (int j = 0; j < kCircle; ++j) {
    for (int i = 0; i < kCircle; ++i) {
      // The centre lies between pixels 5 and 6, which makes the 12-pixel circle symmetric. The
      // limits below are squared radii: 36, 25 and 16 stand for 6, 5 and 4.
      double dx = i - 5.5, dy = j - 5.5;
      double d2 = dx * dx + dy * dy;
      bool upperLeft = dx + dy < 0;
      uint32_t colour;
      if (d2 > 36.0) {
        continue;
      } else if (d2 > 25.0) {
        colour = upperLeft ? kShadow : kHighlight;
      } else if (d2 > 16.0) {
        colour = upperLeft ? kDarkShadow : kFace;
      } else if (control.checked && d2 <= 3.0) {
        colour = kText;
      } else {
        colour = pushed ? kFace : kWindow;
      }
      Plot(target, r.left + i, top + j, colour);
    }
  }
  Label label = MakeLabel(face, control.text);
  int x = r.left + kCircle + 4;
  int y = (r.top + r.bottom - label.height) / 2;
  if (face) fontengine::DrawText(face, target, x, y, label.text, dialog.hot == index ? 0xFF202060 : kText);
  if (dialog.focus == index) FocusRect(target, RECT{x - 1, y, x + label.width + 1, y + label.height});
}

}  // namespace

fontengine::FontDescription DialogFaceDescription(const DialogTemplate& source) {
  fontengine::FontDescription description;
  description.faceName = ShiftJisToUtf8(source.fontFace ? source.fontFace : "");
  // Points to pixels at 96 dots per inch, rounded to nearest by adding half of 72: 9 points give
  // 900 / 72 = 12.
  description.cellHeight = (source.fontPoints * 96 + 36) / 72;
  description.japanese = source.language == 1041;
  return description;
}

fontengine::Face* OpenDialogFace(const DialogTemplate& source) {
  return fontengine::OpenFace(DialogFaceDescription(source));
}

void CloseDialogFace(fontengine::Face* face) { fontengine::CloseFace(face); }

DialogBaseUnits MeasureBaseUnits(fontengine::Face* face) {
  if (!face) return DialogBaseUnits{6, 12};
  static const char32_t kAlphabet[] = U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  int width = fontengine::MeasureText(face, kAlphabet).width;
  // The 52 letters' width over 26 is twice the average, and (n + 1) / 2 halves it rounding up: 338
  // gives 13, then 7. The result is kept at 1 or more.
  int average = (width / 26 + 1) / 2;
  return DialogBaseUnits{average > 0 ? average : 1, fontengine::CellHeight(face)};
}

DialogBaseUnits TemplateBaseUnits(const DialogTemplate& source) {
  fontengine::Face* face = OpenDialogFace(source);
  DialogBaseUnits units = MeasureBaseUnits(face);
  fontengine::CloseFace(face);
  return units;
}

void PaintDialog(const DialogState& dialog, const Surface& target, fontengine::Face* face) {
  Fill(target, 0, 0, target.width, target.height, kFace);
  for (int i = 0; i < static_cast<int>(dialog.controls.size()); ++i) {
    const DialogControl& control = dialog.controls[i];
    switch (control.kind) {
      // Both kinds share a painter because the default look follows DefaultButton, which can
      // change with the focus, not the template's kind.
      case BS_PUSHBUTTON:
      case BS_DEFPUSHBUTTON:
        PaintPushButton(dialog, i, target, face);
        break;
      case BS_GROUPBOX:
        PaintGroupBox(control, target, face);
        break;
      case BS_AUTORADIOBUTTON:
        PaintRadio(dialog, i, target, face);
        break;
      default:
        break;
    }
  }
}

}  // namespace dialogs
