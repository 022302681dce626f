// What the SDL backend asks of the X server directly, on SDL's own
// connection, where SDL's calls would block: SDL's placement and full-screen
// calls sleep in 10 ms steps (up to 100 ms) waiting for the window manager,
// and SDL's pointer position is the one of the last motion event. Each call
// returns false when the window is not an X11 one, so that the caller takes
// SDL's portable path instead.
#pragma once

#include <SDL.h>

#include "platform/resources.h"

// Moves and resizes the client area to (x, y, width, height) in root
// coordinates, fixed in size, without waiting: the window manager answers
// with a ConfigureNotify that SDL takes in as its next events. The position
// is the client area's own (static gravity), whatever frame the window
// manager puts around it.
bool X11PlaceClient(SDL_Window* window, int x, int y, int width, int height);

// Asks the window manager for full screen (or out of it) without waiting.
// Where no window manager runs (a kiosk, a bare X session) the window covers
// its display itself, and goes back to its place and size when it leaves.
bool X11SetFullScreen(SDL_Window* window, bool fullScreen);

// The pointer relative to the client area as it is now: from the X server's
// events where they tell it (X11TakeEvents), else read from the server.
bool X11PointerInClient(SDL_Window* window, int* x, int* y);

// From now on the X events SDL takes in reach this module too: they keep
// the pointer's place relative to each window (pointer_record.h), so that
// X11PointerInClient asks the server only where they cannot tell it (the
// pointer outside the window, after a change of the window), and they tell
// of finished puts of the window's image (x11_shm_image.h). Called once SDL
// runs on X11, before the first window, whose first events count too.
void X11TakeEvents();

// Every image of the group as the window's icon (_NET_WM_ICON), largest
// first, so that task bars and switchers pick the size they show.
bool X11SetIcons(SDL_Window* window, const IconGroup& icons);
