// What a gamepad is to the game, the same on the desktop and in the page:
// the stick's speed curve, the game's input each button stands for (in the
// game and in a dialog), and the left button of the hold-free mode, where
// one press starts the charge and the next one throws. A pad has no input
// of its own in the game: it moves the cursor, holds the left button and
// presses keys, as the mouse and the keyboard do.
#pragma once

#include "platform/win32.h"

namespace pad {

// The pad's controls by their place on a standard pad: South is A on the
// common layout, East B, West X, North Y; Back and Start the two small
// buttons in the middle; the right trigger counts as a button once pulled
// halfway.
enum class Button {
  South,
  East,
  West,
  North,
  Back,
  Start,
  LeftShoulder,
  RightShoulder,
  RightTrigger,
  Up,
  Down,
  Left,
  Right,
};
constexpr int kButtonCount = 13;

// How far the right trigger (0 to 1) is pulled before it counts as pressed.
constexpr double kTriggerPressed = 0.5;
// The stick's dead zone: a stick at rest reads a little off its centre.
constexpr double kDeadZone = 0.15;

// The cursor's speed in picture widths per second for a stick pushed
// `deflection` (0 to 1, more is taken as 1) out of its centre: nothing in
// the dead zone, then growing with the square of the way beyond it, so that
// a light push aims pixel by pixel and a full one crosses the picture in a
// second.
double StickSpeed(double deflection);

struct Velocity {
  double x, y;  // picture widths per second, y downwards
};
// The cursor's velocity for the stick's two axes (-1 to 1, y downwards):
// along the stick's direction at StickSpeed of its deflection.
Velocity StickVelocity(double x, double y);

// What a button is in the game: the left mouse button, or a key by its
// virtual key (0: nothing). No button quits: Esc and the close box stay
// the only ways out, so a pad in a player's lap never ends a game.
struct GameInput {
  bool leftButton;
  WPARAM key;
};
GameInput GameInputOf(Button button);

// What a button does in a dialog: the directions step the focus from
// control to control, South presses the focused control (as Space does),
// Start the default button (as Return does). No button cancels.
enum class DialogInput { None, Previous, Next, Press, DefaultButton };
DialogInput DialogInputOf(Button button);

// The stick in a dialog, as a direction pressed: -1 (up or left), +1 (down
// or right) or 0, with the axis' value (-1 to 1) beyond `kDialogStickPressed`
// pressing and inside `kDialogStickReleased` releasing, the state between
// keeping `previous`, so that a stick held at the threshold does not chatter.
constexpr double kDialogStickPressed = 0.6;
constexpr double kDialogStickReleased = 0.3;
int DialogStickDirection(int previous, double axis);

// What the game's left button does when the player's goes down (`pressed`)
// or up; `held` is whether the game's button is down, and is updated.
// Without `holdFree` every change is handed on as it comes; with it a press
// puts the game's button down when it is up and up when it is down, and a
// release does nothing.
enum class ButtonChange { None, Down, Up };
ButtonChange LeftButtonChange(bool holdFree, bool pressed, bool* held);

}  // namespace pad
