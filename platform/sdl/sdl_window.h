// What the SDL backend's windowing (the windows, the events, the cursor and
// the desktop) tells its other parts (the presenter, the dialogs, the
// keyboard, the pads) about the windows it made.
#pragma once

#include <SDL.h>

#include "platform/resources.h"
#include "platform/win32.h"

// The SDL window behind a window handle; null for the desktop or an unknown
// handle.
SDL_Window* SdlWindowOf(HWND window);

// The zoom of the windows: each game pixel is zoom x zoom screen pixels.
int SdlZoom();

// A point of the game's desktop (window records, the dialogs) on the screen.
POINT SdlScreenPointOf(POINT game);

// A point of an SDL window in the game's client pixels.
POINT SdlClientPointOf(int windowX, int windowY);

// The pointer relative to an SDL window, as the window system has it now.
void SdlPointerInWindow(SDL_Window* window, int* x, int* y);

// The player's left button (the mouse's, a pad's) went down or up: handed
// to the game as it comes, or in the hold-free mode (sdl_start.h) a press
// that starts or ends the game's hold.
void SdlLeftButtonChanged(bool pressed, POINT client);

// Puts an SDL window where its window record says (after full screen).
void SdlPlaceAsRecorded(SDL_Window* window);

// Every image of an icon group as the window's icon, where the window system
// takes several; else the largest.
void SdlSetIcon(SDL_Window* window, const IconGroup* icons);

// A window made hidden, for OpenGL where it can be (an OpenGL renderer on a
// window made without it makes SDL destroy and recreate the window, which
// flickers, changes its identity under the window system and drops our own
// properties). The caller shows it once its icon is set, so that the window
// manager never maps it without one. Null on failure.
SDL_Window* SdlCreateHiddenWindow(const char* title, int x, int y, int width, int height);

// True when the program has been asked to quit (SIGTERM, SIGINT, the close
// box of the main window), looking at the events pending now.
bool SdlQuitRequested();
