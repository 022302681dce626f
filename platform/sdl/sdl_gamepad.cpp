/*
 * Turns game controllers into the game's keys, left button and cursor. Device events keep the list
 * of open pads; each SdlReadPads then polls them all, moves the cursor by the time elapsed, and
 * passes on only the buttons that changed. The cursor belongs to either the stick or the mouse:
 * pushing a stick takes it, and SdlMouseTakesCursor gives it back. Dialogs bypass the polling and
 * are driven by single SDL events through SdlPadInDialog.
 */
#include "platform/sdl/sdl_gamepad.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/backend_core.h"
#include "platform/pad_rules.h"
#include "platform/sdl/sdl_present.h"
#include "platform/sdl/sdl_window.h"

namespace {

// clang-format off
constexpr std::pair<SDL_GameControllerButton, pad::Button> kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A,             pad::Button::South},
    {SDL_CONTROLLER_BUTTON_B,             pad::Button::East},
    {SDL_CONTROLLER_BUTTON_X,             pad::Button::West},
    {SDL_CONTROLLER_BUTTON_Y,             pad::Button::North},
    {SDL_CONTROLLER_BUTTON_BACK,          pad::Button::Back},
    {SDL_CONTROLLER_BUTTON_START,         pad::Button::Start},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER,  pad::Button::LeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, pad::Button::RightShoulder},
    {SDL_CONTROLLER_BUTTON_DPAD_UP,       pad::Button::Up},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN,     pad::Button::Down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT,     pad::Button::Left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT,    pad::Button::Right},
};
// clang-format on

constexpr double kAxisRange = 32767.0;
// A pause longer than this (a dragged window, a stopped process) moves the
// cursor no further than this much time would.
constexpr double kLongestStep = 0.1;

// Holds open controllers only: SdlTakePadDevice opens and adds them, and closes them on removal.
std::vector<SDL_GameController*> pads;
// The buttons and the game's left button as the game was last told.
bool buttonHeld[pad::kButtonCount];
// The state before the hold-free rule, which SdlLeftButtonChanged applies with a record of its
// own.
bool leftHeld = false;
// The pad's cursor, in fractions of the picture's width and height, while
// it stands for the mouse's.
bool cursorActive = false;
double cursorX = 0, cursorY = 0;
Uint64 lastReading = 0;
// The stick's direction in a dialog, by axis (x, y).
int dialogStick[2] = {0, 0};

double Axis(SDL_GameController* controller, SDL_GameControllerAxis axis) {
  // The axis reaches -32768, which divided by 32767 falls just below -1; the clamp evens that out.
  return std::clamp(SDL_GameControllerGetAxis(controller, axis) / kAxisRange, -1.0, 1.0);
}

std::optional<pad::Button> ButtonOf(Uint8 sdlButton) {
  for (const auto& [from, to] : kButtons) {
    if (from == sdlButton) return to;
  }
  return std::nullopt;
}

// The part of the SDL window that shows the picture, in its pixels.
SDL_Rect PictureArea(SDL_Window* window) {
  SDL_Rect area{0, 0, 0, 0};
  if (SdlPresentationViewport(window, &area) && area.w > 0 && area.h > 0) return area;
  // With no usable viewport the picture is taken to fill the whole window.
  SDL_GetWindowSize(window, &area.w, &area.h);
  area.x = area.y = 0;
  return area;
}

// A fraction of 1.0 is allowed but would land one pixel outside: in a 640 wide area it gives 640,
// clamped to 639.
void CursorInWindow(SDL_Window* window, int* x, int* y) {
  SDL_Rect area = PictureArea(window);
  *x = area.x + std::clamp(static_cast<int>(std::floor(cursorX * area.w)), 0, std::max(area.w - 1, 0));
  *y = area.y + std::clamp(static_cast<int>(std::floor(cursorY * area.h)), 0, std::max(area.h - 1, 0));
}

// The stick of the pad pushed furthest moves the cursor for `seconds`.
void MoveCursor(SDL_Window* window, double seconds) {
  pad::Velocity fastest{0, 0};
  for (SDL_GameController* controller : pads) {
    pad::Velocity velocity =
        pad::StickVelocity(Axis(controller, SDL_CONTROLLER_AXIS_LEFTX), Axis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    if (std::hypot(velocity.x, velocity.y) > std::hypot(fastest.x, fastest.y)) fastest = velocity;
  }
  if (fastest.x == 0 && fastest.y == 0) return;
  SDL_Rect area = PictureArea(window);
  if (area.w <= 0 || area.h <= 0) return;
  if (!cursorActive) {
    int x = 0, y = 0;
    SdlPointerInWindow(window, &x, &y);
    // Starts from the mouse's place, so the cursor does not jump when the stick takes over. The
    // half aims at the pixel's middle, so that rounding down in CursorInWindow gives the same
    // pixel back.
    cursorX = (x - area.x + 0.5) / area.w;
    cursorY = (y - area.y + 0.5) / area.h;
    cursorActive = true;
  }
  // Both axes move by the same number of pixels: the speed is in widths.
  cursorX = std::clamp(cursorX + fastest.x * seconds, 0.0, 1.0);
  // In a 640 x 480 area, 0.05 widths is 32 pixels; times 640 / 480 it becomes 0.067 heights, again
  // 32 pixels.
  cursorY = std::clamp(cursorY + fastest.y * seconds * area.w / area.h, 0.0, 1.0);
}

bool Pressed(pad::Button button) {
  for (SDL_GameController* controller : pads) {
    // SDL reports triggers as axes, not buttons, so this one has no entry in kButtons and needs a
    // threshold.
    if (button == pad::Button::RightTrigger) {
      if (Axis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) >= pad::kTriggerPressed) return true;
      continue;
    }
    for (const auto& [from, to] : kButtons) {
      if (to == button && SDL_GameControllerGetButton(controller, from)) return true;
    }
  }
  return false;
}

POINT CursorClientPoint(SDL_Window* window) {
  int x = 0, y = 0;
  if (cursorActive) {
    CursorInWindow(window, &x, &y);
  } else {
    SdlPointerInWindow(window, &x, &y);
  }
  return SdlClientPointOf(x, y);
}

// Compares the state of all pads together with what the game was last told: a button held on two
// pads is released only when both let go.
void HandButtonsOn(SDL_Window* window) {
  bool left = false;
  for (int index = 0; index < pad::kButtonCount; ++index) {
    auto button = static_cast<pad::Button>(index);
    bool pressed = Pressed(button);
    pad::GameInput input = pad::GameInputOf(button);
    // Must come before the `continue`: a button that stays held still counts towards the left
    // button, though it has no change to tell.
    left = left || (input.leftButton && pressed);
    if (pressed == buttonHeld[index]) continue;
    buttonHeld[index] = pressed;
    if (input.key) core::KeyChanged(input.key, pressed, false);
  }
  if (left == leftHeld) return;
  leftHeld = left;
  SdlLeftButtonChanged(left, CursorClientPoint(window));
}

}  // namespace

// Opens no pad itself; that happens as SdlTakePadDevice receives the added events.
void StartSdlPads() { SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER); }

bool SdlTakePadDevice(const SDL_Event& event) {
  if (event.type == SDL_CONTROLLERDEVICEADDED) {
    // SDL tells of the pads there at the start too; each is opened once.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(event.cdevice.which);
    // In an added event `which` is a device index, which shifts as devices come and go, so open
    // pads are recognised by instance id.
    bool taken = std::any_of(pads.begin(), pads.end(), [id](SDL_GameController* controller) {
      return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) == id;
    });
    SDL_GameController* controller = taken ? nullptr : SDL_GameControllerOpen(event.cdevice.which);
    if (controller) pads.push_back(controller);
    return true;
  }
  if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
    // In a removed event `which` is the instance id instead. A pad that was never opened gives
    // null, which is not in the list, so nothing is closed.
    SDL_GameController* controller = SDL_GameControllerFromInstanceID(event.cdevice.which);
    auto found = std::find(pads.begin(), pads.end(), controller);
    if (found != pads.end()) {
      pads.erase(found);
      SDL_GameControllerClose(controller);
    }
    return true;
  }
  return false;
}

void SdlReadPads() {
  Uint64 now = SDL_GetPerformanceCounter();
  // The first reading has no earlier one to measure from and counts as no time.
  double seconds = lastReading ? static_cast<double>(now - lastReading) / SDL_GetPerformanceFrequency() : 0;
  // Stored before the return below, so time spent inactive is not added to the cursor's next step.
  lastReading = now;
  SDL_Window* window = SdlWindowOf(wm::MainWindow());
  if (!window || !wm::ApplicationActive()) return;
  MoveCursor(window, std::min(seconds, kLongestStep));
  HandButtonsOn(window);
}

bool SdlPadCursor(SDL_Window* window, int* x, int* y) {
  if (!cursorActive) return false;
  CursorInWindow(window, x, y);
  return true;
}

// The old fractions may stay, since MoveCursor sets them anew from the mouse at the next push.
void SdlMouseTakesCursor() { cursorActive = false; }

// Uses the state HandButtonsOn last told, so keyboard state and key messages agree. Entries of
// keys not held on a pad are left as they are.
void SdlAddPadKeys(uint8_t keys[256]) {
  for (int index = 0; index < pad::kButtonCount; ++index) {
    WPARAM key = pad::GameInputOf(static_cast<pad::Button>(index)).key;
    if (buttonHeld[index] && key) keys[wm::KeyScanCode(key)] = 0x80;
  }
}

void SdlPadInDialog(DialogState& dialog, const SDL_Event& event) {
  if (event.type == SDL_CONTROLLERBUTTONDOWN || event.type == SDL_CONTROLLERBUTTONUP) {
    std::optional<pad::Button> button = ButtonOf(event.cbutton.button);
    if (button) dialogs::PadButton(dialog, pad::DialogInputOf(*button), event.type == SDL_CONTROLLERBUTTONDOWN);
    return;
  }
  if (event.type != SDL_CONTROLLERAXISMOTION) return;
  int index = event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX   ? 0
              : event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY ? 1
                                                              : -1;
  // Only the left stick steps through a dialog; other axes, triggers included, do nothing here.
  if (index < 0) return;
  int direction = pad::DialogStickDirection(dialogStick[index], event.caxis.value / kAxisRange);
  // One push makes one step: going from 0 to 1 steps, staying at 1 does not, and returning to 0
  // only readies the next. Swinging straight from 1 to -1 steps at once.
  if (direction != 0 && direction != dialogStick[index]) dialogs::PadStep(dialog, direction < 0);
  dialogStick[index] = direction;
}
