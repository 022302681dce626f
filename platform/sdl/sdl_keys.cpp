/*
 * Letters and digits are translated by their offset within a contiguous range, the other supported
 * keys one by one.
 */
#include "platform/sdl/sdl_keys.h"

WPARAM VirtualKeyOf(SDL_Keycode key) {
  // SDL's letter codes are lowercase and virtual keys uppercase: SDLK_c lies 2 past SDLK_a, so it
  // gives 'C'.
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + static_cast<WPARAM>(key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + static_cast<WPARAM>(key - SDLK_0);
  switch (key) {
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_F1:
      return VK_F1;
    case SDLK_F2:
      return VK_F2;
    case SDLK_UP:
      return VK_UP;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return VK_RETURN;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_TAB:
      return VK_TAB;
    default:
      return 0;
  }
}
