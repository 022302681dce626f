// libFuzzer target: the texture loader (D3DXCreateTextureFromFileExA with the
// atlas's arguments, on a headless software device) on arbitrary file
// contents. A texture that loads is then drawn through the sprite object
// whole, stretched and turned, so that its size and texels reach the
// rasterizer as the atlas's do. Every input must be loaded or refused
// without a memory error.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/d3d/software_device.h"
#include "platform/d3dx9.h"
#include "platform/direct3d9.h"

namespace {

const std::string& InputPath() {
  static const std::string path = [] {
    const char* directory = std::getenv("TMPDIR");
    return std::string(directory ? directory : "/tmp") + "/zorbena_bmp_fuzzer_" + std::to_string(getpid()) + ".bmp";
  }();
  return path;
}

// A window-mode device as the game creates it, kept for the whole run; the
// headless presenter needs no real window.
IDirect3D9* direct3d = nullptr;

IDirect3DDevice9* Device() {
  static IDirect3DDevice9* device = [] {
    direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DDISPLAYMODE desktop{};
    if (!direct3d || direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop) != D3D_OK) std::abort();
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 320;
    parameters.BackBufferHeight = 240;
    parameters.BackBufferFormat = desktop.Format;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    static int standInWindow;
    IDirect3DDevice9* created = nullptr;
    if (direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, reinterpret_cast<HWND>(&standInWindow),
                               D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &created) != D3D_OK)
      std::abort();
    return created;
  }();
  return device;
}

// The whole texture at its own size, then squeezed into a 64 x 48 box and
// turned about its centre (small, so that the fuzzer stays fast), as the
// game's sprites are drawn.
void DrawWhole(ID3DXSprite* sprite, IDirect3DTexture9* texture, const RECT& whole) {
  D3DXVECTOR2 one{1.0f, 1.0f};
  D3DXVECTOR2 origin{0.0f, 0.0f};
  sprite->Draw(texture, &whole, &one, &origin, 0.0f, &origin, 0xFFFFFFFFu);
  float width = static_cast<float>(whole.right);
  float height = static_cast<float>(whole.bottom);
  D3DXVECTOR2 stretch{64.0f / width, 48.0f / height};
  D3DXVECTOR2 centre{32.0f, 24.0f};
  D3DXVECTOR2 shifted{150.5f, 100.25f};
  sprite->Draw(texture, &whole, &stretch, &centre, 0.7f, &shifted, 0x80FF8040u);
}

// Images claiming more than 512 x 512 pixels (the atlas is 256 x 256) are
// skipped: SDL allocates and clears the whole picture before it reads a row,
// so each such input costs up to gigabytes and seconds, and stops the fuzzer
// at its memory limit instead of reaching the parser. Huge claims are run by the bad-asset tests.
constexpr uint64_t kLargestPicture = uint64_t{1} << 18;

uint32_t Little(const uint8_t* bytes, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

// The pixel count the header claims: the core header's 16-bit sizes or the
// later headers' signed 32-bit ones; 0 when the input is too short to say.
uint64_t ClaimedPixels(const uint8_t* data, size_t size) {
  if (size < 26) return 0;
  if (Little(data + 14, 4) == 12) return uint64_t{Little(data + 18, 2)} * Little(data + 20, 2);
  auto magnitude = [](uint32_t field) {
    int64_t value = static_cast<int32_t>(field);
    return static_cast<uint64_t>(value < 0 ? -value : value);
  };
  return magnitude(Little(data + 18, 4)) * magnitude(Little(data + 22, 4));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (ClaimedPixels(data, size) > kLargestPicture) return 0;
  std::FILE* file = std::fopen(InputPath().c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  IDirect3DDevice9* device = Device();
  IDirect3DTexture9* texture = nullptr;
  HRESULT loaded = D3DXCreateTextureFromFileExA(device, InputPath().c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 0, 0,
                                                D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, D3DX_FILTER_NONE, D3DX_DEFAULT,
                                                0xFF000000u, nullptr, nullptr, &texture);
  std::remove(InputPath().c_str());
  if (loaded != D3D_OK) {
    if (texture) std::abort();  // a refusal must leave no texture behind
    return 0;
  }
  const auto* software = static_cast<const SoftwareTexture*>(texture);
  RECT whole{0, 0, software->width, software->height};
  ID3DXSprite* sprite = nullptr;
  if (D3DXCreateSprite(device, &sprite) == D3D_OK) {
    device->BeginScene();
    DrawWhole(sprite, texture, whole);
    device->EndScene();
    sprite->Release();
  }
  texture->Release();
  return 0;
}
