// The main window's procedure: mouse buttons into the input record, the
// display-mode keys, quitting, and the recovery of a lost device when the
// application is activated again.
#include "app/app.h"
#include "gfx/graphics.h"
#include "input/input.h"
#include "world/random.h"

namespace {

// F1 steps forward through the modes, F2 back; the device is reset only
// when the switch crosses between full screen and a window, and always
// before the window is placed.
void StepDisplayMode(bool forward) {
  if (forward) {
    displayMode = (displayMode + 1) % 3;
    if (displayMode != Window640x480) ResetGraphics();
  } else {
    displayMode = displayMode - 1;
    if (displayMode < 0) displayMode += 3;
    if (displayMode != Window320x240) ResetGraphics();
  }
  ApplyDisplayMode(displayMode);
}

void Activate(WPARAM wParam) {
  appActive = LOWORD(wParam) != 0;
  if (!appActive || !TestDeviceLost(true)) return;
  while (TestDeviceLost(false)) Sleep(50);
  ResetGraphics();
}

}  // namespace

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      SeedRandom(CalendarTimeSeconds());
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      break;
    case WM_ACTIVATEAPP:
      Activate(wParam);
      break;
    case WM_KEYDOWN:
      switch (wParam & 0xFF) {
        case VK_ESCAPE:
          PostQuitMessage(0);
          break;
        case VK_F1:
          StepDisplayMode(true);
          break;
        case VK_F2:
          StepDisplayMode(false);
          break;
        default:
          break;
      }
      break;
    case WM_LBUTTONDOWN:
      InputState.current.mouseLeft = 1;
      InputState.pressed.mouseLeft = 1;
      break;
    case WM_LBUTTONUP:
      InputState.current.mouseLeft = 0;
      InputState.pressed.mouseLeft = 0;
      break;
    case WM_RBUTTONDOWN:
      InputState.current.mouseRight = 1;
      InputState.pressed.mouseRight = 1;
      break;
    case WM_RBUTTONUP:
      InputState.current.mouseRight = 0;
      InputState.pressed.mouseRight = 0;
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
