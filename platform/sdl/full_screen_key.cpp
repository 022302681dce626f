/*
 * Recognises the full-screen shortcut and picks the function key that stands for it in the current
 * display mode.
 */
#include "platform/sdl/full_screen_key.h"

bool IsFullScreenShortcut(SDL_Keycode key, Uint16 modifiers) {
  if (key != SDLK_RETURN && key != SDLK_KP_ENTER) return false;
  return (modifiers & KMOD_ALT) != 0 && (modifiers & (KMOD_CTRL | KMOD_GUI)) == 0;
}

int WindowModeOfClient(int width, int height) {
  if (width == 320 && height == 240) return kSmallWindowMode;
  if (width == 640 && height == 480) return kLargeWindowMode;
  return kNoMode;
}

// F1 steps 0 -> 1 -> 2 -> 0, F2 backwards.
WPARAM FullScreenToggleKey(int mode, int windowModeBefore) {
  switch (mode) {
    case kSmallWindowMode:
      return VK_F2;
    case kLargeWindowMode:
      return VK_F1;
    case kFullScreenMode:
      // From mode 0, F1 steps to the small window (1) and F2 wraps round to the large one (2),
      // which kNoMode also gets.
      return windowModeBefore == kSmallWindowMode ? VK_F1 : VK_F2;
    default:
      return 0;
  }
}
