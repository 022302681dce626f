// The X server's connection lost (the server ended, or it closed the
// game's connection, as xkill does): Xlib then ends the program with
// exit(1) whatever the handler does. The handler says so in one line
// instead of Xlib's three; exit still runs what the program registered
// with atexit (the recording's finish).
#pragma once

void HandleLostX11Display();
