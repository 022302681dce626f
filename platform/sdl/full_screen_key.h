// Alt+Enter, the full-screen key of desktop games, as the game's own display
// keys: the game changes its display mode only on F1 (full screen, the
// 320 x 240 window, the 640 x 480 window, round again) and F2 (backwards),
// so Alt+Enter becomes the one of them that goes to full screen from a
// window, or back from full screen to the window mode it came from.
#pragma once

#include <SDL.h>

#include "platform/win32.h"

// The game's display modes, by their numbers in the game.
constexpr int kFullScreenMode = 0;
constexpr int kSmallWindowMode = 1;
constexpr int kLargeWindowMode = 2;
constexpr int kNoMode = -1;

// Whether a key going down is Alt+Enter (either Enter, either Alt, neither
// Ctrl nor the logo key with them).
bool IsFullScreenShortcut(SDL_Keycode key, Uint16 modifiers);

// The window mode of a client area of that size in game pixels; kNoMode
// for any other size.
int WindowModeOfClient(int width, int height);

// VK_F1 or VK_F2 for Alt+Enter in `mode`; `windowModeBefore` is the window
// mode full screen was entered from (kNoMode when the game started in full
// screen, which then goes to the 640 x 480 window, the dialog's default).
// 0 when `mode` is none of the three.
WPARAM FullScreenToggleKey(int mode, int windowModeBefore);
