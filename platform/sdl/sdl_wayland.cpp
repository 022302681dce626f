// What the SDL backend does differently on SDL's Wayland driver.
#include "platform/sdl/sdl_wayland.h"

namespace {

bool OnWayland() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && SDL_strcmp(driver, "wayland") == 0;
}

}  // namespace

// On Wayland a window is hidden and kept until the backend stops, because
// destroying it there leaves a crash behind. SDL 2.26's Wayland driver
// decorates a window with a libdecor frame and never releases that frame:
// Wayland_HideWindow only makes it invisible, and Wayland_DestroyWindow
// destroys the wl_surface and frees the window's driver data, which is the
// user data of the frame's callbacks, while the frame and its xdg_toplevel
// live on. When the keyboard focus goes to the next window (the main window
// after the screen-mode dialog), the compositor may send the old toplevel a
// configure without the activated state (Weston does while its close
// animation fades the old window out); libdecor hands it to SDL's
// decoration_frame_configure with the freed data, from SDL_PollEvent, and the
// program dies. A hidden window keeps its data, so its frame's callbacks stay
// harmless; SDL_Quit destroys the kept windows after it has stopped taking in
// events, and no callback runs after that.
void EndSdlWindow(SDL_Window* window) {
  if (!window) return;
  if (OnWayland()) {
    SDL_HideWindow(window);
  } else {
    SDL_DestroyWindow(window);
  }
}

bool SdlKnowsDesktopPositions() { return !OnWayland(); }
