// A recording played on a real display (zorbena --play, the page's opened
// recording): the script stands in for the player and the system. While it
// plays, the core takes the cursor, the keyboard state, the calendar time,
// the dialog's answer and the device's loss from the script, and its events
// are fed into the queue by `queueEmpty`; of the player's input only Esc and
// the close request reach the game, so that the showing can be ended. The
// window, the picture's pace (60 frames a second) and the sound stay real.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/backend_core.h"
#include "platform/direct3d9.h"
#include "platform/win32.h"

namespace playback {

struct Setup {
  uint32_t calendarTime;
  std::vector<int> dialogPresses;    // the controls the dialog's user clicks, by id
  std::function<void()> beforePeek;  // at the start of every PeekMessageA
  std::function<void()> queueEmpty;  // when PeekMessageA finds no message
};

void Start(Setup setup);
void Stop();

// The world the script sets: the cursor in pixels of the main window's
// client area, the keyboard state by DirectInput code.
extern POINT cursorClient;
extern uint8_t keyboardState[256];
// The script's device loss: lost until the next activation, then lost but
// resettable until a reset, as docs/replay-format.md has it.
void LoseDevice();
void Activating();

// What the core asks while playing.
const Setup& Current();
uint32_t CalendarTime();

}  // namespace playback
