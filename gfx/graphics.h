// The graphics device and everything that lives and dies with it: the
// Direct3D object, the presentation parameters, the sprite object and the
// texture slots; the frame bracket.
#pragma once

#include "platform/d3dx9.h"
#include "platform/direct3d9.h"

constexpr int kTextureSlotCount = 1;

extern IDirect3D9* direct3d;
extern D3DFORMAT desktopFormat;
extern D3DPRESENT_PARAMETERS presentParams;
extern IDirect3DDevice9* device;
extern ID3DXSprite* sprite;
extern IDirect3DTexture9* textureSlots[kTextureSlotCount];

bool CreateGraphics();
void ResetGraphics();
void LoadTexture(const char* fileName, int slot);
void LoadAtlas();
bool TestDeviceLost(bool anyFailure);
void ClearFrame();
bool BeginFrame();
void EndFrame();
void PresentFrame();
void ReleaseGraphics();
