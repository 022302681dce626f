// How the SDL backend ends a window it made, on every video driver.
#pragma once

#include <SDL.h>

// Destroys `window`, or on Wayland hides it and leaves it for SDL_Quit to
// destroy (see sdl_window_end.cpp for why).
void EndSdlWindow(SDL_Window* window);
