// Alt+Enter in the main window, turned into the F1 or F2 press that leads
// to or from full screen (full_screen_key.h). The synthesized key goes down
// and up as a real press would, recorded as such; the Enter of Alt+Enter
// reaches the game neither as a message nor in the keyboard state.
#pragma once

#include <SDL.h>

// SDL's next event for the message loop. An Alt+Enter that comes while
// the game still has messages to handle waits, with every event behind it,
// until the queue is empty: it must step from the mode the game is in, after
// the display keys before it have been handled. False when there is none.
bool SdlNextEvent(SDL_Event* event);

// Handles the event when it is Alt+Enter's (its press, its repeats, its
// release): true when it was, and nothing else is to be made of it.
bool SdlTakeFullScreenKey(const SDL_Event& event);

// The presenter puts `window` in full screen: the window mode it leaves is
// the one Alt+Enter goes back to.
void SdlNoteFullScreenEntered(SDL_Window* window);

// Whether the key is the Enter of an Alt+Enter still held.
bool SdlHeldForFullScreenKey(SDL_Scancode scancode);
