// Where SDL's Wayland driver (SDL 2.26) differs from its others in ways the
// SDL backend allows for.
#pragma once

#include <SDL.h>

// SDL_Init(flags), on a Wayland desktop on Wayland itself: SDL 2.26 would
// take XWayland whenever DISPLAY is set too. Unless SDL_VIDEODRIVER names a
// driver, Wayland comes first, X11 after it. A Wayland display without a seat
// is refused (SDL's driver cannot live there): X11 takes its place, with one
// line on standard error, or SDL_Init fails. 0 on success, as SDL_Init.
int InitSdlVideo(Uint32 flags);

// Destroys `window`, or on Wayland hides it and leaves it for SDL_Quit to
// destroy (see sdl_wayland.cpp for why).
void EndSdlWindow(SDL_Window* window);

// Whether SDL knows where windows are on the desktop and where the pointer
// is outside them. Not on Wayland: the compositor places windows without
// telling (SDL_GetWindowPosition gives back what was asked for), and the
// pointer is seen only over the program's own windows
// (SDL_GetGlobalMouseState gives the last place it was seen there).
bool SdlKnowsDesktopPositions();

// Whether windows have surfaces of their own the processor can draw into
// (SDL_GetWindowSurface without a renderer behind it). Not on Wayland, where
// SDL 2.26 has no window framebuffer and makes one from an OpenGL renderer.
bool SdlHasWindowSurfaces();
