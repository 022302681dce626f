#include "platform/sdl/picture_rect.h"

SDL_Rect SdlPictureRect(int width, int height) {
  if (width * kSdlPictureHeight > height * kSdlPictureWidth) {
    int fitted = height * kSdlPictureWidth / kSdlPictureHeight;
    return SDL_Rect{(width - fitted) / 2, 0, fitted, height};
  }
  int fitted = width * kSdlPictureHeight / kSdlPictureWidth;
  return SDL_Rect{0, (height - fitted) / 2, width, fitted};
}
