// SDL presentation of the software device's back buffer, at 4:3 over the
// window, centred, black bars around it (1:1 in a 320 x 240 client area, 2:1
// in 640 x 480, the display's height or width in desktop full screen), paced
// at 60 frames a second.
//
// The three device kinds are three ways to the window:
// - HAL with hardware vertex processing: an accelerated renderer with vsync
//   when the display runs at 60 Hz, else without (renderer_picture.h);
// - HAL with software vertex processing: an accelerated renderer without vsync;
// - REF: the processor draws into the window's surface, as it does for a
//   HAL device whose accelerated renderer is itself a software rasterizer
//   (window_surface.h).
// Without vsync (or when the renderer refuses it) each present waits for the
// next frame's deadline (frame_wait.h).
//
// A full-screen device (Windowed false) puts the window in desktop full
// screen. It is lost from the moment its window loses the input focus until
// it has it again, and then needs a reset (LossAfterFocus in platform/backend_core.h). The
// focus is read live: pending events are taken in first, since the window
// system changes it whether or not the game reads its messages.
//
// A picture that SDL fails to show makes the present fail with
// D3DERR_DRIVERINTERNALERROR (the device is not lost: nothing brings it
// back), and SDL's reason is told once on the standard error.
#include <SDL.h>

#include <cstdint>
#include <cstdio>

#include "platform/backend.h"
#include "platform/backend_core.h"
#include "platform/sdl/frame_wait.h"
#include "platform/sdl/renderer_picture.h"
#include "platform/sdl/sdl_full_screen_key.h"
#include "platform/sdl/sdl_present.h"
#include "platform/sdl/sdl_wayland.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/window_surface.h"
#include "platform/sdl/x11_window.h"

namespace presenter {

using Loss = DeviceLoss;

struct Presenter {
  SDL_Window* window = nullptr;
  // Null renderer: the processor draws into the window's surface instead.
  RendererPicture rendered;
  bool intoSurface = false;
  WindowSurfacePicture surfacePicture;
  // frame_drawing::PictureVersion of the back buffer surfacePicture took.
  uint64_t takenVersion = 0;
  bool hasPicture = false;
  bool fullScreen = false;
  bool hadFocus = false;
  bool failureTold = false;
  Loss loss = Loss::None;
  FramePace pace;
};

namespace {

// The one device being shown (the game has one device at a time).
Presenter* shown = nullptr;

// Full screen through SDL, where the window is not an X11 one. A change SDL
// refuses leaves the window as it was (SDL keeps its old flags), where the
// picture is letterboxed to the window all the same, so the game goes on;
// the player is told why the window did not change.
void SetFullScreenBySdl(SDL_Window* window, bool fullScreen) {
  if (SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) return;
  std::fprintf(stderr, "zorbena: the window cannot %s full screen: %s\n", fullScreen ? "enter" : "leave",
               SDL_GetError());
}

void ApplyFullScreen(Presenter* presenter, const D3DPRESENT_PARAMETERS& params) {
  bool fullScreen = !params.Windowed;
  if (fullScreen == presenter->fullScreen) return;
  presenter->fullScreen = fullScreen;
  if (fullScreen) SdlNoteFullScreenEntered(presenter->window);
  if (!X11SetFullScreen(presenter->window, fullScreen)) SetFullScreenBySdl(presenter->window, fullScreen);
  if (!fullScreen) SdlPlaceAsRecorded(presenter->window);
}

bool Focused(SDL_Window* window) { return (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0; }

// The window's focus as the window system has it now.
bool FocusedNow(SDL_Window* window) {
  SDL_PumpEvents();
  return Focused(window);
}

// A recording being played has the script's loss instead.
void UpdateLoss(Presenter* presenter, bool focused) {
  if (playback::Playing()) return;
  presenter->hadFocus = presenter->hadFocus || focused;
  presenter->loss = LossAfterFocus(presenter->loss, presenter->fullScreen, presenter->hadFocus, focused);
}

// True when the picture was shown.
bool Draw(Presenter* presenter) {
  if (presenter->intoSurface) return DrawIntoWindowSurface(presenter->window, &presenter->surfacePicture);
  return DrawRendererPicture(&presenter->rendered);
}

HRESULT Failed(Presenter* presenter) {
  if (!presenter->failureTold) std::fprintf(stderr, "zorbena: the picture cannot be shown: %s\n", SDL_GetError());
  presenter->failureTold = true;
  return D3DERR_DRIVERINTERNALERROR;
}

}  // namespace

bool DesktopDisplayMode(D3DDISPLAYMODE* mode) {
  SDL_DisplayMode desktop;
  if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDesktopDisplayMode(0, &desktop) != 0) return false;
  D3DFORMAT format = SDL_BITSPERPIXEL(desktop.format) == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
  *mode = D3DDISPLAYMODE{static_cast<UINT>(desktop.w), static_cast<UINT>(desktop.h),
                         static_cast<UINT>(desktop.refresh_rate), format};
  return true;
}

Presenter* Open(HWND window, D3DDEVTYPE type, DWORD behaviourFlags, const D3DPRESENT_PARAMETERS& params) {
  SDL_Window* sdlWindow = SdlWindowOf(window);
  if (!sdlWindow || shown) return nullptr;
  // The reference device draws into the window's surface; so does a hardware
  // one whose renderer turns out to rasterize in software. Not where windows
  // have no surface of their own (Wayland): there the renderer draws.
  bool surfaces = SdlHasWindowSurfaces();
  bool intoSurface = surfaces && type != D3DDEVTYPE_HAL;
  RendererPicture rendered;
  if (!intoSurface) {
    bool vsync = false;
    SDL_Renderer* renderer = CreatePictureRenderer(sdlWindow, behaviourFlags, &vsync);
    if (!renderer) return nullptr;
    if (surfaces && RendersInSoftware(renderer)) {
      SDL_DestroyRenderer(renderer);
      intoSurface = true;
    } else if (!OpenRendererPicture(renderer, vsync, &rendered)) {
      return nullptr;
    }
  }
  auto* presenter = new Presenter;
  presenter->window = sdlWindow;
  presenter->rendered = rendered;
  presenter->intoSurface = intoSurface;
  presenter->hadFocus = FocusedNow(sdlWindow);
  ApplyFullScreen(presenter, params);
  StartFramePace(&presenter->pace);
  shown = presenter;
  return presenter;
}

HRESULT CooperativeLevel(Presenter* presenter) {
  if (playback::Playing()) return playback::CooperativeLevel();
  UpdateLoss(presenter, FocusedNow(presenter->window));
  // A program asked to quit waits for no display: its recovery ends, so that
  // it goes on to take its quit message.
  if (presenter->loss == Loss::Lost && SdlQuitRequested()) presenter->loss = Loss::NotReset;
  return CooperativeLevelOf(presenter->loss);
}

HRESULT Reset(Presenter* presenter, const D3DPRESENT_PARAMETERS& params) {
  UpdateLoss(presenter, FocusedNow(presenter->window));
  if (presenter->loss == Loss::Lost || (playback::Playing() && !playback::Reset())) return D3DERR_DEVICELOST;
  ApplyFullScreen(presenter, params);
  presenter->loss = Loss::None;
  StartFramePace(&presenter->pace);
  return D3D_OK;
}

// Every draw is drawn on the game's thread: the window is measured in processor time, which a drawing thread does
// not lower.
int DrawingThreads() { return 0; }

// A lost device shows nothing but keeps the pace, so that frames that run
// before the deactivation is taken in do not spin; so does a failed one.
HRESULT Present(Presenter* presenter, const Surface& backBuffer) {
  UpdateLoss(presenter, Focused(presenter->window));
  if (presenter->loss != Loss::None || (playback::Playing() && playback::CooperativeLevel() != D3D_OK)) {
    WaitForNextFrame(&presenter->pace);
    return D3DERR_DEVICELOST;
  }
  bool shownNow = true;
  frame_drawing::WaitForDrawing();
  if (presenter->intoSurface) {
    // A frame that left the pixels as they were taken needs no compare.
    uint64_t version = frame_drawing::PictureVersion();
    if (version != presenter->takenVersion) {
      TakePicture(&presenter->surfacePicture, backBuffer.pixels, backBuffer.pitch);
      presenter->takenVersion = version;
    }
  } else {
    shownNow = UpdateRendererPicture(&presenter->rendered, backBuffer.pixels, backBuffer.pitch);
  }
  presenter->hasPicture = true;
  shownNow = Draw(presenter) && shownNow;
  if (!presenter->rendered.vsync) WaitForNextFrame(&presenter->pace);
  return shownNow ? D3D_OK : Failed(presenter);
}

void Close(Presenter* presenter) {
  if (!presenter) return;
  ReleaseRendererPicture(&presenter->rendered);
  ReleaseWindowSurfacePicture(&presenter->surfacePicture);
  if (shown == presenter) shown = nullptr;
  if (presenter->fullScreen) {
    presenter->fullScreen = false;
    if (!X11SetFullScreen(presenter->window, false)) SetFullScreenBySdl(presenter->window, false);
  }
  delete presenter;
}

}  // namespace presenter

bool SdlShowsFullScreen(SDL_Window* window) {
  return presenter::shown && presenter::shown->window == window && presenter::shown->fullScreen;
}

bool SdlPresentationViewport(SDL_Window* window, SDL_Rect* viewport) {
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  *viewport = SDL_Rect{0, 0, width, height};
  if (!SdlShowsFullScreen(window)) return false;
  *viewport = SdlPictureRect(width, height);
  return true;
}

void SdlWindowEnding(SDL_Window* window) {
  presenter::Presenter* presenter = presenter::shown;
  if (!presenter || presenter->window != window) return;
  ReleaseRendererPicture(&presenter->rendered);
  ReleaseWindowSurfacePicture(&presenter->surfacePicture);
  // Full screen ends with the window: there is no window to give back.
  presenter->fullScreen = false;
  presenter->window = nullptr;
}

void SdlPictureLost(SDL_Window* window, bool showNow) {
  presenter::Presenter* presenter = presenter::shown;
  if (!presenter || presenter->window != window) return;
  WindowSurfacePictureLost(&presenter->surfacePicture);
  if (showNow && presenter->hasPicture) presenter::Draw(presenter);
}
