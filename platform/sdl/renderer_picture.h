// The picture drawn through an SDL renderer: a streaming texture of the
// back buffer drawn at 4:3, centred, black bars around it. Pixels stay crisp:
// a whole-number scale is a nearest copy; any other scale is a nearest copy
// at the largest whole number that fits, then a smooth scale of that to the
// final size, so every game pixel shows at the same size with at most one
// blended screen pixel at its edges.
#pragma once

#include <SDL.h>

#include "platform/win32.h"

struct RendererPicture {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* picture = nullptr;
  // The picture at a whole-number scale, for a smooth scale to the rest;
  // made when a scale that is not a whole number is first needed.
  SDL_Texture* prescaled = nullptr;
  int prescale = 0;
  bool vsync = false;
};

// An accelerated renderer for `window`: with vsync when the device asks for
// hardware vertex processing and the display runs at 60 Hz (59 to 61), else
// without. Null when there is none.
SDL_Renderer* CreatePictureRenderer(SDL_Window* window, DWORD behaviourFlags, bool* vsync);

// Takes `renderer` (and destroys it on failure): false when the picture's
// texture cannot be made.
bool OpenRendererPicture(SDL_Renderer* renderer, bool vsync, RendererPicture* picture);

// The back buffer's pixels (rows of `pitch` pixels) as the picture; false
// with SDL's error when the texture does not take them.
bool UpdateRendererPicture(RendererPicture* picture, const uint32_t* pixels, int pitch);

// Draws the picture and shows it; false with SDL's error when a step fails.
bool DrawRendererPicture(RendererPicture* picture);

void ReleaseRendererPicture(RendererPicture* picture);
