// The dialog manager's inner interface: a modal dialog built from a
// resource template, its controls laid out in pixels, and the keyboard and
// mouse rules of a native dialog. The backends feed it input and draw it.
#pragma once

#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/win32.h"
#include "platform/win32/pad_rules.h"

struct DialogControl {
  int id;
  DWORD kind;        // a BS_ kind
  DWORD style;       // WS_TABSTOP, WS_GROUP
  std::string text;  // Shift-JIS
  RECT rect;         // pixels of the dialog's client area
  bool checked;
};

// Pixels per 4 horizontal and per 8 vertical dialog units: the dialog font's
// average character width and its cell height.
struct DialogBaseUnits {
  int x;
  int y;
};

struct DialogState {
  HWND window;
  DLGPROC proc;
  const DialogTemplate* source;
  DialogBaseUnits units;
  int clientWidth;
  int clientHeight;
  std::vector<DialogControl> controls;
  int focus;    // index of the focused control, -1 for none
  int pressed;  // the button held down by the mouse or Space, -1 for none
  bool pressedByKey;
  bool pressedInside;  // a mouse press that is still over its button
  int hot;             // the button under the mouse, -1 for none
  bool ended;
  INT_PTR result;
};

namespace dialogs {

int DialogUnitsToPixelsX(int units, DialogBaseUnits base);
int DialogUnitsToPixelsY(int units, DialogBaseUnits base);

// Builds the dialog and its window, sends WM_INITDIALOG and gives the
// focus to the first tab stop (unless the procedure returned FALSE).
DialogState* CreateDialogState(const DialogTemplate& source, DLGPROC proc, LPARAM initParam, DialogBaseUnits units);
void DestroyDialogState(DialogState* dialog);
DialogState* DialogOf(HWND window);

// Input, in the dialog's client pixels.
void KeyDown(DialogState& dialog, WPARAM virtualKey, bool shift);
void KeyUp(DialogState& dialog, WPARAM virtualKey);
// A pad's direction: the focus steps to the previous or next control, a
// radio button of the focused group first (checking it), then the next tab
// stop.
void PadStep(DialogState& dialog, bool backwards);
// A pad's button for the dialog went down or up (pad_rules.h).
void PadButton(DialogState& dialog, pad::DialogInput input, bool down);
void MouseMove(DialogState& dialog, int x, int y);
void MouseDown(DialogState& dialog, int x, int y);
void MouseUp(DialogState& dialog, int x, int y);
// The close box: the cancel command.
void Close(DialogState& dialog);
// A click on a control, as by the mouse: an automatic radio button checks
// itself first; then the procedure gets WM_COMMAND.
void Click(DialogState& dialog, int controlIndex);

int IndexOfId(const DialogState& dialog, int id);
// The push button that Return presses: the focused push button, else the
// template's default push button; -1 when there is none.
int DefaultButton(const DialogState& dialog);
// The control under a point, -1 for none (group boxes never count).
int ControlAt(const DialogState& dialog, int x, int y);

}  // namespace dialogs
