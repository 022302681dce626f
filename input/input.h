// The per-frame input record: keyboard polled through DirectInput, mouse
// position from the window system in logical pixels, mouse buttons written by
// the window procedure, and the edges derived from the previous frame.
#pragma once

#include <cstdint>

struct InputRecord {
  int8_t direction;
  uint8_t button1;
  uint8_t button2;
  uint8_t button3;
  uint8_t button4;
  uint8_t mouseLeft;
  uint8_t mouseRight;
  int32_t mouseX;
  int32_t mouseY;
};

struct InputStateRecords {
  InputRecord current;
  InputRecord previous;
  InputRecord pressed;
};

extern InputStateRecords InputState;

bool InitInput();
void UpdateInput(int32_t originX, int32_t originY);
void ResetInputRecord(InputRecord& record);
void ReleaseInput();
