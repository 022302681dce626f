// The software Direct3D 9 object and device. The device owns a 320 x 240
// back buffer of 32-bit pixels (a 5-6-5 format keeps only what 5-6-5 holds),
// clears it (when it is next used, so that a draw covering it all can take
// the clear's place), brackets scenes and hands it to the backend's presenter.
//
// Failure injection names (fault::ShouldFail):
//   "Direct3DCreate9"                      no Direct3D object
//   "IDirect3D9::GetAdapterDisplayMode"    the desktop mode cannot be read
//   "IDirect3D9::CreateDevice/HAL/HW"      a hardware device with hardware vertex processing
//   "IDirect3D9::CreateDevice/HAL/SW"      a hardware device with software vertex processing
//   "IDirect3D9::CreateDevice/REF"         a reference device
//   "IDirect3DDevice9::BeginScene"         the scene does not begin
//   "IDirect3DDevice9::Reset"              the reset fails (the device then awaits a reset)

#include "platform/direct3d9.h"
#include "platform/backend.h"
#include "platform/base/surface.h"
#include "platform/d3d/frame_drawing.h"
#include "platform/d3d/software_device.h"
#include "platform/raster/sprite_raster.h"
#include "platform/testing/fault.h"
#include "platform/testing/script_recorder.h"

namespace {

SoftwareDevice* Self(IDirect3DDevice9* device) { return static_cast<SoftwareDevice*>(device); }

// What the presenter answered: the loss it first reports is the device's
// loss a recording notes, at the frame it came in.
HRESULT NoteLoss(SoftwareDevice* self, HRESULT answer) {
  if (answer == D3DERR_DEVICELOST && !self->lossNoted) {
    self->lossNoted = true;
    script_recorder::DeviceLost();
  } else if (answer == D3D_OK) {
    self->lossNoted = false;
  }
  return answer;
}

fault::Name CreateDeviceFaultName(D3DDEVTYPE type, DWORD behaviourFlags) {
  if (type == D3DDEVTYPE_REF) return "IDirect3D9::CreateDevice/REF";
  if (behaviourFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING) return "IDirect3D9::CreateDevice/HAL/HW";
  return "IDirect3D9::CreateDevice/HAL/SW";
}

// The back buffer the parameters ask for: 320 x 240 in a 32-bit or a 5-6-5
// format; false for anything else.
bool BackBufferFormat(const D3DPRESENT_PARAMETERS& params, bool* rgb565) {
  if (params.BackBufferWidth != kPictureWidth || params.BackBufferHeight != kPictureHeight) return false;
  switch (params.BackBufferFormat) {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8:
      *rgb565 = false;
      return true;
    case D3DFMT_R5G6B5:
      *rgb565 = true;
      return true;
    default:
      return false;
  }
}

void ClearBackBuffer(SoftwareDevice* self, D3DCOLOR colour) {
  self->clearValue = self->rgb565 ? raster::Quantise565(colour) : colour;
  self->clearPending = true;
}

}  // namespace

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION || fault::ShouldFail("Direct3DCreate9")) return nullptr;
  return new SoftwareDirect3D;
}

HRESULT IDirect3D9::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
  if (adapter != D3DADAPTER_DEFAULT || !mode) return D3DERR_INVALIDCALL;
  if (fault::ShouldFail("IDirect3D9::GetAdapterDisplayMode")) return D3DERR_NOTAVAILABLE;
  return presenter::DesktopDisplayMode(mode) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT IDirect3D9::CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviourFlags,
                                 D3DPRESENT_PARAMETERS* presentParams, IDirect3DDevice9** device) {
  if (!device) return D3DERR_INVALIDCALL;
  *device = nullptr;
  bool rgb565 = false;
  if (adapter != D3DADAPTER_DEFAULT || !presentParams || !BackBufferFormat(*presentParams, &rgb565)) {
    return D3DERR_INVALIDCALL;
  }
  if (fault::ShouldFail(CreateDeviceFaultName(deviceType, behaviourFlags))) return D3DERR_NOTAVAILABLE;
  HWND window = presentParams->hDeviceWindow ? presentParams->hDeviceWindow : focusWindow;
  presenter::Presenter* shown = presenter::Open(window, deviceType, behaviourFlags, *presentParams);
  if (!shown) return D3DERR_NOTAVAILABLE;
  frame_drawing::UseThreads(presenter::DrawingThreads());
  frame_drawing::ForgetDrawn();
  auto* created = new SoftwareDevice;
  created->presenter = shown;
  created->rgb565 = rgb565;
  created->pixels.assign(static_cast<size_t>(kPictureWidth) * kPictureHeight, 0);
  *device = created;
  return D3D_OK;
}

UINT IDirect3D9::Release() {
  auto* self = static_cast<SoftwareDirect3D*>(this);
  UINT left = --self->references;
  if (left == 0) delete self;
  return left;
}

HRESULT IDirect3DDevice9::Clear(DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float, DWORD) {
  SoftwareDevice* self = Self(this);
  // Only whole-target clears are supported; there is no depth buffer to clear.
  if (rectCount != 0 || rects) return D3DERR_INVALIDCALL;
  if (flags & D3DCLEAR_TARGET) ClearBackBuffer(self, colour);
  return D3D_OK;
}

HRESULT IDirect3DDevice9::BeginScene() {
  SoftwareDevice* self = Self(this);
  if (self->inScene) return D3DERR_INVALIDCALL;
  if (fault::ShouldFail("IDirect3DDevice9::BeginScene")) return D3DERR_INVALIDCALL;
  self->inScene = true;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::EndScene() {
  SoftwareDevice* self = Self(this);
  if (!self->inScene) return D3DERR_INVALIDCALL;
  self->inScene = false;
  return D3D_OK;
}

// Every frame presents once, whether or not the picture is shown: a
// recording counts its frames here. The frame's draws are handed to the
// drawing threads, if any, after the presenter has taken the frame.
HRESULT IDirect3DDevice9::Present(const RECT*, const RECT*, HWND, const RGNDATA*) {
  script_recorder::FramePresented();
  SoftwareDevice* self = Self(this);
  if (self->awaitingReset) {
    frame_drawing::HandOver();
    return D3DERR_DEVICELOST;
  }
  HRESULT answer = presenter::Present(self->presenter, DrawingTarget(this));
  frame_drawing::HandOver();
  return NoteLoss(self, answer);
}

HRESULT IDirect3DDevice9::TestCooperativeLevel() {
  SoftwareDevice* self = Self(this);
  HRESULT level = NoteLoss(self, presenter::CooperativeLevel(self->presenter));
  if (level == D3D_OK && self->awaitingReset) return D3DERR_DEVICENOTRESET;
  return level;
}

HRESULT IDirect3DDevice9::Reset(D3DPRESENT_PARAMETERS* presentParams) {
  SoftwareDevice* self = Self(this);
  frame_drawing::WaitForDrawing();
  bool rgb565 = false;
  if (!presentParams || !BackBufferFormat(*presentParams, &rgb565)) {
    self->awaitingReset = true;
    return D3DERR_INVALIDCALL;
  }
  HRESULT result = fault::ShouldFail("IDirect3DDevice9::Reset")
                       ? D3DERR_NOTAVAILABLE
                       : NoteLoss(self, presenter::Reset(self->presenter, *presentParams));
  if (FAILED(result)) {
    self->awaitingReset = true;
    return result;
  }
  self->awaitingReset = false;
  self->inScene = false;
  self->rgb565 = rgb565;
  ClearBackBuffer(self, 0);
  return D3D_OK;
}

UINT IDirect3DDevice9::Release() {
  SoftwareDevice* self = Self(this);
  UINT left = --self->references;
  if (left == 0) {
    frame_drawing::WaitForDrawing();
    frame_drawing::ForgetDrawn();
    presenter::Close(self->presenter);
    delete self;
  }
  return left;
}

Surface DrawingTarget(IDirect3DDevice9* device) {
  if (!device) return Surface{nullptr, 0, 0, 0, false};
  SoftwareDevice* self = Self(device);
  Surface target{self->pixels.data(), kPictureWidth, kPictureHeight, kPictureWidth, self->rgb565};
  if (self->clearPending) {
    frame_drawing::Fill(target, self->clearValue);
    self->clearPending = false;
  }
  return target;
}

Surface DeviceBackBuffer(IDirect3DDevice9* device) {
  Surface backBuffer = DrawingTarget(device);
  frame_drawing::WaitForDrawing();
  return backBuffer;
}
