// Presentation in the page: the back buffer is put on the canvas, which holds
// 320 x 240 pixels shown crisp at the main window's client size (1:1 in a
// 320 x 240 client area, 2:1 in 640 x 480) where the page has room for it; a
// full-screen device asks the browser for full screen, where the page fits
// the picture to the screen at 4:3 with black bars.
//
// Frames are paced at 60 a second on any display refresh, on absolute
// deadlines as the desktop paces them (platform/frame_pace.h): after each
// present the browser has its turn until the first animation frame at or
// (by at most kEarlyMicroseconds) before the frame's deadline. More than a
// frame behind, the pace is kept from then on instead of racing to catch up.
//
// A full-screen device is lost while the page does not have the focus, and
// needs a reset once it has it again, as on the desktop.
#include <cmath>

#include "platform/backend.h"
#include "platform/backend_core.h"
#include "platform/frame_pace.h"
#include "platform/web/web_page.h"
#include "platform/web/web_state.h"

namespace presenter {

using Loss = DeviceLoss;

struct Presenter {
  HWND window = nullptr;
  bool fullScreen = false;
  bool hadFocus = false;
  Loss loss = Loss::None;
  FramePace pace;  // in microseconds of the page's clock
};

namespace {

constexpr int64_t kMicrosecondsPerSecond = 1000000;
// Animation frames come a little early or late; one up to this much before
// its deadline counts as on time, so that a 60 Hz display shows every frame.
constexpr int64_t kEarlyMicroseconds = 2000;

Presenter* shown = nullptr;

// A window shows the picture at its client size. Full screen shows it at
// the display's 320 x 240 until the browser grants the full screen: its
// window is placed at 320 x 240 with a caption, so its client area is
// smaller than the picture, which that size would squeeze.
void ShowAtClientSize(Presenter* presenter) {
  if (presenter->fullScreen) {
    web::SizeCanvas(kPictureWidth, kPictureHeight, kPictureWidth, kPictureHeight, web::CanvasFit::FullScreen);
    return;
  }
  int width = wm::ClientWidth(presenter->window), height = wm::ClientHeight(presenter->window);
  web::SizeCanvas(kPictureWidth, kPictureHeight, width > 0 ? width : 1, height > 0 ? height : 1,
                  web::CanvasFit::Window);
}

void ApplyFullScreen(Presenter* presenter, const D3DPRESENT_PARAMETERS& params) {
  presenter->fullScreen = !params.Windowed;
  web::WantFullScreen(presenter->fullScreen);
  ShowAtClientSize(presenter);
}

void UpdateLoss(Presenter* presenter) {
  bool focused = web::pageFocused;
  presenter->hadFocus = presenter->hadFocus || focused;
  presenter->loss = LossAfterFocus(presenter->loss, presenter->fullScreen, presenter->hadFocus, focused);
}

// The page's clock (milliseconds) in the pace's microseconds.
int64_t Microseconds(double milliseconds) { return std::llround(milliseconds * 1000); }

void WaitForNextDeadline(Presenter* presenter) {
  int64_t deadline = NextDeadline(&presenter->pace, kMicrosecondsPerSecond);
  int64_t time = Microseconds(web::WaitForAnimationFrame());
  while (time < deadline - kEarlyMicroseconds) time = Microseconds(web::WaitForAnimationFrame());
  if (FarBehind(time, deadline, kMicrosecondsPerSecond)) RestartPace(&presenter->pace, time);
}

}  // namespace

bool DesktopDisplayMode(D3DDISPLAYMODE* mode) {
  RECT desktop = backend::DesktopRect();
  *mode = D3DDISPLAYMODE{static_cast<UINT>(desktop.right - desktop.left),
                         static_cast<UINT>(desktop.bottom - desktop.top), 60, D3DFMT_X8R8G8B8};
  return true;
}

Presenter* Open(HWND window, D3DDEVTYPE, DWORD, const D3DPRESENT_PARAMETERS& params) {
  if (shown || !wm::IsLiveWindow(window)) return nullptr;
  auto* presenter = new Presenter;
  presenter->window = window;
  presenter->hadFocus = web::pageFocused;
  ApplyFullScreen(presenter, params);
  RestartPace(&presenter->pace, Microseconds(web::Now()));
  shown = presenter;
  return presenter;
}

HRESULT CooperativeLevel(Presenter* presenter) {
  UpdateLoss(presenter);
  return CooperativeLevelOf(presenter->loss);
}

HRESULT Reset(Presenter* presenter, const D3DPRESENT_PARAMETERS& params) {
  UpdateLoss(presenter);
  if (presenter->loss == Loss::Lost) return D3DERR_DEVICELOST;
  ApplyFullScreen(presenter, params);
  presenter->loss = Loss::None;
  RestartPace(&presenter->pace, Microseconds(web::Now()));
  return D3D_OK;
}

// Every draw is drawn at once: the page has no threads.
int DrawingThreads() { return 0; }

// A lost device shows nothing but keeps the pace.
HRESULT Present(Presenter* presenter, const Surface& backBuffer) {
  frame_drawing::WaitForDrawing();
  web::NoteFrameWork(web::Now() - web::currentFrameStart);
  UpdateLoss(presenter);
  if (presenter->loss != Loss::None) {
    WaitForNextDeadline(presenter);
    return D3DERR_DEVICELOST;
  }
  web::ShowPicture(backBuffer.pixels, backBuffer.pitch, backBuffer.width, backBuffer.height, web::currentFrame);
  WaitForNextDeadline(presenter);
  return D3D_OK;
}

void Close(Presenter* presenter) {
  if (!presenter) return;
  if (presenter->fullScreen) web::WantFullScreen(false);
  if (shown == presenter) shown = nullptr;
  delete presenter;
}

}  // namespace presenter

bool web::ShowsFullScreen() { return presenter::shown && presenter::shown->fullScreen; }
