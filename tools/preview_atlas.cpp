// Looks at the atlas the way the game shows it: writes the atlas itself and
// a mock game screen (sky, ground strip, thrower with the brick in hand,
// bricks at rest and in flight, a puff, the title over its veil, the arrow
// tinted blue and red, the cursor), both scaled 2:1, and the window icons
// scaled 4:1, as PNG files.
//   preview_atlas [ATLAS.bmp] [OUTPUT-FOLDER]    (defaults: res/image.bmp /tmp)
// A quick look only: sampling is nearest-texel, not the game's filter.
#include <SDL.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

#include "res/icon_pixels.inc"

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;  // 0xAARRGGBB
  uint32_t At(int x, int y) const { return argb[size_t(y) * size_t(width) + size_t(x)]; }
};

// The atlas with the game's colour key: opaque black becomes transparent.
bool LoadAtlas(const char* path, Picture& out) {
  SDL_Surface* loaded = SDL_LoadBMP(path);
  if (!loaded) {
    std::fprintf(stderr, "%s: %s\n", path, SDL_GetError());
    return false;
  }
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!s) return false;
  out.width = s->w;
  out.height = s->h;
  out.argb.resize(size_t(s->w) * size_t(s->h));
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      const uint32_t c = static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] | 0xFF000000u;
      out.argb[size_t(y) * size_t(s->w) + size_t(x)] = c == 0xFF000000u ? 0 : c;
    }
  SDL_FreeSurface(s);
  return true;
}

uint32_t Blend(uint32_t dst, uint32_t src, uint32_t tint) {
  auto ch = [](uint32_t c, int shift) { return (c >> shift) & 0xFF; };
  const uint32_t a = ch(src, 24) * ch(tint, 24) / 255;
  uint32_t out = 0xFF000000u;
  for (int shift : {16, 8, 0}) {
    const uint32_t s = ch(src, shift) * ch(tint, shift) / 255;
    out |= ((s * a + ch(dst, shift) * (255 - a)) / 255) << shift;
  }
  return out;
}

// The game's placement: scale about the quad's top-left, turn about the
// centre (counter-clockwise on screen for positive angles), move to (x, y).
void DrawSprite(Picture& screen, const Picture& atlas, float x, float y, float scale, float cx, float cy, float angle,
                uint32_t tint, int left, int top, int w, int h) {
  const float tx = float(int(x)), ty = float(int(y));
  const float c = std::cos(angle), s = std::sin(angle);
  for (int py = 0; py < screen.height; ++py)
    for (int px = 0; px < screen.width; ++px) {
      // Inverse of the placement, at the pixel centre.
      const float rx = px + 0.5f - cx - tx, ry = py + 0.5f - cy - ty;
      const float a = rx * c - ry * s, b = rx * s + ry * c;
      const float u = (a + cx) / scale, v = (b + cy) / scale;
      if (u < 0 || v < 0 || u >= w || v >= h) continue;
      const uint32_t texel = atlas.At(left + int(u), top + int(v));
      uint32_t& d = screen.argb[size_t(py) * size_t(screen.width) + size_t(px)];
      d = Blend(d, texel, tint);
    }
}

void FillRect(Picture& screen, int x, int y, int w, int h, uint32_t colour) {
  for (int j = std::max(y, 0); j < std::min(y + h, screen.height); ++j)
    for (int i = std::max(x, 0); i < std::min(x + w, screen.width); ++i) {
      uint32_t& d = screen.argb[size_t(j) * size_t(screen.width) + size_t(i)];
      d = Blend(d, 0xFFFFFFFF, colour);
    }
}

// An object as the game draws it: centred on (x, 220 - height).
void DrawObject(Picture& screen, const Picture& atlas, float x, float height, float scale, float angle, uint32_t tint,
                int left, int top, int w, int h) {
  const float cx = w * scale * 0.5f, cy = h * scale * 0.5f;
  DrawSprite(screen, atlas, x - cx, 220 - height - cy, scale, cx, cy, angle, tint, left, top, w, h);
}

bool WritePng(const std::string& path, const Picture& p, int scale) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(p.width * scale), png_uint_32(p.height * scale), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(size_t(p.width) * size_t(scale) * 3);
  for (int y = 0; y < p.height * scale; ++y) {
    for (int x = 0; x < p.width * scale; ++x) {
      const uint32_t c = p.At(x / scale, y / scale);
      row[size_t(x) * 3 + 0] = png_byte(c >> 16);
      row[size_t(x) * 3 + 1] = png_byte(c >> 8);
      row[size_t(x) * 3 + 2] = png_byte(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

Picture MockScreen(const Picture& atlas) {
  Picture screen{320, 240, std::vector<uint32_t>(320 * 240, 0xFF000000u)};
  FillRect(screen, 0, 0, 320, 240, 0xFF6496FF);
  for (int i = 0; i <= 10; ++i)
    DrawSprite(screen, atlas, float(i * 32 - 32), 208, 1, 0, 0, 0, 0xFFFFFFFF, 32, 128, 32, 32);
  DrawObject(screen, atlas, 62, 18, 1, 0, 0xFFFFFFFF, 0, 176, 48, 48);
  DrawSprite(screen, atlas, 40, 148, 1, 0, 0, 0, 0xFFFFFFFF, 1, 1, 30, 30);
  // The other poses beside him, for comparison.
  DrawObject(screen, atlas, 112, 18, 1, 0, 0xFFFFFFFF, 48, 176, 48, 48);
  DrawSprite(screen, atlas, 90, 148, 1, 0, 0, 0, 0xFFFFFFFF, 1, 1, 30, 30);
  DrawObject(screen, atlas, 162, 18, 1, 0, 0xFFFFFFFF, 96, 176, 48, 48);
  DrawSprite(screen, atlas, 139, 148, 1, 0, 0, 0, 0xFFFFFFFF, 1, 1, 30, 30);
  DrawObject(screen, atlas, 212, 18, 1, 0, 0xFFFFFFFF, 144, 176, 48, 48);
  // Bricks at rest with growing cracks, one in flight, the burst, fragments.
  for (int n = 0; n <= 6; ++n)
    DrawObject(screen, atlas, 20.0f + 40 * n, 0, 1, n * 0.4f, 0xFFFFFFFF, 32 * n + 1, 1, 30, 30);
  DrawObject(screen, atlas, 250, 120, 1, 0.6f, 0xFFFFFFFF, 1, 1, 30, 30);
  DrawObject(screen, atlas, 290, 60, 1, 0, 0xFFFFFFFF, 225, 1, 30, 30);
  DrawObject(screen, atlas, 270, 20, 1, 1.3f, 0xFFFFFFFF, 225, 1, 14, 14);
  DrawObject(screen, atlas, 300, 0, 1, 0.3f, 0xFFFFFFFF, 225, 1, 14, 14);
  // Puffs early and late in their life.
  DrawObject(screen, atlas, 250, 30, 1.05f, 3, 0xFFFFFFFF, 225, 33, 30, 30);
  DrawObject(screen, atlas, 200, 60, 2.0f, 5, 0x50FFFFFF, 225, 33, 30, 30);
  // The title over its veil, top half of the screen.
  FillRect(screen, 0, 0, 320, 120, 0x64FFFFFF);
  DrawSprite(screen, atlas, 80, 0, 1, 0, 0, 0, 0xFAFFFFFF, 64, 64, 160, 112);
  // The arrow at no power (blue) and full power (red), turned.
  DrawSprite(screen, atlas, 30 - 8, 60, 1, 8, 0, 0.7f, 0xFF0000FF, 240, 64, 16, 32);
  DrawSprite(screen, atlas, 290 - 8, 60, 1, 8, 0, -0.4f, 0xFFF5000A, 240, 64, 16, 32);
  DrawSprite(screen, atlas, 300 - 16, 140 - 16, 1, 0, 0, 0, 0xFFFFFFFF, 0, 64, 32, 32);
  return screen;
}

// Both window icons side by side on a grey board.
Picture IconBoard() {
  Picture board{52, 34, std::vector<uint32_t>(52 * 34, 0xFF404048)};
  auto put = [&](const uint32_t* pixels, int size, int left) {
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        if (pixels[y * size + x] >> 24) board.argb[size_t(y + 1) * 52 + size_t(left + x)] = pixels[y * size + x];
  };
  put(kIcon32Pixels, 32, 1);
  put(kIcon16Pixels, 16, 35);
  return board;
}

}  // namespace

int main(int argc, char** argv) {
  const char* atlasPath = argc > 1 ? argv[1] : "res/image.bmp";
  const std::string folder = std::string(argc > 2 ? argv[2] : "/tmp") + "/";
  Picture atlas;
  if (!LoadAtlas(atlasPath, atlas)) return 1;
  // The atlas on a grey board, so that its transparent black shows as such.
  Picture board = atlas;
  for (uint32_t& c : board.argb)
    if (c == 0) c = 0xFF404048;
  const bool ok = WritePng(folder + "atlas-2x.png", board, 2) &&
                  WritePng(folder + "screen-2x.png", MockScreen(atlas), 2) &&
                  WritePng(folder + "icons-4x.png", IconBoard(), 4);
  return ok ? 0 : 1;
}
