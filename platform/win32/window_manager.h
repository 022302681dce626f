// The window manager's inner interface, shared by the backend-neutral core,
// the two backends and the replay driver: window records, the message queue
// as the backends fill it, and the application's activation.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32.h"

struct DialogState;
struct DialogTemplate;
struct DialogBaseUnits;

// Frame metrics of our window system: a captioned window has a 3-pixel border
// on every side and a 19-pixel caption above its client area.
constexpr int kFrameBorder = 3;
constexpr int kCaptionHeight = 19;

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

// The outer rectangle's edges around a client rectangle for a style.
RECT FrameAround(RECT client, DWORD style);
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
// Makes a window record outside CreateWindowExA (the dialog manager's).
HWND CreateDialogWindow(const std::string& title, DWORD style, int x, int y, int width, int height,
                        DialogState* dialog);
void DestroyDialogWindow(HWND dialog);

// Calls a window's procedure at once (a sent message).
LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Appends a message to the queue (a posted message).
void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// True while a quit message is waiting to be taken.
bool QuitPending();
// True while a posted message waits in the queue.
bool MessageWaiting();

// Whether the application is the active one. Changing it sends
// WM_ACTIVATEAPP to the main window; setting the value it already has sends
// nothing unless `always` asks for the message regardless.
bool ApplicationActive();
void SetApplicationActive(bool active, bool always = false);

// The system cursor's display counter (shown while it is at least 0).
int CursorDisplayCount();

// Forgets every window, class, message and counter: a fresh program start,
// for the replay driver and the tests.
void ResetWindowManager();
void ResetMessageQueue();

// Key-message lParam for a virtual key: repeat count 1, the scan code, the
// extended-key bit; bit 30 for a key that was already down, bits 30 and 31
// for a release.
LPARAM KeyMessageParam(WPARAM virtualKey, bool wasDown, bool release);
// The keyboard scan code of a virtual key in DirectInput's numbering (0x80
// added for an extended key); 0 for a key without one.
int KeyScanCode(WPARAM virtualKey);

}  // namespace wm
