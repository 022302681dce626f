// What the web backend's parts share: the page's focus, the frames run, the
// keyboard and the cursor as the taken-in events left them.
#pragma once

#include <cstdint>

#include "platform/win32.h"

namespace web {

// The page has the input focus (it starts with it; a blur takes it away).
extern bool pageFocused;
// Frames run so far: the number of the next frame, as replay scripts count.
extern int32_t framesRun;
// The frame that is running, -1 before the first, and when it started.
extern int32_t currentFrame;
extern double currentFrameStart;
// Key bytes by DirectInput key code; 0x80 marks a held key.
extern uint8_t keyboardState[256];
// A message box's line is on the page: the end of the game leaves it there.
extern bool messageShown;

// The canvas shows the main window's device in full screen.
bool ShowsFullScreen();

// A key of the page's (the keyboard's, an on-page button's, a pad's) went
// down or up: into the key bytes and through the core.
void KeyChanged(WPARAM key, bool down, bool repeat);
// The player's left button (the mouse's, a finger's, a pad's) went down or
// up at a client pixel: handed on as it comes, or in the page's hold-free
// mode a press that starts or ends the game's hold. True when a message
// was posted.
bool LeftButtonChanged(bool pressed, POINT client);

}  // namespace web
