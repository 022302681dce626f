// The SDL backend's windowing: one SDL window per top-level window, sized
// to its client area at the client origin; SDL events turned into the
// window messages of the queue; the cursor, the desktop and the clock.
// A window the user drags keeps its record's placement: the cursor is read
// relative to the SDL window and put at the record's client origin, so the
// game's client-relative mouse stays right wherever the window is.
// On a zoomed desktop (desktop_zoom.h) every position and size the game
// gives or reads is in its own pixels, the screen's divided by the zoom.
#include "platform/sdl/sdl_window.h"
#include "platform/backend.h"
#include "platform/backend_core.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/pad_rules.h"
#include "platform/resources.h"
#include "platform/sdl/desktop_zoom.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_full_screen_key.h"
#include "platform/sdl/sdl_gamepad.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_present.h"
#include "platform/sdl/sdl_start.h"
#include "platform/sdl/sdl_wayland.h"
#include "platform/sdl/x11_lost_display.h"
#include "platform/sdl/x11_resources.h"
#include "platform/sdl/x11_window.h"
#include "platform/shift_jis.h"

namespace {

// The windows' zoom, chosen when the backend starts.
int zoom = 1;
// The hold-free mode, and the game's left button as it was last told.
bool holdFree = false;
bool leftHeld = false;

SDL_Rect DesktopBounds() {
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(0, &bounds) != 0) return SDL_Rect{0, 0, 640, 480};
  return bounds;
}

// On X11, where SDL 2 leaves the desktop's scale to the program, the
// desktop's settings choose the zoom; elsewhere windows are scaled by the
// window system itself.
int ZoomFor(int byHand) {
  if (byHand >= 1) return ChooseZoom(byHand, nullptr, 0);
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || SDL_strcmp(driver, "x11") != 0) return 1;
  return ChooseZoom(0, SDL_getenv("GDK_SCALE"), X11XftDpi());
}

// A point of the game's desktop on the screen.
POINT ScreenPointOf(POINT game) {
  SDL_Rect bounds = DesktopBounds();
  return POINT{ScreenCoordinateOf(game.x, bounds.x, zoom), ScreenCoordinateOf(game.y, bounds.y, zoom)};
}

SDL_Window* SdlOf(HWND window) {
  return wm::IsLiveWindow(window) ? static_cast<SDL_Window*>(window->backendData) : nullptr;
}

// The window under an SDL window id, if it is one of ours and no dialog.
HWND WindowOfId(Uint32 id) {
  SDL_Window* sdlWindow = SDL_GetWindowFromID(id);
  HWND main = wm::MainWindow();
  return sdlWindow && SdlOf(main) == sdlWindow ? main : nullptr;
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

// The client area where the record has it. On X11 without waiting for the
// window manager's answer, which comes back as events.
void Place(HWND window, SDL_Window* sdlWindow) {
  POINT origin = ScreenPointOf(wm::ClientOrigin(window));
  int width = wm::ClientWidth(window) * zoom, height = wm::ClientHeight(window) * zoom;
  width = width > 0 ? width : 1;
  height = height > 0 ? height : 1;
  if (X11PlaceClient(sdlWindow, origin.x, origin.y, width, height)) return;
  SDL_SetWindowSize(sdlWindow, width, height);
  SDL_SetWindowPosition(sdlWindow, origin.x, origin.y);
}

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
      // No frame runs while the application is inactive; the window system
      // still gets the last picture back where something covered it.
      if (!wm::ApplicationActive()) SdlRepaint(SdlOf(window));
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
      POINT client = ClientPointOf(event.button.x, event.button.y);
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

SDL_Window* SdlWindowOf(HWND window) { return SdlOf(window); }

int SdlZoom() { return zoom; }

POINT SdlScreenPointOf(POINT game) { return ScreenPointOf(game); }

POINT SdlClientPointOf(int windowX, int windowY) { return ClientPointOf(windowX, windowY); }

// From the X server where it can be asked: SDL's position is the last
// motion event's, stale while the pointer rests and the window moves or
// changes size under it.
void SdlPointerInWindow(SDL_Window* sdlWindow, int* x, int* y) {
  if (!X11PointerInClient(sdlWindow, x, y)) ReadSdlPointer(sdlWindow, x, y);
}

void SdlLeftButtonChanged(bool pressed, POINT client) {
  pad::ButtonChange change = pad::LeftButtonChange(holdFree, pressed, &leftHeld);
  if (change != pad::ButtonChange::None) core::MouseButtonChanged(true, change == pad::ButtonChange::Down, client);
}

void SdlSetHoldFree(bool on) { holdFree = on; }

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
  zoom = ZoomFor(zoomByHand);
  StartSdlPads();
  return true;
}

void StopSdlBackend() {
  wm::ResetWindowManager();
  SDL_Quit();
}

namespace backend {

// Dialog windows get their SDL window from the dialog's own modal loop.
void WindowCreated(HWND window) {
  if (window->dialog) return;
  POINT origin = ScreenPointOf(wm::ClientOrigin(window));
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
  EndSdlWindow(static_cast<SDL_Window*>(window->backendData));
  window->backendData = nullptr;
}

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
  if (!any && !core::PlayingRecording() && !wm::ApplicationActive() && SDL_WaitEventTimeout(&event, 10)) {
    HandleEvent(event);
  }
  SdlReadPads();
}

// Window-relative mouse position (or the pad's cursor), in game pixels, put
// at the client origin; in full screen the picture's letterbox maps it onto
// the 320 x 240 display the game believes in, clamped to the picture's edges.
bool CursorScreenPosition(POINT* point) {
  HWND main = wm::MainWindow();
  SDL_Window* sdlWindow = SdlOf(main);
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
