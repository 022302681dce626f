// Direct3D 9 as the game uses it: the Direct3D object, a device with a
// 320 x 240 software back buffer, and textures. Declared from scratch; the
// device renders in software and hands its back buffer to the backend's
// presenter.
#pragma once

#include <cstdint>

#include "platform/win32.h"

using D3DCOLOR = uint32_t;

// The numbers are those of the Direct3D 9 interface, so the gaps between them are intended and new
// entries must keep the published values.
enum D3DFORMAT : uint32_t {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_R5G6B5 = 23,
  D3DFMT_D16 = 80,
};

enum D3DDEVTYPE : uint32_t {
  D3DDEVTYPE_HAL = 1,
  D3DDEVTYPE_REF = 2,
};

enum D3DMULTISAMPLE_TYPE : uint32_t { D3DMULTISAMPLE_NONE = 0 };

enum D3DSWAPEFFECT : uint32_t { D3DSWAPEFFECT_DISCARD = 1 };

enum D3DPOOL : uint32_t {
  D3DPOOL_DEFAULT = 0,
  D3DPOOL_MANAGED = 1,
};

constexpr UINT D3D_SDK_VERSION = 31;
constexpr UINT D3DADAPTER_DEFAULT = 0;
// Each of these creation flags is a separate bit, so they combine with OR: 0x02 | 0x20 gives 0x22.
constexpr DWORD D3DCREATE_FPU_PRESERVE = 0x02;
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr DWORD D3DCLEAR_TARGET = 0x1;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0;

// Success is S_OK, while each error below has the top bit set, the mark of a failed HRESULT. The
// low 16 bits carry the code itself: 0x8876086C holds 0x086C, which is 2156.
constexpr HRESULT D3D_OK = S_OK;
constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868u);
constexpr HRESULT D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869u);
constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086Au);
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);
constexpr HRESULT D3DERR_DRIVERINTERNALERROR = static_cast<HRESULT>(0x88760827u);

struct D3DDISPLAYMODE {
  UINT Width;
  UINT Height;
  UINT RefreshRate;
  D3DFORMAT Format;
};

struct D3DPRESENT_PARAMETERS {
  UINT BackBufferWidth;
  UINT BackBufferHeight;
  D3DFORMAT BackBufferFormat;
  UINT BackBufferCount;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  DWORD MultiSampleQuality;
  D3DSWAPEFFECT SwapEffect;
  HWND hDeviceWindow;
  BOOL Windowed;
  BOOL EnableAutoDepthStencil;
  D3DFORMAT AutoDepthStencilFormat;
  DWORD Flags;
  UINT FullScreen_RefreshRateInHz;
  UINT PresentationInterval;
};

// Two corners, not a corner and a size: by Direct3D's convention x2 and y2 lie just outside, so
// the whole 320 x 240 buffer is 0, 0, 320, 240.
struct D3DRECT {
  LONG x1, y1, x2, y2;
};

struct RGNDATA;
struct IDirect3DDevice9;
struct IDirect3DTexture9;

struct IDirect3D9 {
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode);
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviourFlags,
                       D3DPRESENT_PARAMETERS* presentParams, IDirect3DDevice9** device);
  UINT Release();

 protected:
  // With constructor and destructor protected, callers can neither create nor delete the object;
  // they hold a pointer and give it back through Release.
  IDirect3D9() = default;
  ~IDirect3D9() = default;
};

struct IDirect3DDevice9 {
  HRESULT Clear(DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil);
  HRESULT BeginScene();
  HRESULT EndScene();
  HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND overrideWindow, const RGNDATA* dirtyRegion);
  // In Direct3D's protocol D3DERR_DEVICELOST means keep waiting, and D3DERR_DEVICENOTRESET means
  // that Reset may now be tried.
  HRESULT TestCooperativeLevel();
  HRESULT Reset(D3DPRESENT_PARAMETERS* presentParams);
  UINT Release();

 protected:
  IDirect3DDevice9() = default;
  ~IDirect3DDevice9() = default;
};

struct IDirect3DTexture9 {
  // Drops one reference and returns how many are left; at 0 the texture is deleted. It casts
  // `this` to SoftwareTexture, so every texture must really be one.
  UINT Release();

 protected:
  IDirect3DTexture9() = default;
  ~IDirect3DTexture9() = default;
};

IDirect3D9* Direct3DCreate9(UINT sdkVersion);
