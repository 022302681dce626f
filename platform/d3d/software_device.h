// The software Direct3D 9 objects behind the declared interfaces, shared by
// the device, the texture loader and the sprite object.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/base/surface.h"
#include "platform/direct3d9.h"

struct SoftwareDirect3D : IDirect3D9 {
  UINT references = 1;
};

struct SoftwareDevice : IDirect3DDevice9 {
  UINT references = 1;
  presenter::Presenter* presenter = nullptr;
  std::vector<uint32_t> pixels;
  bool rgb565 = false;
  bool inScene = false;
  // A reset failed: nothing is presented until a reset succeeds.
  bool awaitingReset = false;
  // The presenter has reported the display taken away since it last showed
  // a picture or took a reset: a recording notes the loss once.
  bool lossNoted = false;
  // A clear is carried out when the back buffer is next used (see
  // DeviceBackBuffer), unless the first draw replaces every pixel anyway.
  bool clearPending = false;
  uint32_t clearValue = 0;  // as the back buffer's format stores it
};

struct SoftwareTexture : IDirect3DTexture9 {
  UINT references = 1;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> texels;  // 0xAARRGGBB, straight alpha, rows of `width`
};

// The back buffer of a software device, with any clear still pending carried
// out and every draw drawn (frame_drawing::WaitForDrawing): fetch it again
// after a Clear or a draw before reading or writing its pixels.
Surface DeviceBackBuffer(IDirect3DDevice9* device);
// The back buffer to draw on through frame_drawing, after a clear still
// pending: its pixels may not be drawn yet.
Surface DrawingTarget(IDirect3DDevice9* device);
