/*
 * Scales the picture in one copy or two. The renderer is made first and handed to
 * OpenRendererPicture; after that, pixels are uploaded and drawn, and the record holds the
 * renderer and its textures until the release. The intermediate texture is made by the first draw
 * that needs it and replaced when the whole-number scale changes.
 */
#include "platform/sdl/renderer_picture.h"

#include "platform/direct3d9.h"
#include "platform/sdl/picture_rect.h"

namespace {

bool DisplayRunsAt60Hz(SDL_Window* window) {
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window, &mode) != 0) return false;
  return mode.refresh_rate >= 59 && mode.refresh_rate <= 61;
}

// The picture at `scale` times its size, or null when that cannot be made
// (the picture is then drawn at the final size directly).
SDL_Texture* Prescaled(RendererPicture* picture, int scale) {
  // A failed creation leaves `prescaled` null, so the next draw tries again even at the same
  // scale.
  if (picture->prescaled && picture->prescale == scale) return picture->prescaled;
  if (picture->prescaled) SDL_DestroyTexture(picture->prescaled);
  picture->prescale = scale;
  picture->prescaled = SDL_CreateTexture(picture->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                         kPictureWidth * scale, kPictureHeight * scale);
  if (picture->prescaled) {
    SDL_SetTextureBlendMode(picture->prescaled, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(picture->prescaled, SDL_ScaleModeLinear);
  }
  return picture->prescaled;
}

}  // namespace

SDL_Renderer* CreatePictureRenderer(SDL_Window* window, DWORD behaviourFlags, bool* vsync) {
  Uint32 flags = SDL_RENDERER_ACCELERATED;
  bool wantVsync = (behaviourFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING) && DisplayRunsAt60Hz(window);
  if (wantVsync) flags |= SDL_RENDERER_PRESENTVSYNC;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_TARGETTEXTURE);
  // A renderer without target textures still serves, since drawing falls back to one direct copy.
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, flags);
  if (!renderer) return nullptr;
  // Vsync asked for is not always granted, so the renderer's own flags decide what is reported.
  SDL_RendererInfo info;
  *vsync = wantVsync && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
  return renderer;
}

bool OpenRendererPicture(SDL_Renderer* renderer, bool vsync, RendererPicture* picture) {
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kPictureWidth, kPictureHeight);
  if (!texture) {
    SDL_DestroyRenderer(renderer);
    return false;
  }
  // The back buffer's alpha byte means nothing: the picture is opaque.
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  *picture = RendererPicture{renderer, texture, nullptr, 0, vsync};
  return true;
}

bool UpdateRendererPicture(RendererPicture* picture, const uint32_t* pixels, int pitch) {
  // SDL wants the pitch in bytes, at 4 bytes a pixel: 320 pixels make 1280.
  return SDL_UpdateTexture(picture->picture, nullptr, pixels, pitch * 4) == 0;
}

bool DrawRendererPicture(RendererPicture* picture) {
  SDL_Renderer* renderer = picture->renderer;
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) return false;
  SDL_Rect target = SdlPictureRect(width, height);
  if (SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255) != 0 || SDL_RenderClear(renderer) != 0) return false;
  // A 1440 x 1080 target gives scale 4 and is not whole: the picture is copied to 1280 x 960, then
  // stretched smoothly. Below 320 wide the scale is 0 and the direct copy is used.
  int scale = target.w / kPictureWidth;
  bool whole = target.w == kPictureWidth * scale && target.h == kPictureHeight * scale;
  SDL_Texture* prescaled = whole || scale < 1 ? nullptr : Prescaled(picture, scale);
  bool drawn = false;
  if (prescaled && SDL_SetRenderTarget(renderer, prescaled) == 0) {
    drawn = SDL_RenderCopy(renderer, picture->picture, nullptr, nullptr) == 0;
    // The window must become the target again even when the copy failed, so this call stands
    // before `drawn` in the condition.
    drawn = SDL_SetRenderTarget(renderer, nullptr) == 0 && drawn;
    drawn = drawn && SDL_RenderCopy(renderer, prescaled, nullptr, &target) == 0;
  } else {
    drawn = SDL_RenderCopy(renderer, picture->picture, nullptr, &target) == 0;
  }
  // SDL 2's present reports nothing; a failed step before it has said why.
  SDL_RenderPresent(renderer);
  return drawn;
}

void ReleaseRendererPicture(RendererPicture* picture) {
  // Textures go before the renderer, because destroying a renderer frees its textures too.
  if (picture->prescaled) SDL_DestroyTexture(picture->prescaled);
  if (picture->picture) SDL_DestroyTexture(picture->picture);
  if (picture->renderer) SDL_DestroyRenderer(picture->renderer);
  *picture = RendererPicture{};
}
