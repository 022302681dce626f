// What the SDL backend's window manager tells its other parts (the
// presenter, the keyboard) about the windows it made.
#pragma once

#include <SDL.h>

#include "platform/win32.h"

// The SDL window behind a window handle; null for the desktop or an unknown
// handle.
SDL_Window* SdlWindowOf(HWND window);
