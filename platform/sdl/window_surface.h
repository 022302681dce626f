// The 320 x 240 picture drawn by the processor straight into a window's own
// surface (the X server's shared-memory image), for where the accelerated
// renderer would itself be a software rasterizer: Mesa's llvmpipe costs
// about twenty times as much for the same pixels. The picture lands where the
// renderer would put it, with the same sampling.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

struct WindowSurfacePicture {
  std::vector<uint32_t> pixels;  // the last picture, 320 x 240, 0x..RRGGBB
  SDL_Surface* prescaled = nullptr;
  int prescale = 0;
  bool surfaceReady = false;
};

// Whether a renderer draws with OpenGL in software (llvmpipe, softpipe,
// swrast): the window surface is then the cheaper way to the same picture.
bool RendersInSoftware(SDL_Renderer* renderer);

// Keeps a copy of the back buffer (rows of `pitch` pixels) as the picture.
void TakePicture(WindowSurfacePicture* picture, const uint32_t* pixels, int pitch);

// Draws the picture into the window's surface at 4:3, centred, black around
// it: a nearest copy at a whole-number scale, else a nearest copy at the
// largest whole scale that fits and a smooth scale of that to the rest.
// False when the window has no surface to draw into.
bool DrawIntoWindowSurface(SDL_Window* window, WindowSurfacePicture* picture);

void ReleaseWindowSurfacePicture(WindowSurfacePicture* picture);
