// The D3DX9 utility kit in its early interface: a sprite object whose Draw
// takes two-component vectors and draws at once, textures loaded from image
// files, and font objects made from a GDI font handle.
#pragma once

#include <cstdint>

#include "platform/direct3d9.h"
#include "platform/win32.h"

struct D3DXVECTOR2 {
  float x;
  float y;
};

constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr DWORD D3DX_FILTER_NONE = 1;

struct D3DXIMAGE_INFO;
struct PALETTEENTRY;

struct ID3DXSprite {
  HRESULT Draw(IDirect3DTexture9* texture, const RECT* sourceRect, const D3DXVECTOR2* scaling,
               const D3DXVECTOR2* rotationCentre, float rotation, const D3DXVECTOR2* translation, D3DCOLOR colour);
  UINT Release();

 protected:
  ID3DXSprite() = default;
  ~ID3DXSprite() = default;
};

HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite);

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* fileName, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colourKey, D3DXIMAGE_INFO* sourceInfo,
                                     PALETTEENTRY* palette, IDirect3DTexture9** texture);

// Text format flags of DrawTextA.
constexpr DWORD DT_TOP = 0x000;
constexpr DWORD DT_LEFT = 0x000;
constexpr DWORD DT_NOCLIP = 0x100;

struct ID3DXFont {
  // Draws a Shift-JIS string (count -1: up to its zero byte); returns the
  // height of the text drawn, 0 on failure.
  int DrawTextA(const char* text, int count, RECT* rect, DWORD format, D3DCOLOR colour);
  UINT Release();

 protected:
  ID3DXFont() = default;
  ~ID3DXFont() = default;
};

HRESULT D3DXCreateFont(IDirect3DDevice9* device, HFONT font, ID3DXFont** fontObject);
