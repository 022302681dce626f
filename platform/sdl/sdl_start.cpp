// The SDL backend's start and stop: the display opened, the windows' zoom
// chosen, the pads started; everything closed at the end.
#include "platform/sdl/sdl_start.h"

#include <cstdio>
#include <cstdlib>

#include "platform/backend_core.h"
#include "platform/sdl/desktop_zoom.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_gamepad.h"
#include "platform/sdl/sdl_state.h"
#include "platform/sdl/sdl_wayland.h"
#include "platform/sdl/x11_lost_display.h"
#include "platform/sdl/x11_resources.h"
#include "platform/sdl/x11_window.h"

using sdl::zoom;

namespace {

// On X11, where SDL 2 leaves the desktop's scale to the program, the
// desktop's settings choose the zoom; elsewhere windows are scaled by the
// window system itself.
int ZoomFor(int byHand) {
  if (byHand >= 1) return ChooseZoom(byHand, nullptr, 0);
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || SDL_strcmp(driver, "x11") != 0) return 1;
  return ChooseZoom(0, SDL_getenv("GDK_SCALE"), X11XftDpi());
}

}  // namespace

bool StartSdlBackend(int zoomByHand) {
  // The windows' class (X11 WM_CLASS, Wayland app id) names the desktop
  // entry, so task bars group the windows under its name and icon. SDL 2
  // reads these from the environment; one set by the user stays.
  setenv("SDL_VIDEO_X11_WMCLASS", ZORBENA_APP_ID, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", ZORBENA_APP_ID, 0);
  PrepareSdlSound();
  // The first click on an unfocused window is a click too, as on Windows.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // No capture while a button is held: a release outside the window is not
  // the window's, so its held flag stays set.
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  // The game never moves the mouse. SDL does, to keep its place across a
  // full-screen change, and on Wayland it fakes that warp of a hidden cursor
  // by locking the pointer and taking relative motion from then on: the
  // pointer would stay stuck and the game's cursor drift away from it.
  SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_EMULATE_MOUSE_WARP, "0");
  HandleLostX11Display();
  if (InitSdlVideo(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "zorbena: cannot open a display: %s\n", SDL_GetError());
    return false;
  }
  // Without a display SDL falls back to drivers that show nothing; the game
  // would then run unseen. Those count only when asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  bool invisible = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
  if (invisible && !(requested && SDL_strcasecmp(requested, driver) == 0)) {
    std::fprintf(stderr, "zorbena: cannot open a display (no X11 or Wayland display found; is DISPLAY set?)\n");
    SDL_Quit();
    return false;
  }
  // SDL 2 starts text input with the video, which sends every key to the
  // desktop's input method first; one typing Japanese keeps the letters and
  // the space bar for its own text, and the game never sees them. The game
  // reads keys, never text.
  SDL_StopTextInput();
  X11TakeEvents();
  zoom = ZoomFor(zoomByHand);
  StartSdlPads();
  return true;
}

void StopSdlBackend() {
  wm::ResetWindowManager();
  SDL_Quit();
}
