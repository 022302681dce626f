/*
 * Installs a process-wide Xlib handler that prints one line to stderr and leaves through exit,
 * never returning to Xlib.
 */
#include "platform/sdl/x11_lost_display.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

int SayDisplayLost(Display* display) {
  std::fprintf(stderr, "zorbena: the connection to the X display %s was lost\n", display ? DisplayString(display) : "");
  std::exit(1);
}

}  // namespace

void HandleLostX11Display() { XSetIOErrorHandler(SayDisplayLost); }
