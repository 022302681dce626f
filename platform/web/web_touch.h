// Taps as the game can see them. The game reads the left button from its
// messages and every key from the keyboard's state at each frame, and it
// takes in every queued message before it runs a frame: a press and release
// taken in together never reach a frame. A finger's tap (whose press and
// release a browser may send in the same millisecond) and an on-page
// button's key are `tapped` events, and while the game is active their
// release is held back until a frame has run with the press. The mouse and
// the keyboard keep the desktop's rule: they are handed on as they come.
#pragma once

#include "platform/web/web_page.h"

namespace web {

// The next page event for the game's message queue; kind None when there
// is none, or while a tapped release waits for the frame of its press.
PageEvent NextEventForGame();

}  // namespace web
