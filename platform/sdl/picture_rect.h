// Where the 320 x 240 picture lies in an area: at 4:3, centred.
#pragma once

#include <SDL.h>

#include "platform/backend.h"

// The 4:3 rectangle the 320 x 240 picture fills, centred, in an area of that
// size: its whole width or its whole height.
SDL_Rect SdlPictureRect(int width, int height);
