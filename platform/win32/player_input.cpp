// The player's input as every backend hands it over: posted to the main
// window as the game's messages, and noted by a running recording at the
// same moment, so that a recording holds what the game saw whatever device
// it came from. While a recording plays, the script is the player.
#include "platform/backend.h"
#include "platform/testing/playback.h"
#include "platform/testing/script_recorder.h"
#include "platform/win32/window_manager.h"

namespace {

// Keys down as their messages told, by virtual key: a key-down message
// says whether its key was already down.
bool keyHeld[256];

LPARAM ClientPointParam(POINT point) {
  return static_cast<LPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(point.x)) |
                             static_cast<uint32_t>(static_cast<uint16_t>(point.y)) << 16);
}

}  // namespace

namespace core {

void KeyChanged(WPARAM virtualKey, bool down, bool repeat) {
  HWND main = wm::MainWindow();
  if (!main || (playback::Playing() && virtualKey != VK_ESCAPE)) return;
  bool& held = keyHeld[virtualKey & 0xFF];
  bool wasDown = held || repeat;
  held = down;
  if (down) {
    script_recorder::KeyDown(virtualKey, repeat);
  } else {
    script_recorder::KeyUp(virtualKey);
  }
  wm::Post(main, down ? WM_KEYDOWN : WM_KEYUP, virtualKey, wm::KeyMessageParam(virtualKey, wasDown, !down));
}

void MouseButtonChanged(bool left, bool down, POINT client) {
  HWND main = wm::MainWindow();
  if (!main || playback::Playing()) return;
  script_recorder::Button(left, down);
  UINT message = left ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP) : (down ? WM_RBUTTONDOWN : WM_RBUTTONUP);
  WPARAM held = down ? (left ? MK_LBUTTON : MK_RBUTTON) : 0;
  wm::Post(main, message, held, ClientPointParam(client));
}

void ActivationChanged(bool active) {
  if (!wm::MainWindow() || playback::Playing() || wm::ApplicationActive() == active) return;
  script_recorder::Activation(active);
  wm::SetApplicationActive(active);
}

void CloseRequested() {
  HWND main = wm::MainWindow();
  if (!main) return;
  script_recorder::Closed();
  wm::Post(main, WM_CLOSE, 0, 0);
}

}  // namespace core
