// The window manager's inner interface within the core and for the replay
// driver: window records, the message queue and the application's
// activation. What of it a backend may use is in platform/backend_core.h.
#pragma once

#include <cstdint>
#include <string>

#include "platform/backend_core.h"
#include "platform/win32.h"

// Frame metrics of our window system: a captioned window has a 3-pixel border
// on every side and a 19-pixel caption above its client area.
constexpr int kFrameBorder = 3;
constexpr int kCaptionHeight = 19;

namespace wm {

// The outer rectangle's edges around a client rectangle for a style.
RECT FrameAround(RECT client, DWORD style);

// Makes a window record outside CreateWindowExA (the dialog manager's).
HWND CreateDialogWindow(const std::string& title, DWORD style, int x, int y, int width, int height,
                        DialogState* dialog);
void DestroyDialogWindow(HWND dialog);

// Calls a window's procedure at once (a sent message).
LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Appends a message to the queue (a posted message).
void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Changing the application's activation sends WM_ACTIVATEAPP to the main
// window; setting the value it already has sends nothing unless `always`
// asks for the message regardless.
void SetApplicationActive(bool active, bool always = false);

// The system cursor's display counter (shown while it is at least 0).
int CursorDisplayCount();

// Forgets every message: with ResetWindowManager, a fresh program start.
void ResetMessageQueue();

// Key-message lParam for a virtual key: repeat count 1, the scan code, the
// extended-key bit; bit 30 for a key that was already down, bits 30 and 31
// for a release.
LPARAM KeyMessageParam(WPARAM virtualKey, bool wasDown, bool release);

}  // namespace wm
