// Ending an SDL window. On Wayland a window is hidden and kept until the
// backend stops, because destroying it there leaves a crash behind:
//
// SDL 2.26's Wayland driver decorates a window with a libdecor frame and
// never releases that frame. Wayland_HideWindow only makes the frame
// invisible; Wayland_DestroyWindow destroys the wl_surface and frees the
// window's driver data, which is the user data of the frame's callbacks, while
// the frame and its xdg_toplevel live on. When the keyboard focus goes to the
// next window (the main window after the screen-mode dialog), the compositor
// sends the old toplevel a configure without the activated state; libdecor
// hands it to SDL's decoration_frame_configure with the freed data, from
// SDL_PollEvent, and the program dies.
//
// A hidden window keeps its data, so its frame's callbacks stay harmless.
// SDL_Quit destroys the kept windows after it has stopped taking in events,
// and no callback runs after that.
#include "platform/sdl/sdl_window_end.h"

namespace {

bool OnWayland() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && SDL_strcmp(driver, "wayland") == 0;
}

}  // namespace

void EndSdlWindow(SDL_Window* window) {
  if (!window) return;
  if (OnWayland()) {
    SDL_HideWindow(window);
  } else {
    SDL_DestroyWindow(window);
  }
}
