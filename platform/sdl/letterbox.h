// The cursor over the letterboxed picture of a full screen: the game believes
// in a 320 x 240 display, so a window pixel is mapped to the picture's pixel
// under it.
#pragma once

#include <SDL.h>

#include "platform/win32.h"

// The picture's pixel under window pixel (x, y) when the picture is shown in
// `viewport` (not empty): rounded down, and clamped to the picture's edges,
// so that the bars beside or above the picture give its nearest edge.
POINT LetterboxedCursor(int x, int y, const SDL_Rect& viewport);
