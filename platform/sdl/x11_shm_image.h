// A window's picture in a shared-memory image of the program's own, put on
// the window without waiting for the X server. SDL's window surface waits
// for the server (XSync) after every put: a round trip a frame. The server
// tells of each finished put with a completion event, which the next frame's
// events have brought in by the time the image is drawn into again; only a
// put not yet told of is waited for then.
#pragma once

#include <SDL.h>

struct X11ShmImage;

// The image at the window's present size, ready to be drawn into, as an
// XRGB 8888 surface that stays the same surface (and keeps what was drawn)
// until the window's size changes. Null where the window is not an X11 one
// of 24-bit XRGB pixels or the server shares no memory with the program (a
// display over the network): the caller then draws into SDL's window surface.
SDL_Surface* X11ShmSurface(SDL_Window* window, X11ShmImage** image);

// Puts the whole surface on the window; false when it could not be asked.
bool X11ShmPut(X11ShmImage* image);

void X11ReleaseShm(X11ShmImage** image);

// Takes note of an X event, by its type, window and request serial: the
// completion of the last put frees the image for drawing.
void X11ShmNoteEvent(int type, unsigned long window, unsigned long serial);
