// The 320 x 240 picture drawn by the processor straight into a window's own
// surface (the X server's shared-memory image), for where the accelerated
// renderer would itself be a software rasterizer: Mesa's llvmpipe costs
// about twenty times as much for the same pixels. The picture lands where the
// renderer would put it, with the same sampling.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/smooth_scale.h"
#include "platform/sdl/x11_shm_image.h"

struct WindowSurfacePicture {
  std::vector<uint32_t> pixels;  // the last picture, 320 x 240, 0x..RRGGBB
  // One flag a row of the picture: changed since it was last drawn.
  std::vector<uint8_t> changedRows;
  SDL_Surface* prescaled = nullptr;
  int prescale = 0;
  // The weights for the window's size when it is not a whole scale.
  SmoothScalePlan smooth;
  bool surfaceReady = false;
  // The surface last drawn into: its bars, and the picture's rows not
  // marked changed, stay as drawn until it changes.
  SDL_Surface* drawn = nullptr;
  int drawnWidth = 0;
  int drawnHeight = 0;
  // The window's own shared image on X11, in place of SDL's surface.
  X11ShmImage* shm = nullptr;
};

// Whether a renderer draws with OpenGL in software (llvmpipe, softpipe,
// swrast): the window surface is then the cheaper way to the same picture.
bool RendersInSoftware(SDL_Renderer* renderer);

// Keeps a copy of the back buffer (rows of `pitch` pixels) as the picture,
// marking the rows that changed.
void TakePicture(WindowSurfacePicture* picture, const uint32_t* pixels, int pitch);

// Draws the picture into the window's surface (on X11 a shared image of
// our own, x11_shm_image.h) at 4:3, centred, black around
// it: a nearest copy at a whole-number scale, else a nearest copy at the
// largest whole scale that fits and a smooth scale of that to the rest. Into
// the surface drawn last time, only what the picture's changed rows show is
// drawn again, and a picture with no row changed is not shown again. False
// when the window has no surface to draw into or it could not be shown.
bool DrawIntoWindowSurface(SDL_Window* window, WindowSurfacePicture* picture);

// The window lost what it showed (an exposure): every row is drawn again
// at the next draw.
void WindowSurfacePictureLost(WindowSurfacePicture* picture);

void ReleaseWindowSurfacePicture(WindowSurfacePicture* picture);
