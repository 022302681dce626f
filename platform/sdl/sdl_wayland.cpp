// What the SDL backend does differently on SDL's Wayland driver.
#include "platform/sdl/sdl_wayland.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/sdl/wayland_display.h"

namespace {

bool OnWayland() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && SDL_strcmp(driver, "wayland") == 0;
}

bool Set(const char* variable) {
  const char* value = SDL_getenv(variable);
  return value && *value;
}

// A Wayland display the client library could reach: one named, a socket
// handed over, or the default one in the runtime folder.
bool WaylandReachable() {
  if (Set("WAYLAND_DISPLAY") || Set("WAYLAND_SOCKET")) return true;
  const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
  struct stat seen;
  return runtime && *runtime && stat((std::string(runtime) + "/wayland-0").c_str(), &seen) == 0;
}

// SDL's video drivers in its own order, without `left`, as a driver hint.
std::string DriversWithout(const char* left) {
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* driver = SDL_GetVideoDriver(i);
    if (SDL_strcmp(driver, left) == 0) continue;
    if (!drivers.empty()) drivers += ',';
    drivers += driver;
  }
  return drivers;
}

}  // namespace

// On a Wayland desktop the game's own Wayland windows are what players of
// today expect: sharp on a scaled desktop, where XWayland's are enlarged.
// The display is asked first, since SDL's driver dies on a compositor
// without a seat; on one it cannot reach, SDL goes on to X11 by itself.
int InitSdlVideo(Uint32 flags) {
  const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
  if (chosen && !*chosen) chosen = nullptr;
  if (Set("WAYLAND_DISPLAY")) {
    switch (ProbeWaylandDisplay()) {
      case WaylandDisplay::Usable:
        if (!chosen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland,x11");
        break;
      case WaylandDisplay::Seatless:
        if (chosen ? SDL_strstr(chosen, "wayland") != nullptr : !Set("DISPLAY")) {
          return SDL_SetError("the Wayland display has no seat (no keyboard, no pointer)");
        }
        if (!chosen) {
          std::fprintf(stderr,
                       "zorbena: the Wayland display has no seat (no keyboard, no pointer); running through X11\n");
          SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        }
        break;
      case WaylandDisplay::Unreachable:
        break;
    }
  } else if (!chosen && !WaylandReachable()) {
    // SDL's Wayland driver would look for the default display all the same,
    // and the client library would write its own line about
    // XDG_RUNTIME_DIR before the game's message.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, DriversWithout("wayland").c_str());
  }
  return SDL_Init(flags);
}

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

bool SdlHasWindowSurfaces() { return !OnWayland(); }
