// The SDL backend's cursor, desktop and clock. A window the user drags
// keeps its record's placement: the cursor is read relative to the SDL
// window and put at the record's client origin, so the game's
// client-relative mouse stays right wherever the window is.
// On a zoomed desktop (desktop_zoom.h) every position and size the game
// gives or reads is in its own pixels, the screen's divided by the zoom.
#include <ctime>

#include "platform/backend.h"
#include "platform/backend_core.h"
#include "platform/sdl/desktop_zoom.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/sdl_gamepad.h"
#include "platform/sdl/sdl_present.h"
#include "platform/sdl/sdl_state.h"
#include "platform/sdl/sdl_wayland.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/x11_window.h"

int sdl::zoom = 1;

using sdl::zoom;

namespace {

SDL_Rect DesktopBounds() {
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(0, &bounds) != 0) return SDL_Rect{0, 0, 640, 480};
  return bounds;
}

// A point of the game's desktop on the screen.
POINT ScreenPointOf(POINT game) {
  SDL_Rect bounds = DesktopBounds();
  return POINT{ScreenCoordinateOf(game.x, bounds.x, zoom), ScreenCoordinateOf(game.y, bounds.y, zoom)};
}

// A point of the SDL window in the game's client pixels.
POINT ClientPointOf(int windowX, int windowY) {
  return POINT{GameCoordinateOf(windowX, 0, zoom), GameCoordinateOf(windowY, 0, zoom)};
}

// The pointer relative to the window as SDL last heard of it. Where the
// pointer cannot be seen outside the window (Wayland), the last place it
// was seen inside stands.
void ReadSdlPointer(SDL_Window* sdlWindow, int* x, int* y) {
  if (SDL_GetMouseFocus() == sdlWindow || !SdlKnowsDesktopPositions()) {
    SDL_GetMouseState(x, y);
    return;
  }
  int windowX = 0, windowY = 0;
  SDL_GetGlobalMouseState(x, y);
  SDL_GetWindowPosition(sdlWindow, &windowX, &windowY);
  *x -= windowX;
  *y -= windowY;
}

}  // namespace

int SdlZoom() { return zoom; }

POINT SdlScreenPointOf(POINT game) { return ScreenPointOf(game); }

POINT SdlClientPointOf(int windowX, int windowY) { return ClientPointOf(windowX, windowY); }

// From the X server where it can be asked: SDL's position is the last
// motion event's, stale while the pointer rests and the window moves or
// changes size under it.
void SdlPointerInWindow(SDL_Window* sdlWindow, int* x, int* y) {
  if (!X11PointerInClient(sdlWindow, x, y)) ReadSdlPointer(sdlWindow, x, y);
}

namespace backend {

// Window-relative mouse position (or the pad's cursor), in game pixels, put
// at the client origin; in full screen the picture's letterbox maps it onto
// the 320 x 240 display the game believes in, clamped to the picture's edges.
bool CursorScreenPosition(POINT* point) {
  HWND main = wm::MainWindow();
  SDL_Window* sdlWindow = SdlWindowOf(main);
  int x = 0, y = 0;
  if (!sdlWindow) {
    SDL_GetGlobalMouseState(&x, &y);
    SDL_Rect bounds = DesktopBounds();
    *point = POINT{GameCoordinateOf(x, bounds.x, zoom), GameCoordinateOf(y, bounds.y, zoom)};
    return true;
  }
  if (!SdlPadCursor(sdlWindow, &x, &y)) SdlPointerInWindow(sdlWindow, &x, &y);
  SDL_Rect viewport;
  if (SdlPresentationViewport(sdlWindow, &viewport) && viewport.w > 0 && viewport.h > 0) {
    *point = LetterboxedCursor(x, y, viewport);
    return true;
  }
  POINT origin = wm::ClientOrigin(main), client = ClientPointOf(x, y);
  *point = POINT{origin.x + client.x, origin.y + client.y};
  return true;
}

void SetSystemCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void Wait(DWORD milliseconds) { SDL_Delay(milliseconds); }

uint32_t CalendarTime() { return static_cast<uint32_t>(std::time(nullptr)); }

RECT DesktopRect() {
  SDL_Rect bounds = DesktopBounds();
  return RECT{bounds.x, bounds.y, bounds.x + bounds.w / zoom, bounds.y + bounds.h / zoom};
}

}  // namespace backend
