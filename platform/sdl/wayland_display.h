// What the Wayland display of WAYLAND_DISPLAY offers, asked before SDL
// connects to it.
#pragma once

enum class WaylandDisplay {
  Unreachable,  // no compositor answers
  Seatless,     // a compositor without keyboard or pointer
  Usable,
};

WaylandDisplay ProbeWaylandDisplay();
