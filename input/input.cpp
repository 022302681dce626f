/*
 * Polls the keyboard and mouse once per frame into InputState and derives which inputs are new.
 * UpdateInput moves the current record to previous, clears and refills current, then compares the
 * two to fill pressed. InitInput opens the keyboard device and ReleaseInput closes it; in between,
 * UpdateInput is meant to run once per frame, as a second call would lose that frame's edges.
 */
#include "input/input.h"

#include "platform/dinput8.h"
#include "platform/win32.h"
#include "shell/shell.h"

InputStateRecords InputState;

namespace {

IDirectInput8* directInput = nullptr;
IDirectInputDevice8* keyboardDevice = nullptr;

// The cursor position of the last successful read, used again when a read
// fails; forgotten with the devices when the input is released.
POINT lastCursor = {0, 0};

// Directions follow the numeric keypad: 8 up, 2 down, 4 left, 6 right, the corners for diagonals
// and 5 for the centre.
constexpr int8_t kNoDirection = 5;

// DirectInput marks a held key with the high bit of its byte.
bool IsDown(const uint8_t keys[256], uint8_t code) { return (keys[code] & 0x80) != 0; }

// Later tests override earlier ones, so down wins over up and right over left: up, left and right
// together give 9, and up, down and left give 1.
void ReadKeyboardFields(const uint8_t keys[256], InputRecord& record) {
  const bool up = IsDown(keys, DIK_UP);
  const bool down = IsDown(keys, DIK_DOWN);
  record.direction = kNoDirection;
  if (up) record.direction = 8;
  if (down) record.direction = 2;
  if (IsDown(keys, DIK_LEFT)) {
    record.direction = 4;
    if (up) record.direction = 7;
    if (down) record.direction = 1;
  }
  if (IsDown(keys, DIK_RIGHT)) {
    record.direction = 6;
    if (up) record.direction = 9;
    if (down) record.direction = 3;
  }
  record.button1 = IsDown(keys, DIK_RETURN) || IsDown(keys, DIK_Z) || IsDown(keys, DIK_SPACE);
  record.button2 = IsDown(keys, DIK_X);
  record.button3 = IsDown(keys, DIK_C);
  record.button4 = IsDown(keys, DIK_V);
}

// The limit itself is allowed, so mouseX runs from 0 to 320 and mouseY from 0 to 240, both
// inclusive.
int32_t ClampToScreen(int32_t value, int32_t limit) {
  if (value < 0) return 0;
  if (value > limit) return limit;
  return value;
}

void ReadMouse(int32_t originX, int32_t originY, InputRecord& record) {
  POINT cursor;
  if (GetCursorPos(&cursor)) lastCursor = cursor;
  int32_t x = lastCursor.x - originX;
  int32_t y = lastCursor.y - originY;
  // The 640 x 480 window shows the 320 x 240 screen at twice its size.
  if (displayMode == Window640x480) {
    // Halving comes before the clamp: window x 500 becomes 250, where clamping first would give
    // 160.
    x >>= 1;
    y >>= 1;
  }
  record.mouseX = ClampToScreen(x, 320);
  record.mouseY = ClampToScreen(y, 240);
}

bool NewlyDown(uint8_t previous, uint8_t current) { return previous == 0 && current != 0; }

}  // namespace

// Needs mainWindow to exist. On failure, the objects already made stay in the globals until
// ReleaseInput frees them.
bool InitInput() {
  if (FAILED(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                reinterpret_cast<void**>(&directInput), nullptr)))
    return false;
  if (FAILED(directInput->CreateDevice(GUID_SysKeyboard, &keyboardDevice, nullptr))) return false;
  if (FAILED(keyboardDevice->SetDataFormat(&c_dfDIKeyboard))) return false;
  // Background access keeps the keys readable while the window is not in front.
  if (FAILED(keyboardDevice->SetCooperativeLevel(mainWindow, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND))) return false;
  // Every frame acquires again, so a failure here does not matter.
  keyboardDevice->Acquire();
  return true;
}

// Leaves the mouse fields alone, so button states written by the window procedure carry over from
// frame to frame.
void ResetInputRecord(InputRecord& record) {
  record.direction = kNoDirection;
  record.button1 = 0;
  record.button2 = 0;
  record.button3 = 0;
  record.button4 = 0;
}

void UpdateInput(int32_t originX, int32_t originY) {
  // Must come before the resets, or last frame's state would be lost and held keys would count as
  // newly pressed every frame.
  InputState.previous = InputState.current;
  ResetInputRecord(InputState.pressed);
  ResetInputRecord(InputState.current);

  // Without a keyboard device every key counts as up.
  HRESULT acquired = keyboardDevice ? keyboardDevice->Acquire() : DIERR_NOTINITIALIZED;
  // S_FALSE means the device was already acquired. If the state cannot be read, the record stays
  // as reset, with no direction and no buttons.
  if (acquired == DI_OK || acquired == S_FALSE) {
    uint8_t keys[256];
    if (SUCCEEDED(keyboardDevice->GetDeviceState(sizeof keys, keys))) ReadKeyboardFields(keys, InputState.current);
  }

  ReadMouse(originX, originY, InputState.current);

  const InputRecord& previous = InputState.previous;
  const InputRecord& current = InputState.current;
  InputRecord& pressed = InputState.pressed;
  // A direction counts as pressed only when it starts from neutral: 5 to 8 gives 8, but sliding
  // from 8 to 9 leaves pressed at 5.
  if (previous.direction == kNoDirection && current.direction != kNoDirection) pressed.direction = current.direction;
  if (NewlyDown(previous.button1, current.button1)) pressed.button1 = 1;
  if (NewlyDown(previous.button2, current.button2)) pressed.button2 = 1;
  if (NewlyDown(previous.button3, current.button3)) pressed.button3 = 1;
  if (NewlyDown(previous.button4, current.button4)) pressed.button4 = 1;
}

// The device is unacquired and released before the DirectInput object. The pointers are nulled, so
// a repeated call is harmless.
void ReleaseInput() {
  lastCursor = POINT{0, 0};
  if (keyboardDevice) {
    keyboardDevice->Unacquire();
    keyboardDevice->Release();
    keyboardDevice = nullptr;
  }
  if (directInput) {
    directInput->Release();
    directInput = nullptr;
  }
}
