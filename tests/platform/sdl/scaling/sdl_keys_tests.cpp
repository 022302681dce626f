/*
 * Checks VirtualKeyOf against a table of SDL keycodes and Windows virtual keys, where 0 means the
 * key has none.
 */
#include <gtest/gtest.h>

#include "platform/sdl/sdl_keys.h"

namespace {

TEST(SdlKeys, EveryKeyTheGameOrTheDialogsUseHasItsVirtualKey) {
  struct Case {
    SDL_Keycode key;
    WPARAM virtualKey;
  };
  // SDL's letter codes are the lowercase characters and the virtual keys the uppercase ones, so
  // SDLK_a, 97, must become 65.
  const Case cases[] = {
      {SDLK_a, 'A'},
      {SDLK_x, 'X'},
      {SDLK_z, 'Z'},
      {SDLK_0, '0'},
      {SDLK_9, '9'},
      {SDLK_ESCAPE, VK_ESCAPE},
      {SDLK_F1, VK_F1},
      {SDLK_F2, VK_F2},
      {SDLK_UP, VK_UP},
      {SDLK_DOWN, VK_DOWN},
      {SDLK_LEFT, VK_LEFT},
      {SDLK_RIGHT, VK_RIGHT},
      {SDLK_RETURN, VK_RETURN},
      {SDLK_KP_ENTER, VK_RETURN},
      {SDLK_SPACE, VK_SPACE},
      {SDLK_TAB, VK_TAB},
      // Keys without a use: the neighbours of the ranges and of the named keys.
      {SDLK_a - 1, 0},
      {SDLK_z + 1, 0},
      {SDLK_0 - 1, 0},
      {SDLK_9 + 1, 0},
      {SDLK_F3, 0},
      {SDLK_BACKSPACE, 0},
      {SDLK_LSHIFT, 0},
      {SDLK_KP_0, 0},
      {SDLK_UNKNOWN, 0},
  };
  // The number tells the row even where SDL has no name for the key.
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyOf(c.key), c.virtualKey) << SDL_GetKeyName(c.key) << " " << c.key;
}

}  // namespace
