// The D3DX sprite object: each Draw rasterizes one textured quad into the
// device's back buffer (frame_drawing.h: at once, or by the drawing threads).
//
// Failure injection name: "D3DXCreateSprite".
#include "platform/d3d/frame_drawing.h"
#include "platform/d3d/software_device.h"
#include "platform/d3dx9.h"
#include "platform/raster/sprite_raster.h"
#include "platform/testing/fault.h"

namespace {

struct SoftwareSprite : ID3DXSprite {
  UINT references = 1;
  IDirect3DDevice9* device = nullptr;  // holds one reference
};

}  // namespace

HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite) {
  if (!device || !sprite) return D3DERR_INVALIDCALL;
  *sprite = nullptr;
  if (fault::ShouldFail("D3DXCreateSprite")) return E_OUTOFMEMORY;
  auto* created = new SoftwareSprite;
  created->device = device;
  ++static_cast<SoftwareDevice*>(device)->references;
  *sprite = created;
  return D3D_OK;
}

HRESULT ID3DXSprite::Draw(IDirect3DTexture9* texture, const RECT* sourceRect, const D3DXVECTOR2* scaling,
                          const D3DXVECTOR2* rotationCentre, float rotation, const D3DXVECTOR2* translation,
                          D3DCOLOR colour) {
  auto* self = static_cast<SoftwareSprite*>(this);
  if (!texture) return D3DERR_INVALIDCALL;
  const auto* source = static_cast<const SoftwareTexture*>(texture);
  RECT whole{0, 0, source->width, source->height};
  const RECT& rect = sourceRect ? *sourceRect : whole;
  raster::Quad quad{};
  quad.srcLeft = rect.left;
  quad.srcTop = rect.top;
  // Widths beyond the 32-bit range are empty, like any other inverted rectangle.
  int64_t width = int64_t{rect.right} - rect.left, height = int64_t{rect.bottom} - rect.top;
  quad.srcWidth = width > 0 && width <= INT32_MAX ? static_cast<int>(width) : 0;
  quad.srcHeight = height > 0 && height <= INT32_MAX ? static_cast<int>(height) : 0;
  quad.scaleX = scaling ? scaling->x : 1.0f;
  quad.scaleY = scaling ? scaling->y : 1.0f;
  quad.centreX = rotationCentre ? rotationCentre->x : 0.0f;
  quad.centreY = rotationCentre ? rotationCentre->y : 0.0f;
  quad.angle = rotation;
  quad.translateX = translation ? translation->x : 0.0f;
  quad.translateY = translation ? translation->y : 0.0f;
  raster::Texture texels{source->texels.data(), source->width, source->height};
  // A draw that sets every pixel without reading any takes the place of a
  // clear still pending (the frame's background fill).
  auto* device = static_cast<SoftwareDevice*>(self->device);
  if (device->clearPending && raster::ReplacesEveryPixel(kPictureWidth, kPictureHeight, texels, quad, colour)) {
    device->clearPending = false;
  }
  frame_drawing::DrawQuad(DrawingTarget(self->device), texels, quad, colour);
  return D3D_OK;
}

UINT ID3DXSprite::Release() {
  auto* self = static_cast<SoftwareSprite*>(this);
  UINT left = --self->references;
  if (left == 0) {
    self->device->Release();
    delete self;
  }
  return left;
}
