// Shared helpers of the text tests: a surface of their own, pixel summaries,
// and a fontconfig configuration without any font.
#pragma once

#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/surface.h"
#include "platform/text/font_engine.h"

// The tests compile their plain literals to Shift-JIS, as the game does;
// u8 literals stay UTF-8 for the font engine's face names.
inline std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// A black opaque surface the tests own.
struct TestSurface {
  std::vector<uint32_t> pixels;
  Surface surface;

  TestSurface(int width, int height) : pixels(static_cast<size_t>(width) * height, 0xFF000000u) {
    surface = Surface{pixels.data(), width, height, width, false};
  }
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * surface.width + x]; }
};

// The box of pixels that are not the background, and the total of their
// brightness (a measure of how much ink was laid down).
struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive bounds
  uint64_t total = 0;
  bool Empty() const { return right < 0; }
};

inline Ink FindInk(const Surface& surface, uint32_t background = 0xFF000000u) {
  Ink ink;
  for (int y = 0; y < surface.height; ++y) {
    for (int x = 0; x < surface.width; ++x) {
      uint32_t pixel = surface.pixels[static_cast<size_t>(y) * surface.pitch + x];
      if (pixel == background) continue;
      if (x < ink.left) ink.left = x;
      if (y < ink.top) ink.top = y;
      if (x > ink.right) ink.right = x;
      if (y > ink.bottom) ink.bottom = y;
      uint32_t differences = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        int a = (pixel >> shift) & 0xFF, b = (background >> shift) & 0xFF;
        differences += a > b ? a - b : b - a;
      }
      ink.total += differences;
    }
  }
  return ink;
}

// While alive, the font engine matches in a fontconfig configuration with
// no font in it, as on a system without fonts; its own comes back after.
class NoFontsInstalled {
 public:
  NoFontsInstalled() : empty_(FcConfigCreate()) { fontengine::UseConfiguration(empty_); }
  ~NoFontsInstalled() {
    fontengine::UseConfiguration(nullptr);
    FcConfigDestroy(empty_);
  }
  NoFontsInstalled(const NoFontsInstalled&) = delete;
  NoFontsInstalled& operator=(const NoFontsInstalled&) = delete;

 private:
  FcConfig* empty_;
};
