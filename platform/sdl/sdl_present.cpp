// SDL presentation of the software device's back buffer: a streaming
// texture drawn over the window at 4:3, centred, black bars around it (1:1 in
// a 320 x 240 client area, 2:1 in 640 x 480, the display's height or width in
// desktop full screen), paced at 60 frames a second.
//
// Pixels stay crisp: a whole-number scale is a nearest copy; any other scale
// is a nearest copy at the largest whole number that fits, then a smooth scale
// of that to the final size, so every game pixel shows at the same size with
// at most one blended screen pixel at its edges.
//
// The three device kinds are three renderers:
// - HAL with hardware vertex processing: an accelerated renderer with vsync
//   when the display runs at 60 Hz (59 to 61), else without;
// - HAL with software vertex processing: an accelerated renderer without vsync;
// - REF: the processor draws into the window's surface, as it does for a
//   HAL device whose accelerated renderer is itself a software rasterizer
//   (window_surface.h).
// Without vsync (or when the renderer refuses it) each present waits for the
// next absolute 1/60 s deadline on the performance counter: it sleeps to
// 200 us before it and spins the rest.
//
// A full-screen device (Windowed false) puts the window in desktop full
// screen. It is lost from the moment its window loses the input focus until
// it has it again, and then needs a reset. The focus is read live: pending
// events are taken in first, since the window system changes it whether or
// not the game reads its messages. A window that has not had the focus yet
// (the window manager has not answered) is not lost.
#include <SDL.h>
#include <time.h>

#include "platform/backend.h"
#include "platform/backend_core.h"
#include "platform/sdl/sdl_full_screen_key.h"
#include "platform/sdl/sdl_present.h"
#include "platform/sdl/sdl_wayland.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/window_surface.h"
#include "platform/sdl/x11_window.h"

SDL_Rect SdlPictureRect(int width, int height) {
  if (width * kPictureHeight > height * kPictureWidth) {
    int fitted = height * kPictureWidth / kPictureHeight;
    return SDL_Rect{(width - fitted) / 2, 0, fitted, height};
  }
  int fitted = width * kPictureHeight / kPictureWidth;
  return SDL_Rect{0, (height - fitted) / 2, width, fitted};
}

namespace presenter {

using Loss = DeviceLoss;

struct Presenter {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* picture = nullptr;
  // Drawing by the processor into the window's surface instead of the
  // renderer, which is then null.
  bool intoSurface = false;
  WindowSurfacePicture surfacePicture;
  // The picture at a whole-number scale, for a smooth scale to the rest;
  // made when a scale that is not a whole number is first needed.
  SDL_Texture* prescaled = nullptr;
  int prescale = 0;
  bool hasPicture = false;
  bool vsync = false;
  bool fullScreen = false;
  bool hadFocus = false;
  Loss loss = Loss::None;
  // Frame deadlines: base + frame / 60 s on the performance counter.
  uint64_t deadlineBase = 0;
  uint64_t deadlineFrame = 0;
};

namespace {

constexpr uint64_t kFramesPerSecond = 60;
constexpr uint64_t kSpinMicroseconds = 200;

// The one device being shown (the game has one device at a time).
Presenter* shown = nullptr;

bool DisplayRunsAt60Hz(SDL_Window* window) {
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window, &mode) != 0) return false;
  return mode.refresh_rate >= 59 && mode.refresh_rate <= 61;
}

void ApplyFullScreen(Presenter* presenter, const D3DPRESENT_PARAMETERS& params) {
  bool fullScreen = !params.Windowed;
  if (fullScreen == presenter->fullScreen) return;
  presenter->fullScreen = fullScreen;
  if (fullScreen) SdlNoteFullScreenEntered(presenter->window);
  if (!X11SetFullScreen(presenter->window, fullScreen)) {
    SDL_SetWindowFullscreen(presenter->window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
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
  if (focused) presenter->hadFocus = true;
  if (presenter->fullScreen && presenter->hadFocus && !focused) {
    presenter->loss = Loss::Lost;
  } else if (presenter->loss == Loss::Lost && focused) {
    presenter->loss = Loss::NotReset;
  }
}

void RestartDeadlines(Presenter* presenter) {
  presenter->deadlineBase = SDL_GetPerformanceCounter();
  presenter->deadlineFrame = 0;
}

// Sleeps to within kSpinMicroseconds of the deadline (a sleep wakes up to
// about 100 us late here), then spins the rest for precision.
void WaitForNextDeadline(Presenter* presenter) {
  uint64_t frequency = SDL_GetPerformanceFrequency();
  uint64_t frame = frequency / kFramesPerSecond;
  ++presenter->deadlineFrame;
  uint64_t deadline = presenter->deadlineBase + presenter->deadlineFrame * frequency / kFramesPerSecond;
  uint64_t now = SDL_GetPerformanceCounter();
  if (now > deadline + frame) {
    // More than a frame behind (a stall, a dragged window): keep the pace from
    // now instead of racing to catch up.
    RestartDeadlines(presenter);
    return;
  }
  if (now >= deadline) return;
  uint64_t spin = frequency * kSpinMicroseconds / 1000000;
  if (deadline - now > spin) {
    uint64_t sleepNanoseconds = (deadline - now - spin) * 1000000000 / frequency;
    timespec pause{static_cast<time_t>(sleepNanoseconds / 1000000000),
                   static_cast<long>(sleepNanoseconds % 1000000000)};
    nanosleep(&pause, nullptr);
  }
  while (SDL_GetPerformanceCounter() < deadline) {
  }
}

SDL_Renderer* CreateRenderer(SDL_Window* window, DWORD behaviourFlags, bool* vsync) {
  Uint32 flags = SDL_RENDERER_ACCELERATED;
  bool wantVsync = (behaviourFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING) && DisplayRunsAt60Hz(window);
  if (wantVsync) flags |= SDL_RENDERER_PRESENTVSYNC;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, flags);
  if (!renderer) return nullptr;
  SDL_RendererInfo info;
  *vsync = wantVsync && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
  return renderer;
}

// The picture at `scale` times its size, or null when that cannot be made
// (the picture is then drawn at the final size directly).
SDL_Texture* Prescaled(Presenter* presenter, int scale) {
  if (presenter->prescaled && presenter->prescale == scale) return presenter->prescaled;
  if (presenter->prescaled) SDL_DestroyTexture(presenter->prescaled);
  presenter->prescale = scale;
  presenter->prescaled = SDL_CreateTexture(presenter->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                           kPictureWidth * scale, kPictureHeight * scale);
  if (presenter->prescaled) {
    SDL_SetTextureBlendMode(presenter->prescaled, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(presenter->prescaled, SDL_ScaleModeLinear);
  }
  return presenter->prescaled;
}

void Draw(Presenter* presenter) {
  if (presenter->intoSurface) {
    DrawIntoWindowSurface(presenter->window, &presenter->surfacePicture);
    return;
  }
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(presenter->renderer, &width, &height) != 0) return;
  SDL_Rect target = SdlPictureRect(width, height);
  SDL_SetRenderDrawColor(presenter->renderer, 0, 0, 0, 255);
  SDL_RenderClear(presenter->renderer);
  int scale = target.w / kPictureWidth;
  bool whole = target.w == kPictureWidth * scale && target.h == kPictureHeight * scale;
  SDL_Texture* prescaled = whole || scale < 1 ? nullptr : Prescaled(presenter, scale);
  if (prescaled && SDL_SetRenderTarget(presenter->renderer, prescaled) == 0) {
    SDL_RenderCopy(presenter->renderer, presenter->picture, nullptr, nullptr);
    SDL_SetRenderTarget(presenter->renderer, nullptr);
    SDL_RenderCopy(presenter->renderer, prescaled, nullptr, &target);
  } else {
    SDL_RenderCopy(presenter->renderer, presenter->picture, nullptr, &target);
  }
  SDL_RenderPresent(presenter->renderer);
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
  bool vsync = false;
  SDL_Renderer* renderer = nullptr;
  // The reference device draws into the window's surface; so does a hardware
  // one whose renderer turns out to rasterize in software. Not where windows
  // have no surface of their own (Wayland): there the renderer draws.
  bool surfaces = SdlHasWindowSurfaces();
  bool intoSurface = surfaces && type != D3DDEVTYPE_HAL;
  if (!intoSurface) {
    renderer = CreateRenderer(sdlWindow, behaviourFlags, &vsync);
    if (!renderer) return nullptr;
    if (surfaces && RendersInSoftware(renderer)) {
      SDL_DestroyRenderer(renderer);
      renderer = nullptr;
      intoSurface = true;
      vsync = false;
    }
  }
  SDL_Texture* picture = nullptr;
  if (renderer) {
    picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kPictureWidth,
                                kPictureHeight);
    if (!picture) {
      SDL_DestroyRenderer(renderer);
      return nullptr;
    }
    // The back buffer's alpha byte means nothing: the picture is opaque.
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
  }
  auto* presenter = new Presenter;
  presenter->window = sdlWindow;
  presenter->renderer = renderer;
  presenter->picture = picture;
  presenter->intoSurface = intoSurface;
  presenter->vsync = vsync;
  presenter->hadFocus = FocusedNow(sdlWindow);
  ApplyFullScreen(presenter, params);
  RestartDeadlines(presenter);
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
  RestartDeadlines(presenter);
  return D3D_OK;
}

// A lost device shows nothing but keeps the pace, so that frames that run
// before the deactivation is taken in do not spin.
HRESULT Present(Presenter* presenter, const Surface& backBuffer) {
  UpdateLoss(presenter, Focused(presenter->window));
  if (presenter->loss != Loss::None || (playback::Playing() && playback::CooperativeLevel() != D3D_OK)) {
    WaitForNextDeadline(presenter);
    return D3DERR_DEVICELOST;
  }
  if (presenter->intoSurface) {
    TakePicture(&presenter->surfacePicture, backBuffer.pixels, backBuffer.pitch);
  } else {
    SDL_UpdateTexture(presenter->picture, nullptr, backBuffer.pixels, backBuffer.pitch * 4);
  }
  presenter->hasPicture = true;
  Draw(presenter);
  if (!presenter->vsync) WaitForNextDeadline(presenter);
  return D3D_OK;
}

void Close(Presenter* presenter) {
  if (!presenter) return;
  if (presenter->prescaled) SDL_DestroyTexture(presenter->prescaled);
  if (presenter->picture) SDL_DestroyTexture(presenter->picture);
  if (presenter->renderer) SDL_DestroyRenderer(presenter->renderer);
  ReleaseWindowSurfacePicture(&presenter->surfacePicture);
  if (shown == presenter) shown = nullptr;
  if (presenter->fullScreen) {
    presenter->fullScreen = false;
    if (!X11SetFullScreen(presenter->window, false)) SDL_SetWindowFullscreen(presenter->window, 0);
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

void SdlRepaint(SDL_Window* window) {
  presenter::Presenter* presenter = presenter::shown;
  if (presenter && presenter->window == window && presenter->hasPicture) presenter::Draw(presenter);
}
