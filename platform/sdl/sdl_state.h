// What the SDL backend's windowing parts (the windows, the events, the
// cursor and the desktop, the start) share among themselves.
#pragma once

#include <SDL.h>

#include "platform/win32.h"

namespace sdl {

// The windows' zoom, chosen when the backend starts.
extern int zoom;

// The window under an SDL window id, if it is one of ours and no dialog.
HWND WindowOfId(Uint32 id);

}  // namespace sdl
