// SDL's virtual joysticks as a standard gamepad, for the tests that drive the
// real backend with a pad: every button and axis of a standard pad, in SDL's
// order, so that SDL maps it as a game controller.
#pragma once

#include <SDL.h>

// Plugs a pad in; null where SDL refuses (its reason in SDL_GetError).
inline SDL_Joystick* PlugVirtualPad(const char* name) {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = name;
  int index = SDL_JoystickAttachVirtualEx(&desc);
  return index >= 0 ? SDL_JoystickOpen(index) : nullptr;
}

// Pulls the pad out: closed, and its virtual device detached.
inline void PullVirtualPad(SDL_Joystick* joystick) {
  SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
  SDL_JoystickClose(joystick);
  for (int device = 0; device < SDL_NumJoysticks(); ++device) {
    if (SDL_JoystickGetDeviceInstanceID(device) == id) SDL_JoystickDetachVirtual(device);
  }
}
