/*
 * Pure rules that turn pad sticks and buttons into pointer speed, game input and dialog input;
 * whatever must be remembered between calls is passed in by the caller.
 */
#include "platform/pad_rules.h"

#include <algorithm>
#include <cmath>

namespace pad {

double StickSpeed(double deflection) {
  double beyond = (std::min(deflection, 1.0) - kDeadZone) / (1.0 - kDeadZone);
  // The sign is tested before squaring, since a deflection inside the dead zone is negative here
  // and would square to a positive speed. Halfway from the dead zone to full gives 0.25.
  return beyond > 0 ? beyond * beyond : 0;
}

Velocity StickVelocity(double x, double y) {
  double deflection = std::hypot(x, y);
  double speed = StickSpeed(deflection);
  // Also keeps a centred stick from dividing by a zero deflection.
  if (speed == 0) return Velocity{0, 0};
  return Velocity{x / deflection * speed, y / deflection * speed};
}

GameInput GameInputOf(Button button) {
  switch (button) {
    case Button::South:
    case Button::RightTrigger:
      return GameInput{true, 0};
    case Button::West:
      return GameInput{false, 'X'};
    case Button::North:
      return GameInput{false, VK_F1};
    case Button::Back:
      return GameInput{false, VK_F2};
    default:
      return GameInput{false, 0};
  }
}

DialogInput DialogInputOf(Button button) {
  switch (button) {
    case Button::Up:
    case Button::Left:
      return DialogInput::Previous;
    case Button::Down:
    case Button::Right:
      return DialogInput::Next;
    case Button::South:
      return DialogInput::Press;
    case Button::Start:
      return DialogInput::DefaultButton;
    default:
      return DialogInput::None;
  }
}

int DialogStickDirection(int previous, double axis) {
  if (axis >= kDialogStickPressed) return 1;
  if (axis <= -kDialogStickPressed) return -1;
  if (std::fabs(axis) <= kDialogStickReleased) return 0;
  // Between the two thresholds the last direction holds, so a wavering stick does not repeat
  // steps.
  return previous;
}

ButtonChange LeftButtonChange(bool holdFree, bool pressed, bool* held) {
  if (!holdFree) {
    *held = pressed;
    return pressed ? ButtonChange::Down : ButtonChange::Up;
  }
  // In this mode each press flips `held` and releases are ignored: press, release, press gives
  // Down, None, Up.
  if (!pressed) return ButtonChange::None;
  *held = !*held;
  return *held ? ButtonChange::Down : ButtonChange::Up;
}

}  // namespace pad
