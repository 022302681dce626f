#include "platform/web/web_gamepad.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/backend.h"
#include "platform/pad_rules.h"
#include "platform/web/web_page.h"
#include "platform/web/web_state.h"

namespace {

// The standard layout's button of each pad::Button, in its order.
constexpr int kStandardButtons[pad::kButtonCount] = {0, 1, 2, 3, 8, 9, 4, 5, 7, 12, 13, 14, 15};
constexpr int kStandardButtonCount = 16;
constexpr int kRightTrigger = 7;
// A pause longer than this (a hidden page) moves the cursor no further
// than this much time would.
constexpr double kLongestStep = 0.1;

// clang-format off
// Every standard pad's buttons (their values, 0 to 1) and left stick
// together: a button pressed on any; the stick pushed furthest. Returns
// how many pads there are. A page the browser keeps from the pads (not a
// secure context, or an embedding that forbids them) has none.
// The browser's first look at the pads in a frame costs some 40 us even
// with none there, so while no pad is seen they are looked at only after a
// 'gamepadconnected' event (web_page.cpp) and twice a second besides.
EM_JS(int, PageReadPads, (double* out), {
  var z = Module.zorbena;
  for (var i = 0; i < 18; ++i) HEAPF64[(out >> 3) + i] = 0;
  var now = performance.now();
  if (!z.padsSeen && !z.padConnected && now - (z.padsLookedAt || -1e9) < 500) return 0;
  z.padConnected = false;
  z.padsLookedAt = now;
  var pads = [];
  try {
    pads = navigator.getGamepads ? navigator.getGamepads() : [];
  } catch (error) {
  }
  var count = 0;
  var furthest = 0;
  for (var p = 0; p < pads.length; ++p) {
    var pad = pads[p];
    if (!pad || !pad.connected || pad.mapping !== 'standard') continue;
    ++count;
    for (var b = 0; b < 16 && b < pad.buttons.length; ++b) {
      var button = pad.buttons[b];
      var value = Math.max(button.value || 0, button.pressed ? 1 : 0);
      var at = (out >> 3) + b;
      HEAPF64[at] = Math.max(HEAPF64[at], value);
    }
    var x = pad.axes[0] || 0, y = pad.axes[1] || 0;
    if (x * x + y * y > furthest) {
      furthest = x * x + y * y;
      HEAPF64[(out >> 3) + 16] = x;
      HEAPF64[(out >> 3) + 17] = y;
    }
  }
  z.padsSeen = count > 0;
  return count;
});
// clang-format on

struct PadReading {
  bool pressed[pad::kButtonCount];
  double x, y;
};

bool connected = false;
bool buttonHeld[pad::kButtonCount];
bool leftHeld = false;
// The cursor where the pad left it, to the fraction of a pixel, and the
// client pixel it gave: a cursor moved since (by the mouse) is taken up
// from where it is.
double padX = 0, padY = 0;
POINT padCursor{-1, -1};
double lastReading = 0;
// The stick's direction in a dialog, by axis (x, y).
int dialogStick[2] = {0, 0};

PadReading Read() {
  double values[kStandardButtonCount + 2];
  connected = PageReadPads(values) > 0;
  PadReading reading{};
  for (int index = 0; index < pad::kButtonCount; ++index) {
    int standard = kStandardButtons[index];
    double threshold = standard == kRightTrigger ? pad::kTriggerPressed : 0.5;
    reading.pressed[index] = values[standard] >= threshold;
  }
  reading.x = std::clamp(values[kStandardButtonCount], -1.0, 1.0);
  reading.y = std::clamp(values[kStandardButtonCount + 1], -1.0, 1.0);
  return reading;
}

void MoveCursor(const PadReading& reading, double seconds, POINT* cursor, int width, int height) {
  pad::Velocity velocity = pad::StickVelocity(reading.x, reading.y);
  if (velocity.x == 0 && velocity.y == 0) return;
  if (cursor->x != padCursor.x || cursor->y != padCursor.y) {
    padX = cursor->x + 0.5;
    padY = cursor->y + 0.5;
  }
  // Both axes move by the same number of pixels: the speed is in widths.
  padX = std::clamp(padX + velocity.x * seconds * width, 0.0, static_cast<double>(width));
  padY = std::clamp(padY + velocity.y * seconds * width, 0.0, static_cast<double>(height));
  padCursor = POINT{std::clamp(static_cast<int>(std::floor(padX)), 0, std::max(width - 1, 0)),
                    std::clamp(static_cast<int>(std::floor(padY)), 0, std::max(height - 1, 0))};
  *cursor = padCursor;
}

}  // namespace

namespace web {

bool ReadPadsForGame(POINT* cursor, int width, int height) {
  double now = Now();
  double seconds = lastReading > 0 ? std::min((now - lastReading) / 1000, kLongestStep) : 0;
  lastReading = now;
  PadReading reading = Read();
  MoveCursor(reading, seconds, cursor, width, height);
  bool posted = false, left = false;
  for (int index = 0; index < pad::kButtonCount; ++index) {
    pad::GameInput input = pad::GameInputOf(static_cast<pad::Button>(index));
    bool pressed = reading.pressed[index];
    left = left || (input.leftButton && pressed);
    if (pressed == buttonHeld[index]) continue;
    buttonHeld[index] = pressed;
    if (!input.key) continue;
    KeyChanged(input.key, pressed, false);
    posted = true;
  }
  if (left != leftHeld) {
    leftHeld = left;
    posted = LeftButtonChanged(left, *cursor) || posted;
  }
  return posted;
}

bool ReadPadsForDialog(DialogState& dialog) {
  PadReading reading = Read();
  bool acted = false;
  for (int index = 0; index < pad::kButtonCount; ++index) {
    bool pressed = reading.pressed[index];
    if (pressed == buttonHeld[index]) continue;
    buttonHeld[index] = pressed;
    acted = true;
    dialogs::PadButton(dialog, pad::DialogInputOf(static_cast<pad::Button>(index)), pressed);
  }
  const double axes[2] = {reading.x, reading.y};
  for (int axis = 0; axis < 2; ++axis) {
    int direction = pad::DialogStickDirection(dialogStick[axis], axes[axis]);
    if (direction != 0 && direction != dialogStick[axis]) {
      dialogs::PadStep(dialog, direction < 0);
      acted = true;
    }
    dialogStick[axis] = direction;
  }
  return acted;
}

bool PadsConnected() { return connected; }

}  // namespace web
