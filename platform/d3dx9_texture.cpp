// Textures and their loading from BMP files (SDL2 reads the file: 8-bit
// palette, 24-bit and 32-bit images). Every texel is opaque: 8-bit and
// 24-bit BMPs have no alpha, and the fourth byte of a 32-bit BMP is taken as
// unused, as the format defines it for plain RGB images; texels equal to the
// colour key then become transparent black (0x00000000).
//
// Images larger than kMaxTextureSide on a side are refused from their header
// before any pixel is read: the device could not hold them, and the BMP
// reader's size arithmetic overflows on such headers.
//
// A relative file name is looked up in the data folder (data_folder.h); a
// file that is not a regular one (a FIFO, a folder) is refused unread, as a
// missing file is.
//
// Failure injection name: "D3DXCreateTextureFromFileExA".
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/d3dx9.h"
#include "platform/data_folder.h"
#include "platform/fault.h"
#include "platform/software_device.h"

namespace {

constexpr int64_t kMaxTextureSide = 4096;

// The width and height a BMP's header claims (the height's sign only says
// which way the rows run); false when the header cannot be read.
bool ReadBitmapSize(SDL_RWops* file, int64_t* width, int64_t* height) {
  uint8_t header[26];
  if (SDL_RWread(file, header, 1, sizeof header) != sizeof header) return false;
  auto u16 = [&](int at) { return static_cast<uint32_t>(header[at] | header[at + 1] << 8); };
  auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
  if (header[0] != 'B' || header[1] != 'M') return false;
  if (u32(14) == 12) {  // the old core header: 16-bit sizes
    *width = u16(18);
    *height = u16(20);
  } else {
    *width = static_cast<int32_t>(u32(18));
    *height = static_cast<int32_t>(u32(22));
  }
  if (*height < 0) *height = -*height;
  return true;
}

// The data file `fileName` as SDL reads files; null unless it is a regular
// file that can be read (datafolder::OpenDataFile).
SDL_RWops* OpenBitmapFile(const char* fileName) {
  int descriptor = datafolder::OpenDataFile(fileName);
  if (descriptor < 0) return nullptr;
  std::FILE* stream = fdopen(descriptor, "rb");
  if (!stream) {
    close(descriptor);
    return nullptr;
  }
  SDL_RWops* file = SDL_RWFromFP(stream, SDL_TRUE);
  if (!file) std::fclose(stream);
  return file;
}

// Reads a BMP as opaque 0xFFRRGGBB texels; false when it cannot be read.
bool ReadBitmap(const char* fileName, SoftwareTexture* texture) {
  SDL_RWops* file = OpenBitmapFile(fileName);
  if (!file) return false;
  int64_t width = 0, height = 0;
  bool sane = ReadBitmapSize(file, &width, &height) && width > 0 && height > 0 && width <= kMaxTextureSide &&
              height <= kMaxTextureSide && SDL_RWseek(file, 0, RW_SEEK_SET) == 0;
  SDL_Surface* loaded = sane ? SDL_LoadBMP_RW(file, 0) : nullptr;
  SDL_RWclose(file);
  if (!loaded) return false;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!converted) return false;
  bool locked = SDL_LockSurface(converted) == 0;
  if (locked) {
    texture->width = converted->w;
    texture->height = converted->h;
    texture->texels.resize(static_cast<size_t>(converted->w) * converted->h);
    const auto* rows = static_cast<const uint8_t*>(converted->pixels);
    for (int y = 0; y < converted->h; ++y) {
      uint32_t* texels = texture->texels.data() + static_cast<size_t>(y) * converted->w;
      std::memcpy(texels, rows + static_cast<size_t>(y) * converted->pitch, static_cast<size_t>(converted->w) * 4);
      for (int x = 0; x < converted->w; ++x) texels[x] |= 0xFF000000u;
    }
    SDL_UnlockSurface(converted);
  }
  SDL_FreeSurface(converted);
  return locked && texture->width > 0 && texture->height > 0;
}

}  // namespace

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* fileName, UINT width, UINT height,
                                     UINT, DWORD, D3DFORMAT, D3DPOOL, DWORD, DWORD, D3DCOLOR colourKey,
                                     D3DXIMAGE_INFO* sourceInfo, PALETTEENTRY* palette,
                                     IDirect3DTexture9** texture) {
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
  if (left == 0) delete self;
  return left;
}
