// SDL presentation of the software device's back buffer: a streaming
// texture stretched with nearest sampling over the window (logical size
// 320 x 240: 1:1 in a 320 x 240 client area, 2:1 in 640 x 480, 4:3 with black
// bars in desktop full screen), paced at 60 frames a second.
//
// The three device kinds are three renderers:
// - HAL with hardware vertex processing: an accelerated renderer with vsync
//   when the display runs at 60 Hz (59 to 61), else without;
// - HAL with software vertex processing: an accelerated renderer without vsync;
// - REF: SDL's software renderer.
// Without vsync (or when the renderer refuses it) each present waits for the
// next absolute 1/60 s deadline on the performance counter: it sleeps most of
// the way and spins the last millisecond.
//
// A full-screen device (Windowed false) puts the window in desktop full
// screen; it is lost while its window has no input focus, and needs a reset
// once focused again.
#include <SDL.h>

#include "platform/presenter.h"
#include "platform/sdl/sdl_present.h"
#include "platform/sdl/sdl_window.h"

namespace presenter {

enum class Loss { None, Lost, NotReset };

struct Presenter {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  bool vsync = false;
  bool fullScreen = false;
  Loss loss = Loss::None;
  // Frame deadlines: base + frame / 60 s on the performance counter.
  uint64_t deadlineBase = 0;
  uint64_t deadlineFrame = 0;
};

namespace {

constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 240;
constexpr uint64_t kFramesPerSecond = 60;

// The one device being shown (the game has one device at a time).
Presenter* shown = nullptr;

bool DisplayRunsAt60Hz(SDL_Window* window) {
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window, &mode) != 0) return false;
  return mode.refresh_rate >= 59 && mode.refresh_rate <= 61;
}

void ApplyFullScreen(Presenter* presenter, const D3DPRESENT_PARAMETERS& params) {
  presenter->fullScreen = !params.Windowed;
  SDL_SetWindowFullscreen(presenter->window, presenter->fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void UpdateLoss(Presenter* presenter) {
  bool focused = (SDL_GetWindowFlags(presenter->window) & SDL_WINDOW_INPUT_FOCUS) != 0;
  if (presenter->fullScreen && !focused) {
    presenter->loss = Loss::Lost;
  } else if (presenter->loss == Loss::Lost && focused) {
    presenter->loss = Loss::NotReset;
  }
}

void RestartDeadlines(Presenter* presenter) {
  presenter->deadlineBase = SDL_GetPerformanceCounter();
  presenter->deadlineFrame = 0;
}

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
  while (now < deadline) {
    uint64_t remainingMicroseconds = (deadline - now) * 1000000 / frequency;
    if (remainingMicroseconds > 2000) SDL_Delay(static_cast<Uint32>((remainingMicroseconds - 1000) / 1000));
    now = SDL_GetPerformanceCounter();
  }
}

SDL_Renderer* CreateRenderer(SDL_Window* window, D3DDEVTYPE type, DWORD behaviourFlags, bool* vsync) {
  Uint32 flags = SDL_RENDERER_SOFTWARE;
  bool wantVsync = false;
  if (type == D3DDEVTYPE_HAL) {
    flags = SDL_RENDERER_ACCELERATED;
    wantVsync = (behaviourFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING) && DisplayRunsAt60Hz(window);
    if (wantVsync) flags |= SDL_RENDERER_PRESENTVSYNC;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
  if (!renderer) return nullptr;
  SDL_RendererInfo info;
  *vsync = wantVsync && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
  return renderer;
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
  // Crisp pixels: nearest sampling for every texture made from here on.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  bool vsync = false;
  SDL_Renderer* renderer = CreateRenderer(sdlWindow, type, behaviourFlags, &vsync);
  if (!renderer) return nullptr;
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           kPictureWidth, kPictureHeight);
  if (!texture || SDL_RenderSetLogicalSize(renderer, kPictureWidth, kPictureHeight) != 0) {
    if (texture) SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    return nullptr;
  }
  // The back buffer's alpha byte means nothing: the picture is opaque.
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  auto* presenter = new Presenter;
  presenter->window = sdlWindow;
  presenter->renderer = renderer;
  presenter->texture = texture;
  presenter->vsync = vsync;
  ApplyFullScreen(presenter, params);
  RestartDeadlines(presenter);
  shown = presenter;
  return presenter;
}

HRESULT CooperativeLevel(Presenter* presenter) {
  UpdateLoss(presenter);
  switch (presenter->loss) {
    case Loss::Lost:
      return D3DERR_DEVICELOST;
    case Loss::NotReset:
      return D3DERR_DEVICENOTRESET;
    case Loss::None:
      break;
  }
  return D3D_OK;
}

HRESULT Reset(Presenter* presenter, const D3DPRESENT_PARAMETERS& params) {
  UpdateLoss(presenter);
  if (presenter->loss == Loss::Lost) return D3DERR_DEVICELOST;
  ApplyFullScreen(presenter, params);
  presenter->loss = Loss::None;
  RestartDeadlines(presenter);
  return D3D_OK;
}

HRESULT Present(Presenter* presenter, const Surface& backBuffer) {
  UpdateLoss(presenter);
  if (presenter->loss != Loss::None) return D3DERR_DEVICELOST;
  SDL_UpdateTexture(presenter->texture, nullptr, backBuffer.pixels, backBuffer.pitch * 4);
  SDL_SetRenderDrawColor(presenter->renderer, 0, 0, 0, 255);
  SDL_RenderClear(presenter->renderer);
  SDL_RenderCopy(presenter->renderer, presenter->texture, nullptr, nullptr);
  SDL_RenderPresent(presenter->renderer);
  if (!presenter->vsync) WaitForNextDeadline(presenter);
  return D3D_OK;
}

void Close(Presenter* presenter) {
  if (!presenter) return;
  SDL_DestroyTexture(presenter->texture);
  SDL_DestroyRenderer(presenter->renderer);
  if (presenter->fullScreen) SDL_SetWindowFullscreen(presenter->window, 0);
  if (shown == presenter) shown = nullptr;
  delete presenter;
}

}  // namespace presenter

bool SdlPresentationViewport(SDL_Window* window, SDL_Rect* viewport) {
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  *viewport = SDL_Rect{0, 0, width, height};
  if (!presenter::shown || presenter::shown->window != window || !presenter::shown->fullScreen) return false;
  // The same fit as the renderer's logical size: the whole width or the whole
  // height, the other side at 4:3, centred.
  if (width * presenter::kPictureHeight > height * presenter::kPictureWidth) {
    float scale = static_cast<float>(height) / presenter::kPictureHeight;
    viewport->w = static_cast<int>(SDL_floor(presenter::kPictureWidth * scale));
    viewport->x = (width - viewport->w) / 2;
  } else {
    float scale = static_cast<float>(width) / presenter::kPictureWidth;
    viewport->h = static_cast<int>(SDL_floor(presenter::kPictureHeight * scale));
    viewport->y = (height - viewport->h) / 2;
  }
  return true;
}
