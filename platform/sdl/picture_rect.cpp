/*
 * Compares cross products to avoid fractions: 1920 x 1080 gives 1440 x 1080 at x = 240.
 */
#include "platform/sdl/picture_rect.h"

SDL_Rect SdlPictureRect(int width, int height) {
  if (width * kPictureHeight > height * kPictureWidth) {
    int fitted = height * kPictureWidth / kPictureHeight;
    return SDL_Rect{(width - fitted) / 2, 0, fitted, height};
  }
  int fitted = width * kPictureHeight / kPictureWidth;
  return SDL_Rect{0, (height - fitted) / 2, width, fitted};
}
