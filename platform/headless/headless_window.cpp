// The headless backend's windowing: windows exist only as records on a
// desktop of fixed size, the cursor and the clock are the script's, the
// replay driver feeds the message queue, and a modal dialog is answered by
// the clicks of headless::dialogPresses.
#include <algorithm>
#include <cstdint>

#include "platform/backend_core.h"
#include "platform/headless/headless.h"

namespace headless {

std::function<void()> beforePeek;
std::function<void()> queueEmpty;

}  // namespace headless

namespace backend {

void WindowCreated(HWND) {}
void WindowChanged(HWND) {}
void WindowDestroyed(HWND) {}

void BeforePeek() {
  if (headless::beforePeek) headless::beforePeek();
}

void PumpEvents() {
  if (headless::queueEmpty) headless::queueEmpty();
}

// A script may put the cursor at any 32-bit client position: a screen
// position beyond the 32-bit range stays at its end, still on the same side
// of the window and, less the client origin, still far beyond the screen's
// edge the game clamps to.
bool CursorScreenPosition(POINT* point) {
  POINT origin{0, 0};
  if (HWND window = wm::MainWindow()) origin = wm::ClientOrigin(window);
  auto onScreen = [](LONG start, LONG offset) {
    return static_cast<LONG>(std::clamp<int64_t>(int64_t{start} + offset, INT32_MIN, INT32_MAX));
  };
  *point = POINT{onScreen(origin.x, headless::cursorClient.x), onScreen(origin.y, headless::cursorClient.y)};
  return true;
}

void SetSystemCursorVisible(bool) {}

void ShowMessageBox(const char*, const char*) {}

// The 9-point dialog font at 96 dpi: a 12-pixel cell, 6 pixels average width.
DialogBaseUnits DialogUnitsFor(const DialogTemplate&) { return DialogBaseUnits{6, 12}; }

bool RunModalDialog(DialogState& dialog) {
  for (int id : headless::dialogPresses) {
    if (dialog.ended) break;
    dialogs::Click(dialog, dialogs::IndexOfId(dialog, id));
  }
  return dialog.ended;
}

void Wait(DWORD) {}

uint32_t CalendarTime() { return headless::calendarTime; }

RECT DesktopRect() { return RECT{0, 0, headless::kDesktopWidth, headless::kDesktopHeight}; }

}  // namespace backend
