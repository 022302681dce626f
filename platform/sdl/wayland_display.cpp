// A connection of its own to the compositor, one round trip for the list of
// its globals, and gone again. SDL 2.26's Wayland driver needs a seat: on a
// compositor without one its SDL_Init dereferences the missing seat
// (Wayland_InitMouse) and the program dies.
#include "platform/sdl/wayland_display.h"

#include <wayland-client.h>

#include <cstring>

namespace {

void NoteGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
}

void ForgetGlobal(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {NoteGlobal, ForgetGlobal};

}  // namespace

WaylandDisplay ProbeWaylandDisplay() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return WaylandDisplay::Unreachable;
  bool seat = false;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &seat);
  bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (!answered) return WaylandDisplay::Unreachable;
  return seat ? WaylandDisplay::Usable : WaylandDisplay::Seatless;
}
