// What the SDL presenter tells the rest of the SDL backend: whether a
// full-screen device holds a window, where the 320 x 240 picture lies in it,
// and showing the last picture again where the window lost it; and what it
// is told of a window's end.
#pragma once

#include <SDL.h>

#include "platform/sdl/picture_rect.h"

// True while a full-screen device shows `window`: its placement then belongs
// to the presenter, and the window's record is applied when it leaves.
bool SdlShowsFullScreen(SDL_Window* window);

// The rectangle, in window coordinates, that the 320 x 240 picture fills in
// `window` while a full-screen device shows it there (the display at 4:3,
// black bars around it). False when the window is not showing a full-screen
// device; *viewport is then the whole client area.
bool SdlPresentationViewport(SDL_Window* window, SDL_Rect* viewport);

// The window system lost some of `window`'s contents (an exposure): the
// last presented picture is shown again whole, now when `showNow` (no frame
// runs to show it), else by the next present; nothing before the first.
void SdlPictureLost(SDL_Window* window, bool showNow);

// `window` is about to be destroyed: a device shown in it lets go of what it
// draws with there, and touches the window no more (the program's window
// goes before its device is released when the player closes it).
void SdlWindowEnding(SDL_Window* window);
