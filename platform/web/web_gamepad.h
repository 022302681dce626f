// Gamepads in the page, through the browser's Gamepad API, read at each
// pass of the message loop (the API tells no button's change by itself).
// Pads of the standard layout are taken, together as one, with the
// meanings of pad_rules.h; one plugged in or pulled out is taken or dropped
// at the next reading. The stick moves the page's cursor; the buttons go
// through the core as the mouse's and the keyboard's do.
#pragma once

#include "platform/backend_core.h"
#include "platform/win32.h"

namespace web {

// Reads the pads and hands the game what changed since the last reading:
// the stick moves `cursor`, a client pixel of a picture of `width` x
// `height` pixels; the buttons press. True when a message was posted.
bool ReadPadsForGame(POINT* cursor, int width, int height);

// Reads the pads for a dialog: their steps and presses go to it. True
// when they did something.
bool ReadPadsForDialog(DialogState& dialog);

// A pad is connected, as of the last reading.
bool PadsConnected();

}  // namespace web
