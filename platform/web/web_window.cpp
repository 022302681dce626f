// The web backend's windowing: the main window is the canvas, shown at its
// client size; the page's events are turned into the window messages of the
// queue, each at the canvas' client position the window procedure expects;
// the page's focus is the application's activation. Frames are counted as
// zorbena-replay counts them, so that the page's pictures can be matched
// with a replay's.
#include <ctime>
#include <string>

#include "platform/backend.h"
#include "platform/backend_core.h"
#include "platform/pad_rules.h"
#include "platform/shift_jis.h"
#include "platform/web/web_gamepad.h"
#include "platform/web/web_page.h"
#include "platform/web/web_state.h"
#include "platform/web/web_touch.h"

#include <emscripten.h>

namespace web {

bool pageFocused = true;
int32_t framesRun = 0;
int32_t currentFrame = -1;
double currentFrameStart = 0;
uint8_t keyboardState[256];
bool messageShown = false;

}  // namespace web

namespace {

// The cursor in client pixels (in full screen: in the 320 x 240 picture).
POINT cursor{0, 0};
// The game's left button as it was last told.
bool leftHeld = false;

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// A canvas position as the window procedure sees it: client pixels of the
// main window; in full screen the picture's letterbox maps it onto the
// 320 x 240 display the game believes in, clamped to the picture's edges.
POINT ClientPoint(const web::PageEvent& event, HWND main) {
  double width = event.shownWidth > 0 ? event.shownWidth : 1, height = event.shownHeight > 0 ? event.shownHeight : 1;
  if (web::ShowsFullScreen()) {
    double fitted = width * kPictureHeight > height * kPictureWidth ? height * kPictureWidth / kPictureHeight : width;
    double left = (width - fitted) / 2, top = (height - fitted * kPictureHeight / kPictureWidth) / 2;
    int x = static_cast<int>((event.x - left) * kPictureWidth / fitted);
    int y = static_cast<int>((event.y - top) * kPictureWidth / fitted);
    return POINT{Clamp(x, 0, kPictureWidth - 1), Clamp(y, 0, kPictureHeight - 1)};
  }
  int clientWidth = wm::ClientWidth(main), clientHeight = wm::ClientHeight(main);
  return POINT{static_cast<LONG>(event.x * clientWidth / width), static_cast<LONG>(event.y * clientHeight / height)};
}

void Activate(bool active) {
  if (web::pageFocused == active) return;
  web::pageFocused = active;
  core::ActivationChanged(active);
}

// Takes one page event in; true when it posted a message.
bool Handle(const web::PageEvent& event) {
  HWND main = wm::MainWindow();
  switch (event.kind) {
    case web::PageEventKind::MouseMove:
      if (main) cursor = ClientPoint(event, main);
      return false;
    case web::PageEventKind::MouseDown:
    case web::PageEventKind::MouseUp: {
      if (!main || (event.code != 0 && event.code != 2)) return false;
      bool down = event.kind == web::PageEventKind::MouseDown;
      cursor = ClientPoint(event, main);
      if (event.code == 0) return web::LeftButtonChanged(down, cursor);
      core::MouseButtonChanged(false, down, cursor);
      return true;
    }
    case web::PageEventKind::KeyDown:
    case web::PageEventKind::KeyUp: {
      if (!main) return false;
      web::KeyChanged(static_cast<WPARAM>(event.code), event.kind == web::PageEventKind::KeyDown, event.repeat);
      return true;
    }
    case web::PageEventKind::Blur:
      Activate(false);
      return false;
    case web::PageEventKind::Focus:
      Activate(true);
      return false;
    case web::PageEventKind::MouseLeave:
    case web::PageEventKind::None:
      break;
  }
  return false;
}

void ShowMainWindow(HWND window) {
  if (window != wm::MainWindow() || web::ShowsFullScreen()) return;
  int width = wm::ClientWidth(window), height = wm::ClientHeight(window);
  web::SizeCanvas(kPictureWidth, kPictureHeight, width > 0 ? width : 1, height > 0 ? height : 1,
                  web::CanvasFit::Window);
}

// The picture's size in the cursor's pixels.
void CursorArea(HWND main, int* width, int* height) {
  *width = web::ShowsFullScreen() ? kPictureWidth : wm::ClientWidth(main);
  *height = web::ShowsFullScreen() ? kPictureHeight : wm::ClientHeight(main);
}

}  // namespace

namespace web {

void KeyChanged(WPARAM key, bool down, bool repeat) {
  if (int code = wm::KeyScanCode(key)) keyboardState[code] = down ? 0x80 : 0;
  core::KeyChanged(key, down, repeat);
}

bool LeftButtonChanged(bool pressed, POINT client) {
  pad::ButtonChange change = pad::LeftButtonChange(HoldFreeChosen(), pressed, &leftHeld);
  if (change == pad::ButtonChange::None) return false;
  core::MouseButtonChanged(true, change == pad::ButtonChange::Down, client);
  return true;
}

}  // namespace web

namespace backend {

void WindowCreated(HWND window) { ShowMainWindow(window); }
void WindowChanged(HWND window) { ShowMainWindow(window); }
void WindowDestroyed(HWND) {}

void BeforePeek() {}

// The page's events become messages. With none and the application
// active, the game runs a frame now; inactive, the browser has its turn
// until the page has an event.
void PumpEvents() {
  bool posted = false;
  for (web::PageEvent event = web::NextEventForGame(); event.kind != web::PageEventKind::None;
       event = web::NextEventForGame()) {
    posted = Handle(event) || posted;
  }
  HWND main = wm::MainWindow();
  if (main && wm::ApplicationActive()) {
    int width = 0, height = 0;
    CursorArea(main, &width, &height);
    posted = web::ReadPadsForGame(&cursor, width, height) || posted;
  }
  if (posted || wm::QuitPending()) return;
  if (!wm::ApplicationActive()) {
    web::WaitForPageEvent(100);
    return;
  }
  web::currentFrame = web::framesRun++;
  web::currentFrameStart = web::Now();
}

// The cursor's client pixel put at the client origin, in full screen too.
bool CursorScreenPosition(POINT* point) {
  HWND main = wm::MainWindow();
  POINT origin = main ? wm::ClientOrigin(main) : POINT{0, 0};
  *point = POINT{origin.x + cursor.x, origin.y + cursor.y};
  return true;
}

// Hidden over the canvas while the game draws its own.
void SetSystemCursorVisible(bool visible) { web::ShowPointer(visible); }

// The page has no box to show: the message is its line under the canvas,
// as the desktop writes it where it has no box ("TITLE: TEXT", or the text).
void ShowMessageBox(const char* text, const char* caption) {
  std::string message = ShiftJisToUtf8(text ? text : "");
  std::string title = caption ? ShiftJisToUtf8(caption) : "";
  std::string line = title.empty() ? message : title + ": " + message;
  web::ShowPageLine(line.c_str());
  web::messageShown = true;
}

void Wait(DWORD milliseconds) { emscripten_sleep(milliseconds); }

uint32_t CalendarTime() { return static_cast<uint32_t>(std::time(nullptr)); }

RECT DesktopRect() {
  int width = 0, height = 0;
  web::ScreenSize(&width, &height);
  if (width <= 0 || height <= 0) return RECT{0, 0, 640, 480};
  return RECT{0, 0, width, height};
}

}  // namespace backend
