// What the core offers a backend, beside the player's input of namespace core
// in platform/backend.h: the window records it shows, the main window and
// the application's activation, the dialogs' input and picture, a played
// recording's device loss, the states a presenter keeps of the device's
// loss, and when the device's drawing is in the back buffer. A backend calls nothing else of the core
// (scripts/check_layers.py).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/surface.h"
#include "platform/direct3d9.h"
#include "platform/pad_rules.h"
#include "platform/resources.h"
#include "platform/win32.h"

namespace fontengine {
struct Face;
}

// The device's drawing as a presenter sees it (platform/d3d/frame_drawing.h).
// With drawing threads (presenter::DrawingThreads) the back buffer that
// presenter::Present is handed is drawn after Present returns: the presenter
// reads its pixels in work given to WhenDrawn, or after WaitForDrawing.
namespace frame_drawing {

// Runs `work` on `target` once every draw recorded before it is in it, and
// hands the frame over (HandOver): at once without drawing threads, else on
// one of them after the frame's draws, frame after frame in order.
void WhenDrawn(const Surface& target, std::function<void(const Surface&)> work);
// Returns once every draw recorded so far is drawn and the work after it run.
void WaitForDrawing();
// A number that stays the same while the back buffer's pixels do, as far as
// WaitForDrawing has drawn them (a frame that repeats the last frame's draws
// leaves it as it was); it changes whenever they may have changed.
uint64_t PictureVersion();

}  // namespace frame_drawing

struct DialogState;

struct WindowObject {
  std::string className;
  std::string title;  // Shift-JIS
  WNDPROC proc;       // null for dialogs: their messages go to `dialog`
  DWORD style;
  DWORD exStyle;
  HICON icon;
  // The outer rectangle in screen coordinates.
  int x, y, width, height;
  bool visible;
  bool destroyed;
  DialogState* dialog;  // the dialog behind a dialog window, else null
  void* backendData;    // what the backend keeps for the window (an SDL window)
};

namespace wm {

// The client area's top-left corner in screen coordinates.
POINT ClientOrigin(HWND window);
// The client area's size.
int ClientWidth(HWND window);
int ClientHeight(HWND window);

// True for a live window made by CreateWindowExA or the dialog manager.
bool IsLiveWindow(HWND window);
// The first live, visible top-level window that is not a dialog (the one the
// cursor and the focus belong to); null when there is none.
HWND MainWindow();
// The pictures behind an icon handle; null for a system icon or none.
const IconGroup* IconGroupOf(HICON icon);

// True while a quit message is waiting to be taken.
bool QuitPending();
// True while a posted message waits in the queue.
bool MessageWaiting();
// Whether the application is the active one.
bool ApplicationActive();

// The keyboard scan code of a virtual key in DirectInput's numbering (0x80
// added for an extended key); 0 for a key without one.
int KeyScanCode(WPARAM virtualKey);

// Forgets every window, class and counter: a fresh program start, for the
// replay driver and the tests.
void ResetWindowManager();

}  // namespace wm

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

// Input, in the dialog's client pixels.
void KeyDown(DialogState& dialog, WPARAM virtualKey, bool shift);
void KeyUp(DialogState& dialog, WPARAM virtualKey);
void MouseMove(DialogState& dialog, int x, int y);
void MouseDown(DialogState& dialog, int x, int y);
void MouseUp(DialogState& dialog, int x, int y);
// The close box: the cancel command.
void Close(DialogState& dialog);
// A click on a control, as by the mouse: an automatic radio button checks
// itself first; then the procedure gets WM_COMMAND.
void Click(DialogState& dialog, int controlIndex);
// A pad's direction: the focus steps to the previous or next control, a
// radio button of the focused group first (checking it), then the next tab
// stop.
void PadStep(DialogState& dialog, bool backwards);
// A pad's button for the dialog went down or up (platform/pad_rules.h).
void PadButton(DialogState& dialog, pad::DialogInput input, bool down);
int IndexOfId(const DialogState& dialog, int id);

// The template's font opened; null when no font is installed.
fontengine::Face* OpenDialogFace(const DialogTemplate& source);
void CloseDialogFace(fontengine::Face* face);
// The base units of the template's font, measured on the face opened for it.
DialogBaseUnits TemplateBaseUnits(const DialogTemplate& source);
// Draws the whole client area of the dialog (face null: no text).
void PaintDialog(const DialogState& dialog, const Surface& target, fontengine::Face* face);

}  // namespace dialogs

// A recording being played stands in for the display's loss too.
namespace playback {

// A recording is being played.
bool Playing();
// D3D_OK, D3DERR_DEVICELOST or D3DERR_DEVICENOTRESET, as the script left it.
HRESULT CooperativeLevel();
// A reset: refused (false) while the device is still lost, else the loss ends.
bool Reset();

}  // namespace playback

// A device's loss as a presenter keeps it: shown, lost (nothing is shown
// until the window has the focus again), or waiting for its reset.
enum class DeviceLoss { None, Lost, NotReset };

// What the device's cooperative-level test reports in each state.
inline HRESULT CooperativeLevelOf(DeviceLoss loss) {
  switch (loss) {
    case DeviceLoss::Lost:
      return D3DERR_DEVICELOST;
    case DeviceLoss::NotReset:
      return D3DERR_DEVICENOTRESET;
    case DeviceLoss::None:
      break;
  }
  return D3D_OK;
}

// The loss once the window's focus has been read: a full-screen device is
// lost when its window loses the focus (once it has had it: a window manager
// that has not answered yet takes nothing away) and waits for its reset once
// the focus is back. `hadFocus` counts the focus read now.
inline DeviceLoss LossAfterFocus(DeviceLoss loss, bool fullScreen, bool hadFocus, bool focused) {
  if (fullScreen && hadFocus && !focused) return DeviceLoss::Lost;
  if (loss == DeviceLoss::Lost && focused) return DeviceLoss::NotReset;
  return loss;
}
