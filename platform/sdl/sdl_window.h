// What the SDL backend's window manager tells its other parts (the
// presenter, the dialogs, the keyboard) about the windows it made.
#pragma once

#include <SDL.h>

#include "platform/resources.h"
#include "platform/win32.h"

// The SDL window behind a window handle; null for the desktop or an unknown
// handle.
SDL_Window* SdlWindowOf(HWND window);

// Puts an SDL window where its window record says (after full screen).
void SdlPlaceAsRecorded(SDL_Window* window);

// Every image of an icon group as the window's icon, where the window system
// takes several; else the largest.
void SdlSetIcon(SDL_Window* window, const IconGroup* icons);

// True when the program has been asked to quit (SIGTERM, SIGINT, the close
// box of the main window), looking at the events pending now.
bool SdlQuitRequested();
