// The game's own mouse cursor, drawn last in every frame, one frame behind
// the mouse.
#pragma once

struct CursorPosition {
  float x;
  float y;
};

extern CursorPosition cursorPosition;

void DrawCursor();
