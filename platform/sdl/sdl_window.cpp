// The SDL backend's windows: one SDL window per top-level window, sized
// to its client area at the client origin, with the window's icon.
#include "platform/sdl/sdl_window.h"

#include "platform/backend.h"
#include "platform/backend_core.h"
#include "platform/sdl/sdl_present.h"
#include "platform/sdl/sdl_state.h"
#include "platform/sdl/sdl_wayland.h"
#include "platform/sdl/x11_window.h"
#include "platform/shift_jis.h"

using sdl::zoom;

namespace {

SDL_Window* SdlOf(HWND window) {
  return wm::IsLiveWindow(window) ? static_cast<SDL_Window*>(window->backendData) : nullptr;
}

// The client area where the record has it. On X11 without waiting for the
// window manager's answer, which comes back as events.
void Place(HWND window, SDL_Window* sdlWindow) {
  POINT origin = SdlScreenPointOf(wm::ClientOrigin(window));
  int width = wm::ClientWidth(window) * zoom, height = wm::ClientHeight(window) * zoom;
  width = width > 0 ? width : 1;
  height = height > 0 ? height : 1;
  if (X11PlaceClient(sdlWindow, origin.x, origin.y, width, height)) return;
  SDL_SetWindowSize(sdlWindow, width, height);
  SDL_SetWindowPosition(sdlWindow, origin.x, origin.y);
}

}  // namespace

HWND sdl::WindowOfId(Uint32 id) {
  SDL_Window* sdlWindow = SDL_GetWindowFromID(id);
  HWND main = wm::MainWindow();
  return sdlWindow && SdlOf(main) == sdlWindow ? main : nullptr;
}

SDL_Window* SdlWindowOf(HWND window) { return SdlOf(window); }

void SdlPlaceAsRecorded(SDL_Window* sdlWindow) {
  HWND main = wm::MainWindow();
  if (main && SdlOf(main) == sdlWindow) Place(main, sdlWindow);
}

void SdlSetIcon(SDL_Window* window, const IconGroup* icons) {
  if (!icons || icons->imageCount < 1 || X11SetIcons(window, *icons)) return;
  const IconImage* best = &icons->images[0];
  for (int i = 1; i < icons->imageCount; ++i) {
    if (icons->images[i].width > best->width) best = &icons->images[i];
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(best->pixels), best->width, best->height, 32, best->width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

SDL_Window* SdlCreateHiddenWindow(const char* title, int x, int y, int width, int height) {
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  SDL_Window* window = SDL_CreateWindow(title, x, y, width, height, flags | SDL_WINDOW_OPENGL);
  return window ? window : SDL_CreateWindow(title, x, y, width, height, flags);
}

namespace backend {

// Dialog windows get their SDL window from the dialog's own modal loop.
void WindowCreated(HWND window) {
  if (window->dialog) return;
  POINT origin = SdlScreenPointOf(wm::ClientOrigin(window));
  int width = wm::ClientWidth(window) * zoom, height = wm::ClientHeight(window) * zoom;
  SDL_Window* sdlWindow = SdlCreateHiddenWindow(ShiftJisToUtf8(window->title).c_str(), origin.x, origin.y,
                                                width > 0 ? width : 1, height > 0 ? height : 1);
  if (!sdlWindow) return;
  SdlSetIcon(sdlWindow, wm::IconGroupOf(window->icon));
  window->backendData = sdlWindow;
  if (window->visible) SDL_ShowWindow(sdlWindow);
}

// While a full-screen device shows the window the placement waits in the
// record until the device leaves full screen.
void WindowChanged(HWND window) {
  SDL_Window* sdlWindow = SdlOf(window);
  if (!sdlWindow) return;
  if (!SdlShowsFullScreen(sdlWindow)) Place(window, sdlWindow);
  if (window->visible) {
    SDL_ShowWindow(sdlWindow);
  } else {
    SDL_HideWindow(sdlWindow);
  }
}

void WindowDestroyed(HWND window) {
  auto* sdlWindow = static_cast<SDL_Window*>(window->backendData);
  SdlWindowEnding(sdlWindow);
  EndSdlWindow(sdlWindow);
  window->backendData = nullptr;
}

}  // namespace backend
