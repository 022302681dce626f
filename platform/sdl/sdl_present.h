// What the SDL presenter tells the rest of the SDL backend: where the
// 320 x 240 picture lies inside a window.
#pragma once

#include <SDL.h>

// The rectangle, in window coordinates, that the 320 x 240 picture fills in
// `window` while a full-screen device shows it there (the display at 4:3,
// black bars around it). False when the window is not showing a full-screen
// device; *viewport is then the whole client area.
bool SdlPresentationViewport(SDL_Window* window, SDL_Rect* viewport);
