// Windows: creation and destruction, placement and the frame metrics, the
// default window procedure, the application's activation and the cursor.
#include "platform/win32/window_manager.h"
#include "platform/backend.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/testing/playback.h"
#include "platform/testing/script_recorder.h"
#include "platform/win32/dialog_manager.h"
#include "platform/win32/window_classes.h"

namespace {

// Records are held by pointer so that an HWND, which is a record's address, stays valid while the
// vector grows. A destroyed window keeps its record until ResetWindowManager, so a stale handle
// can still be told from a live one and its address is not given to a new window.
std::vector<std::unique_ptr<WindowObject>>& Windows() {
  static std::vector<std::unique_ptr<WindowObject>> windows;
  return windows;
}

// The desktop window: its rectangle always comes from the backend.
WindowObject desktopWindow{"#desktop", "",      nullptr, WS_POPUP | WS_VISIBLE, 0, nullptr, 0, 0, 0, 0, true,
                           false,      nullptr, nullptr};

bool applicationActive = false;
int cursorDisplayCount = 0;

// WS_CAPTION is made of WS_BORDER and WS_DLGFRAME, so both bits must be set; a bare bit test would
// take a window with only a border for a captioned one.
bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

bool HasFrame(DWORD style) { return style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME); }

WindowObject* NewWindow(WindowObject record) {
  Windows().push_back(std::make_unique<WindowObject>(std::move(record)));
  return Windows().back().get();
}

// The outer rectangle of a window, the desktop's included.
RECT OuterRect(HWND window) {
  if (window == &desktopWindow) return backend::DesktopRect();
  return RECT{window->x, window->y, window->x + window->width, window->y + window->height};
}

}  // namespace

namespace wm {

// With a caption, a client rectangle of (0, 0, 640, 480) becomes (-3, -22, 643, 483), 646 by 505
// outside. A style with only a border leaves out the 19 caption pixels, and one with no frame bits
// returns the rectangle unchanged.
RECT FrameAround(RECT client, DWORD style) {
  if (HasFrame(style)) {
    client.left -= kFrameBorder;
    client.right += kFrameBorder;
    client.top -= kFrameBorder;
    client.bottom += kFrameBorder;
  }
  if (HasCaption(style)) client.top -= kCaptionHeight;
  return client;
}

// The frame around an empty rectangle has the border and caption as negative left and top, so
// subtracting them moves inwards: a captioned window at (100, 50) has its client area at (103,
// 72). The style is read through the handle, so callers check that the window is live first.
POINT ClientOrigin(HWND window) {
  RECT outer = OuterRect(window);
  RECT frame = FrameAround(RECT{0, 0, 0, 0}, window->style);
  return POINT{outer.left - frame.left, outer.top - frame.top};
}

int ClientWidth(HWND window) {
  RECT outer = OuterRect(window);
  RECT frame = FrameAround(RECT{0, 0, 0, 0}, window->style);
  int width = (outer.right - outer.left) - (frame.right - frame.left);
  // An outer width smaller than the two borders, such as 4 against 6, gives an empty client area,
  // not a negative one.
  return width > 0 ? width : 0;
}

int ClientHeight(HWND window) {
  RECT outer = OuterRect(window);
  RECT frame = FrameAround(RECT{0, 0, 0, 0}, window->style);
  int height = (outer.bottom - outer.top) - (frame.bottom - frame.top);
  return height > 0 ? height : 0;
}

// The handle is only compared with known addresses and never followed, so null or an unknown
// pointer simply gives false.
bool IsLiveWindow(HWND window) {
  if (window == &desktopWindow) return true;
  for (auto& record : Windows()) {
    if (record.get() == window) return !record->destroyed;
  }
  return false;
}

// Creation order decides: the first live, visible window that is not a dialog. A hidden window
// does not count, so callers must expect null.
HWND MainWindow() {
  for (auto& record : Windows()) {
    if (!record->destroyed && record->visible && !record->dialog) return record.get();
  }
  return nullptr;
}

HWND CreateDialogWindow(const std::string& title, DWORD style, int x, int y, int width, int height,
                        DialogState* dialog) {
  // The record has no procedure, so SendToWindow answers 0 for it. A non-null dialog state is what
  // keeps it out of MainWindow, DestroyWindow and the activation messages.
  HWND window = NewWindow(WindowObject{"#dialog", title, nullptr, style, 0, nullptr, x, y, width, height,
                                       (style & WS_VISIBLE) != 0, false, dialog, nullptr});
  backend::WindowCreated(window);
  return window;
}

void DestroyDialogWindow(HWND dialog) {
  if (!IsLiveWindow(dialog) || dialog == &desktopWindow) return;
  dialog->destroyed = true;
  backend::WindowDestroyed(dialog);
}

LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsLiveWindow(window) || !window->proc) return 0;
  return window->proc(window, message, wParam, lParam);
}

bool ApplicationActive() { return applicationActive; }

void SetApplicationActive(bool active, bool always) {
  if (active == applicationActive && !always) return;
  // Set before anything is sent, so a procedure that asks ApplicationActive sees the new value,
  // and one that sets the same value again does not start another round.
  applicationActive = active;
  // Every top-level window of the application hears of it; collect them
  // first, since a procedure may make or destroy windows.
  std::vector<HWND> targets;
  for (auto& record : Windows()) {
    if (!record->destroyed && !record->dialog) targets.push_back(record.get());
  }
  // SendToWindow tests each handle again, which skips a window that an earlier procedure in this
  // loop destroyed.
  for (HWND window : targets) SendToWindow(window, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

int CursorDisplayCount() { return cursorDisplayCount; }

// The backend is told of each live window while its record still exists, and the records go
// afterwards. No WM_DESTROY is sent, and every handle given out before, except the desktop's, is
// invalid from here on.
void ResetWindowManager() {
  for (auto& record : Windows()) {
    if (!record->destroyed) backend::WindowDestroyed(record.get());
  }
  Windows().clear();
  ResetClasses();
  ResetMessageQueue();
  applicationActive = false;
  cursorDisplayCount = 0;
}

}  // namespace wm

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, void* menu, HINSTANCE instance, void* param) {
  (void)parent;
  (void)menu;
  (void)instance;
  const WNDCLASSEXA* windowClass = wm::FindClass(className);
  if (!windowClass) return nullptr;
  // An overlapped window always has a caption.
  if (!(style & (WS_POPUP | WS_CHILD))) style |= WS_CAPTION;
  HWND window = NewWindow(WindowObject{className, windowName ? windowName : "", windowClass->lpfnWndProc, style,
                                       exStyle, windowClass->hIcon, x, y, width < 0 ? 0 : width,
                                       height < 0 ? 0 : height, (style & WS_VISIBLE) != 0, false, nullptr, nullptr});
  backend::WindowCreated(window);
  // A procedure refuses creation by answering -1 to WM_CREATE. The backend already knows the
  // window by then, so it is taken down through DestroyWindow, which also sends WM_DESTROY.
  if (window->proc(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  // The procedure may have hidden or destroyed the window during WM_CREATE, so the record is
  // asked, not the style. Activation runs procedures too, hence the second test of destroyed on
  // return.
  if (window->visible && !window->destroyed) wm::SetApplicationActive(true);
  return window->destroyed ? nullptr : window;
}

BOOL DestroyWindow(HWND window) {
  if (!wm::IsLiveWindow(window) || window == &desktopWindow || window->dialog) return FALSE;
  // Sent while the window is still live, because SendToWindow drops messages to a destroyed one
  // and the procedure may still need the handle.
  wm::SendToWindow(window, WM_DESTROY, 0, 0);
  window->destroyed = true;
  backend::WindowDestroyed(window);
  return TRUE;
}

// The result is the earlier visibility, not success: FALSE also comes back when a hidden window is
// shown. Every command but SW_HIDE counts as showing.
BOOL ShowWindow(HWND window, int showCommand) {
  if (!wm::IsLiveWindow(window) || window == &desktopWindow) return FALSE;
  BOOL wasVisible = window->visible ? TRUE : FALSE;
  bool show = showCommand != SW_HIDE;
  if (window->visible != show) {
    window->visible = show;
    backend::WindowChanged(window);
  }
  if (show && !window->dialog) wm::SetApplicationActive(true);
  return wasVisible;
}

// Our windows have no deferred painting: the picture is presented by the
// device, so there is nothing to update beyond checking the handle.
BOOL UpdateWindow(HWND window) { return wm::IsLiveWindow(window) ? TRUE : FALSE; }

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  (void)insertAfter;  // one application, so the z-order is not modelled
  if (!wm::IsLiveWindow(window) || window == &desktopWindow) return FALSE;
  if (!(flags & SWP_NOMOVE)) {
    window->x = x;
    window->y = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    window->width = width < 0 ? 0 : width;
    window->height = height < 0 ? 0 : height;
  }
  // Unlike ShowWindow, this shows the window without activating the application.
  if (flags & SWP_SHOWWINDOW) window->visible = true;
  backend::WindowChanged(window);
  return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) {
  if (!rect) return FALSE;
  (void)menu;  // our windows have no menu bars
  *rect = wm::FrameAround(*rect, style);
  return TRUE;
}

HWND GetDesktopWindow() { return &desktopWindow; }

BOOL GetWindowRect(HWND window, RECT* rect) {
  if (!rect || !wm::IsLiveWindow(window)) return FALSE;
  *rect = OuterRect(window);
  return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  if (!rect || !wm::IsLiveWindow(window)) return FALSE;
  *rect = RECT{0, 0, wm::ClientWidth(window), wm::ClientHeight(window)};
  return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
  if (!point || !wm::IsLiveWindow(window)) return FALSE;
  POINT origin = wm::ClientOrigin(window);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)wParam;
  (void)lParam;
  // Closing destroys the window, which brings WM_DESTROY to its procedure. Everything else is
  // answered with 0, which lets WM_CREATE succeed.
  if (message == WM_CLOSE) DestroyWindow(window);
  return 0;
}

// A game recording notes the position read as the client pixel it is. A
// recording being played has the script's cursor, at the same client pixel
// wherever the window is; a script's position far outside the client area
// stops at the edge of the coordinate range.
BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  HWND main = wm::MainWindow();
  if (playback::Playing() && main) {
    POINT origin = wm::ClientOrigin(main);
    auto onScreen = [](LONG start, LONG offset) {
      // The sum is made in 64 bits because a 32-bit one could overflow: 2147483647 plus an origin
      // of 103 stops at 2147483647.
      return static_cast<LONG>(std::clamp<int64_t>(int64_t{start} + offset, INT32_MIN, INT32_MAX));
    };
    *point = POINT{onScreen(origin.x, playback::cursorClient.x), onScreen(origin.y, playback::cursorClient.y)};
    return TRUE;
  }
  POINT position;
  if (!backend::CursorScreenPosition(&position)) return FALSE;
  *point = position;
  if (main && script_recorder::Recording()) {
    // The inverse of the sum made when playing: with the client area at (103, 72), a screen
    // position of (203, 172) is noted as (100, 100).
    POINT origin = wm::ClientOrigin(main);
    script_recorder::CursorRead(position.x - origin.x, position.y - origin.y);
  }
  return TRUE;
}

// Calls are counted, so two hides take the counter from 0 to -2 and need two shows before the
// cursor is visible again.
int ShowCursor(BOOL show) {
  cursorDisplayCount += show ? 1 : -1;
  backend::SetSystemCursorVisible(cursorDisplayCount >= 0);
  return cursorDisplayCount;
}
