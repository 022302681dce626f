#include "platform/sdl/sdl_full_screen_key.h"
#include "platform/backend_core.h"

#include "platform/backend.h"
#include "platform/sdl/full_screen_key.h"
#include "platform/sdl/sdl_present.h"
#include "platform/sdl/sdl_window.h"

namespace {

// The window mode full screen was last entered from.
int windowModeBefore = kNoMode;
// The Enter of the Alt+Enter being held, until its release.
SDL_Scancode heldEnter = SDL_SCANCODE_UNKNOWN;
// An Alt+Enter waiting for the game to handle its messages.
bool waiting = false;
SDL_Event waitingEvent;

// The main window's mode as its record and the presenter have it.
int CurrentMode(HWND main) {
  if (SdlShowsFullScreen(SdlWindowOf(main))) return kFullScreenMode;
  return WindowModeOfClient(wm::ClientWidth(main), wm::ClientHeight(main));
}

// Alt+Enter pressed in the main window; a recording being played takes
// no keys but Esc.
HWND ShortcutWindow(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN || event.key.repeat || playback::Playing()) return nullptr;
  if (!IsFullScreenShortcut(event.key.keysym.sym, event.key.keysym.mod)) return nullptr;
  HWND main = wm::MainWindow();
  SDL_Window* window = SdlWindowOf(main);
  return window && SDL_GetWindowFromID(event.key.windowID) == window ? main : nullptr;
}

// Down and up, as a tap of the key: recorded and posted by the core.
void PressKey(WPARAM key) {
  core::KeyChanged(key, true, false);
  core::KeyChanged(key, false, false);
}

}  // namespace

bool SdlNextEvent(SDL_Event* event) {
  if (waiting) {
    if (wm::MessageWaiting()) return false;
    *event = waitingEvent;
    waiting = false;
    return true;
  }
  if (!SDL_PollEvent(event)) return false;
  if (ShortcutWindow(*event) && wm::MessageWaiting()) {
    waitingEvent = *event;
    waiting = true;
    return false;
  }
  return true;
}

bool SdlTakeFullScreenKey(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
  if (SdlHeldForFullScreenKey(event.key.keysym.scancode) && (event.type == SDL_KEYUP || event.key.repeat)) {
    if (event.type == SDL_KEYUP) heldEnter = SDL_SCANCODE_UNKNOWN;
    return true;
  }
  HWND main = ShortcutWindow(event);
  if (!main) return false;
  heldEnter = event.key.keysym.scancode;
  if (WPARAM key = FullScreenToggleKey(CurrentMode(main), windowModeBefore)) PressKey(key);
  return true;
}

void SdlNoteFullScreenEntered(SDL_Window* window) {
  HWND main = wm::MainWindow();
  if (!main || SdlWindowOf(main) != window) return;
  windowModeBefore = WindowModeOfClient(wm::ClientWidth(main), wm::ClientHeight(main));
}

bool SdlHeldForFullScreenKey(SDL_Scancode scancode) {
  return heldEnter != SDL_SCANCODE_UNKNOWN && scancode == heldEnter;
}
