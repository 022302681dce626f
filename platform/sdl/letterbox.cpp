#include "platform/sdl/letterbox.h"

#include <algorithm>

#include "platform/backend.h"

POINT LetterboxedCursor(int x, int y, const SDL_Rect& viewport) {
  // In 64 bits: a screen coordinate times 320 does not fit every int.
  int px = static_cast<int>((static_cast<long long>(x) - viewport.x) * kPictureWidth / viewport.w);
  int py = static_cast<int>((static_cast<long long>(y) - viewport.y) * kPictureHeight / viewport.h);
  return POINT{std::clamp(px, 0, kPictureWidth - 1), std::clamp(py, 0, kPictureHeight - 1)};
}
