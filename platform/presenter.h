// What a backend does for the software Direct3D device: read the desktop's
// display mode, and show the device's back buffer (open for one device type,
// present, follow the device's loss and reset). The device itself, its back
// buffer and its drawing are the same on every backend.
#pragma once

#include "platform/direct3d9.h"
#include "platform/surface.h"

namespace presenter {

struct Presenter;  // one backend's presentation state for one device

// The desktop's display mode; false when there is no display.
bool DesktopDisplayMode(D3DDISPLAYMODE* mode);

// Opens presentation of a device of `type` with `behaviourFlags` on `window`
// (the device window, or the focus window when none is given); null when this
// backend cannot give that kind of device.
Presenter* Open(HWND window, D3DDEVTYPE type, DWORD behaviourFlags, const D3DPRESENT_PARAMETERS& params);

// D3D_OK, D3DERR_DEVICELOST while the display is taken away, or
// D3DERR_DEVICENOTRESET once it can be had back by a reset.
HRESULT CooperativeLevel(Presenter* presenter);

// Takes new presentation parameters (a device reset): D3D_OK, or
// D3DERR_DEVICELOST while the display is still taken away.
HRESULT Reset(Presenter* presenter, const D3DPRESENT_PARAMETERS& params);

// Shows the back buffer over the whole client area and paces the frame.
HRESULT Present(Presenter* presenter, const Surface& backBuffer);

void Close(Presenter* presenter);

}  // namespace presenter
