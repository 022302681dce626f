/*
 * Creates, resets and releases the Direct3D 9 device together with the sprite object, fonts and
 * texture that depend on it. CreateGraphics makes only the device and the sprite object, so
 * CreateFonts and LoadAtlas have to be called after it; ResetGraphics calls both itself. The frame
 * functions test the device pointer and do nothing without one, in which case BeginFrame returns
 * false.
 */
#include "gfx/graphics.h"

#include "gfx/text.h"
#include "platform/recorder.h"
#include "platform/shift_jis_literal.h"
#include "shell/shell.h"

IDirect3D9* direct3d = nullptr;
D3DFORMAT desktopFormat = D3DFMT_UNKNOWN;
D3DPRESENT_PARAMETERS presentParams;
IDirect3DDevice9* device = nullptr;
ID3DXSprite* sprite = nullptr;
IDirect3DTexture9* textureSlots[kTextureSlotCount] = {nullptr};

namespace {

// Nulls the caller's pointer after the release, so a second call on the same handle does nothing
// and later null checks see that the object is gone.
template <typename Interface>
void ReleaseHandle(Interface*& handle) {
  if (handle) {
    handle->Release();
    handle = nullptr;
  }
}

// Reads desktopFormat for the windowed modes, so CreateGraphics must have queried the adapter
// first. The back buffer is 320 x 240 even for the 640 x 480 window; the enlargement is left to
// presentation.
void BuildPresentParams() {
  presentParams = D3DPRESENT_PARAMETERS{};
  presentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
  if (displayMode == FullScreen320x240) {
    presentParams.BackBufferFormat = D3DFMT_R5G6B5;
    presentParams.Windowed = FALSE;
  } else if (displayMode == Window320x240 || displayMode == Window640x480) {
    presentParams.BackBufferFormat = desktopFormat;
    presentParams.Windowed = TRUE;
  }
  presentParams.BackBufferWidth = 320;
  presentParams.BackBufferHeight = 240;
  presentParams.BackBufferCount = 1;
  presentParams.EnableAutoDepthStencil = TRUE;
  presentParams.AutoDepthStencilFormat = D3DFMT_D16;
}

bool CreateDeviceAs(D3DDEVTYPE type, DWORD vertexProcessing) {
  return SUCCEEDED(
      direct3d->CreateDevice(D3DADAPTER_DEFAULT, type, mainWindow, vertexProcessing, &presentParams, &device));
}

}  // namespace

bool CreateGraphics() {
  direct3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!direct3d) return false;
  D3DDISPLAYMODE mode;
  if (FAILED(direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) return false;
  desktopFormat = mode.Format;
  BuildPresentParams();
  // Tries the fastest kind of device first: hardware vertex processing, then software, and after a
  // message the reference rasteriser. Each attempt runs only if the one before it failed.
  if (!CreateDeviceAs(D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING) &&
      !CreateDeviceAs(D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING)) {
    MessageBoxA(nullptr, "HALモードでDIRECT3Dデバイスを作成できません\nREFモードで再試行します"_sjis, nullptr, MB_OK);
    if (!CreateDeviceAs(D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING)) {
      MessageBoxA(nullptr, "DIRECT3Dデバイスの作成に失敗しました"_sjis, nullptr, MB_OK);
      return false;
    }
  }
  if (FAILED(D3DXCreateSprite(device, &sprite))) {
    MessageBoxA(nullptr, "スプライトの作成に失敗しました"_sjis, "", MB_OK);
    return false;
  }
  return true;
}

void ResetGraphics() {
  BuildPresentParams();
  // Direct3D 9 refuses a reset while resources in the default pool still exist. The atlas is
  // loaded into that pool, so it goes before the Reset call, as do the fonts and the sprite
  // object, and all are made again afterwards.
  ReleaseHandle(textureSlots[0]);
  ReleaseFonts();
  ReleaseHandle(sprite);
  recorder::Reset();
  if (device) {
    device->Reset(&presentParams);
    D3DXCreateSprite(device, &sprite);
  }
  CreateFonts();
  LoadAtlas();
}

// A slot out of range is ignored. The old texture is released before the load, so a failed load
// leaves the slot null, and DrawSprite then skips draws from it.
void LoadTexture(const char* fileName, int slot) {
  if (slot < 0 || slot >= kTextureSlotCount) return;
  ReleaseHandle(textureSlots[slot]);
  // The colour key 0xFF000000 turns opaque black pixels transparent. With no filter the image is
  // not rescaled, so source rectangles given in atlas pixels still match.
  if (FAILED(D3DXCreateTextureFromFileExA(device, fileName, D3DX_DEFAULT, D3DX_DEFAULT, 0, 0, D3DFMT_UNKNOWN,
                                          D3DPOOL_DEFAULT, D3DX_FILTER_NONE, D3DX_DEFAULT, 0xFF000000, nullptr, nullptr,
                                          &textureSlots[slot]))) {
    textureSlots[slot] = nullptr;
    MessageBoxA(nullptr, fileName, "", MB_OK);
  }
}

void LoadAtlas() { LoadTexture("res/image.bmp", 0); }

// With anyFailure set, a device that is ready to be reset counts as well as one that is still
// lost; otherwise only D3DERR_DEVICELOST does. Without a device the answer is false.
bool TestDeviceLost(bool anyFailure) {
  if (!device) return false;
  HRESULT level = device->TestCooperativeLevel();
  return anyFailure ? level != D3D_OK : level == D3DERR_DEVICELOST;
}

void ClearFrame() {
  if (device) device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
}

bool BeginFrame() { return device && SUCCEEDED(device->BeginScene()); }

void EndFrame() {
  if (device) device->EndScene();
}

void PresentFrame() {
  if (device) device->Present(nullptr, nullptr, nullptr, nullptr);
}

// Objects made from the device go first, then the device, then the Direct3D object that created
// it.
void ReleaseGraphics() {
  ReleaseFonts();
  ReleaseHandle(textureSlots[0]);
  ReleaseHandle(sprite);
  ReleaseHandle(device);
  ReleaseHandle(direct3d);
}
