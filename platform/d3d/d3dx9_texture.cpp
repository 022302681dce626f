// Textures and their loading from BMP files (bmp_reader.h). Every texel is
// opaque: the fourth byte of a 32-bit BMP is taken as unused, as the format
// defines it for plain RGB images; texels equal to the colour key then
// become transparent black (0x00000000).
//
// Images larger than kMaxTextureSide on a side are refused from their header
// before any pixel is read: the device could not hold them.
//
// A relative file name is looked up in the data folder (data_folder.h).
//
// Failure injection name: "D3DXCreateTextureFromFileExA".
#include "platform/d3d/bmp_reader.h"
#include "platform/d3d/frame_drawing.h"
#include "platform/d3d/software_device.h"
#include "platform/d3dx9.h"
#include "platform/testing/fault.h"

namespace {

constexpr int kMaxTextureSide = 4096;

bool ReadBitmap(const char* fileName, SoftwareTexture* texture) {
  BmpImage image;
  if (!ReadBmpFile(fileName, kMaxTextureSide, &image)) return false;
  texture->width = image.width;
  texture->height = image.height;
  texture->texels = std::move(image.pixels);
  return true;
}

}  // namespace

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* fileName, UINT width, UINT height, UINT,
                                     DWORD, D3DFORMAT, D3DPOOL, DWORD, DWORD, D3DCOLOR colourKey,
                                     D3DXIMAGE_INFO* sourceInfo, PALETTEENTRY* palette, IDirect3DTexture9** texture) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  // Image information and palettes are not supplied.
  if (!device || !fileName || sourceInfo || palette) return D3DERR_INVALIDCALL;
  if (fault::ShouldFail("D3DXCreateTextureFromFileExA")) return D3DERR_NOTAVAILABLE;
  auto* created = new SoftwareTexture;
  if (!ReadBitmap(fileName, created)) {
    delete created;
    return D3DERR_INVALIDCALL;
  }
  // The image is never scaled: only its own size (or the default) is accepted.
  bool widthFits = width == D3DX_DEFAULT || width == 0 || width == static_cast<UINT>(created->width);
  bool heightFits = height == D3DX_DEFAULT || height == 0 || height == static_cast<UINT>(created->height);
  if (!widthFits || !heightFits) {
    delete created;
    return D3DERR_INVALIDCALL;
  }
  if (colourKey != 0) {
    for (uint32_t& texel : created->texels) {
      if (texel == colourKey) texel = 0;
    }
  }
  *texture = created;
  return D3D_OK;
}

UINT IDirect3DTexture9::Release() {
  auto* self = static_cast<SoftwareTexture*>(this);
  UINT left = --self->references;
  if (left == 0) {
    // Draws recorded from its texels are drawn first, and none repeated
    // later is taken as drawn from these texels.
    frame_drawing::WaitForDrawing();
    frame_drawing::ForgetDrawn();
    delete self;
  }
  return left;
}
