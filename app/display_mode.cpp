// The three display modes and the placement of the main window for each.
#include "app/app.h"
#include "platform/recorder.h"

namespace {

// The outer size of a window with a client area of that size, in the style
// the placement is computed for.
void OuterSizeFor(int clientWidth, int clientHeight, int* width, int* height) {
  RECT rect{0, 0, clientWidth, clientHeight};
  AdjustWindowRect(&rect, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE);
  *width = rect.right - rect.left;
  *height = rect.bottom - rect.top;
}

void CentreWindow(int clientWidth, int clientHeight) {
  int width = 0, height = 0;
  OuterSizeFor(clientWidth, clientHeight, &width, &height);
  RECT desktop{0, 0, 0, 0};
  GetWindowRect(GetDesktopWindow(), &desktop);
  SetWindowPos(mainWindow, HWND_TOP, (desktop.right - width) / 2, (desktop.bottom - height) / 2, width, height,
               SWP_SHOWWINDOW);
}

}  // namespace

void ApplyDisplayMode(DisplayMode mode) {
  switch (mode) {
    case FullScreen320x240:
      SetWindowPos(mainWindow, HWND_TOP, 0, 0, 320, 240, SWP_SHOWWINDOW);
      break;
    case Window320x240:
      CentreWindow(320, 240);
      break;
    case Window640x480:
      CentreWindow(640, 480);
      break;
    default:
      return;
  }
  UpdateWindow(mainWindow);
  recorder::DisplayMode(mode);
}
