#include "platform/sdl/window_surface.h"

#include "platform/backend.h"

#include <algorithm>
#include <cstring>

#include "platform/sdl/sdl_present.h"
#include "platform/sdl/whole_scale.h"

namespace {

using GetStringFunction = const unsigned char* (*)(unsigned int);
constexpr unsigned int kGlRenderer = 0x1F01;

SDL_Surface* PictureSurface(WindowSurfacePicture* picture) {
  // The alpha byte of the back buffer means nothing: an XRGB surface.
  return SDL_CreateRGBSurfaceWithFormatFrom(picture->pixels.data(), kPictureWidth, kPictureHeight, 32,
                                            kPictureWidth * 4, SDL_PIXELFORMAT_RGB888);
}

SDL_Surface* Prescaled(WindowSurfacePicture* picture, int scale, Uint32 format) {
  if (picture->prescaled && picture->prescale == scale && picture->prescaled->format->format == format) {
    return picture->prescaled;
  }
  if (picture->prescaled) SDL_FreeSurface(picture->prescaled);
  picture->prescale = scale;
  picture->prescaled = SDL_CreateRGBSurfaceWithFormat(0, kPictureWidth * scale, kPictureHeight * scale, 32, format);
  return picture->prescaled;
}

// Whether the surface is the one drawn last time, with what was drawn still
// in it; else it is taken as new, and the picture's rows as all changed. SDL
// makes a new surface when the window changes size, possibly at the same
// address: the mark in its user data (null in a new one) tells them apart.
bool SameSurface(WindowSurfacePicture* picture, SDL_Surface* surface) {
  if (picture->drawn == surface && surface->userdata == picture && picture->drawnWidth == surface->w &&
      picture->drawnHeight == surface->h) {
    return true;
  }
  surface->userdata = picture;
  picture->drawn = surface;
  picture->drawnWidth = surface->w;
  picture->drawnHeight = surface->h;
  picture->changedRows.assign(kPictureHeight, 1);
  return false;
}

// The bars around the picture, which the picture never draws over.
void FillBars(SDL_Surface* surface, const SDL_Rect& target) {
  Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
  SDL_Rect bars[4] = {
      {0, 0, surface->w, target.y},
      {0, target.y + target.h, surface->w, surface->h - target.y - target.h},
      {0, target.y, target.x, target.h},
      {target.x + target.w, target.y, surface->w - target.x - target.w, target.h},
  };
  for (const SDL_Rect& bar : bars) {
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
  }
}

}  // namespace

bool RendersInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
  if (SDL_strncmp(info.name, "opengl", 6) != 0) return false;
  auto getString = reinterpret_cast<GetStringFunction>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  if (!name) return false;
  const char* text = reinterpret_cast<const char*>(name);
  return SDL_strstr(text, "llvmpipe") || SDL_strstr(text, "softpipe") || SDL_strstr(text, "Software Rasterizer") ||
         SDL_strstr(text, "swrast");
}

void TakePicture(WindowSurfacePicture* picture, const uint32_t* pixels, int pitch) {
  picture->pixels.resize(static_cast<size_t>(kPictureWidth) * kPictureHeight);
  picture->changedRows.resize(kPictureHeight, 1);
  for (int y = 0; y < kPictureHeight; ++y) {
    uint32_t* row = picture->pixels.data() + static_cast<size_t>(y) * kPictureWidth;
    const uint32_t* taken = pixels + static_cast<size_t>(y) * pitch;
    if (std::memcmp(row, taken, kPictureWidth * 4) == 0) continue;
    std::memcpy(row, taken, kPictureWidth * 4);
    picture->changedRows[static_cast<size_t>(y)] = 1;
  }
}

bool DrawIntoWindowSurface(SDL_Window* window, WindowSurfacePicture* picture) {
  if (picture->pixels.empty()) return false;
  SDL_Surface* surface = X11ShmSurface(window, &picture->shm);
  const bool own = surface != nullptr;
  if (!own) {
    if (!picture->surfaceReady) {
      // The X server's own image, not a texture of another renderer.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      picture->surfaceReady = true;
    }
    surface = SDL_GetWindowSurface(window);
  }
  if (!surface) return false;
  const SDL_Rect target = SdlPictureRect(surface->w, surface->h);
  if (!SameSurface(picture, surface)) FillBars(surface, target);
  int scale = target.w / kPictureWidth;
  bool whole = scale >= 1 && target.w == kPictureWidth * scale && target.h == kPictureHeight * scale;
  if (scale >= 1 && surface->format->format == SDL_PIXELFORMAT_RGB888 && !SDL_MUSTLOCK(surface)) {
    // The X server's usual format: our own copy costs a fraction of SDL's
    // general scalers, for the same pixels.
    auto* corner = static_cast<unsigned char*>(surface->pixels) + static_cast<size_t>(target.y) * surface->pitch +
                   static_cast<size_t>(target.x) * 4;
    const uint8_t* changed = picture->changedRows.data();
    // The window still shows the picture: putting it again would only make
    // the X server copy it.
    bool anyChanged =
        std::find(picture->changedRows.begin(), picture->changedRows.end(), 1) != picture->changedRows.end();
    if (!anyChanged) return true;
    if (whole) {
      ScaleWhole(picture->pixels.data(), kPictureWidth, kPictureHeight, scale, corner, surface->pitch, changed);
    } else {
      if (picture->smooth.width != target.w || picture->smooth.height != target.h) {
        picture->smooth = PlanSmoothScale(kPictureWidth, kPictureHeight, scale, target.w, target.h);
      }
      SmoothScale(picture->smooth, picture->pixels.data(), corner, surface->pitch, changed);
    }
    picture->changedRows.assign(kPictureHeight, 0);
    return own ? X11ShmPut(picture->shm) : SDL_UpdateWindowSurface(window) == 0;
  }
  SDL_Surface* source = PictureSurface(picture);
  if (!source) return false;
  SDL_Rect destination = target;
  if (whole || scale < 1) {
    SDL_BlitScaled(source, nullptr, surface, &destination);
  } else if (SDL_Surface* prescaled = Prescaled(picture, scale, surface->format->format)) {
    SDL_BlitScaled(source, nullptr, prescaled, nullptr);
    SDL_SoftStretchLinear(prescaled, nullptr, surface, &destination);
  }
  SDL_FreeSurface(source);
  return own ? X11ShmPut(picture->shm) : SDL_UpdateWindowSurface(window) == 0;
}

void WindowSurfacePictureLost(WindowSurfacePicture* picture) { picture->changedRows.assign(kPictureHeight, 1); }

void ReleaseWindowSurfacePicture(WindowSurfacePicture* picture) {
  if (picture->prescaled) SDL_FreeSurface(picture->prescaled);
  picture->prescaled = nullptr;
  picture->prescale = 0;
  picture->smooth = SmoothScalePlan{};
  picture->drawn = nullptr;
  X11ReleaseShm(&picture->shm);
}
