// SDL key codes as the virtual-key codes of key messages.
#pragma once

#include <SDL.h>

#include "platform/win32.h"

// 0 for a key the game and the dialogs have no use for.
WPARAM VirtualKeyOf(SDL_Keycode key);
