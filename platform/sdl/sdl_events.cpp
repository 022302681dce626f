// The SDL backend's events: everything SDL has turned into the window
// messages of the queue, the player's left button in the hold-free mode,
// and the look for a pending request to quit.
#include "platform/backend.h"
#include "platform/backend_core.h"
#include "platform/pad_rules.h"
#include "platform/sdl/sdl_full_screen_key.h"
#include "platform/sdl/sdl_gamepad.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_present.h"
#include "platform/sdl/sdl_start.h"
#include "platform/sdl/sdl_state.h"
#include "platform/sdl/sdl_window.h"

using sdl::WindowOfId;

namespace {

// The hold-free mode, and the game's left button as it was last told.
bool holdFree = false;
bool leftHeld = false;

void HandleWindowEvent(const SDL_WindowEvent& event) {
  HWND window = WindowOfId(event.windowID);
  if (!window) return;
  switch (event.event) {
    // The focus of the window is the application's activation.
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      core::ActivationChanged(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      core::ActivationChanged(false);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      core::CloseRequested();
      break;
    case SDL_WINDOWEVENT_SHOWN:
      // A placement made before the window was first mapped can be lost to
      // the creation position: put it where the record says.
      backend::WindowChanged(window);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      // A frame whose picture did not change shows nothing new, so the
      // picture lost where something covered the window is shown again by
      // the next frame, or at once while no frame runs (the application
      // inactive).
      SdlPictureLost(SdlWindowOf(window), !wm::ApplicationActive());
      break;
    default:
      break;
  }
}

void HandleEvent(const SDL_Event& event) {
  if (SdlTakeFullScreenKey(event)) return;
  switch (event.type) {
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      HWND window = WindowOfId(event.key.windowID);
      WPARAM key = VirtualKeyOf(event.key.keysym.sym);
      if (!window || !key) break;
      core::KeyChanged(key, event.type == SDL_KEYDOWN, event.key.repeat != 0);
      break;
    }
    case SDL_MOUSEMOTION:
      if (WindowOfId(event.motion.windowID)) SdlMouseTakesCursor();
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      bool left = event.button.button == SDL_BUTTON_LEFT;
      if (!WindowOfId(event.button.windowID) || (!left && event.button.button != SDL_BUTTON_RIGHT)) break;
      SdlMouseTakesCursor();
      bool down = event.type == SDL_MOUSEBUTTONDOWN;
      POINT client = SdlClientPointOf(event.button.x, event.button.y);
      if (left) {
        SdlLeftButtonChanged(down, client);
      } else {
        core::MouseButtonChanged(false, down, client);
      }
      break;
    }
    case SDL_QUIT:
      core::CloseRequested();
      break;
    default:
      SdlTakePadDevice(event);
      break;
  }
}

}  // namespace

void SdlLeftButtonChanged(bool pressed, POINT client) {
  pad::ButtonChange change = pad::LeftButtonChange(holdFree, pressed, &leftHeld);
  if (change != pad::ButtonChange::None) core::MouseButtonChanged(true, change == pad::ButtonChange::Down, client);
}

void SdlSetHoldFree(bool on) { holdFree = on; }

bool SdlQuitRequested() {
  SDL_PumpEvents();
  if (SDL_HasEvent(SDL_QUIT)) return true;
  SDL_Event events[256];
  int count = SDL_PeepEvents(events, 256, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  for (int i = 0; i < count; ++i) {
    if (events[i].window.event == SDL_WINDOWEVENT_CLOSE && WindowOfId(events[i].window.windowID)) return true;
  }
  return false;
}

namespace backend {

void BeforePeek() {}

// Everything SDL has is turned into messages. While the application is
// inactive the loop polls without end; a short wait for the next event
// keeps that from burning a processor, and changes nothing the game sees.
void PumpEvents() {
  SDL_Event event;
  bool any = false;
  while (SdlNextEvent(&event)) {
    HandleEvent(event);
    any = true;
  }
  if (!any && !playback::Playing() && !wm::ApplicationActive() && SDL_WaitEventTimeout(&event, 10)) {
    HandleEvent(event);
  }
  SdlReadPads();
}

}  // namespace backend
