#include "input/cursor.h"

#include "gfx/sprites.h"
#include "input/input.h"

CursorPosition cursorPosition = {320.0f, 0.0f};

// The cursor image, 32 x 32 at atlas pixel (0, 64), is centred on the position
// the mouse had in the previous frame.
void DrawCursor() {
  DrawSprite(cursorPosition.x - 16.0f, cursorPosition.y - 16.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0, 0xFFFFFFFF, 0, 64, 32,
             32);
  cursorPosition.x = static_cast<float>(InputState.current.mouseX);
  cursorPosition.y = static_cast<float>(InputState.current.mouseY);
}
