// Pixel-art drawing for the asset generators: an RGB image where 0 means
// "nothing here" (the game's colour key), shape masks built from named
// primitives, and painting a mask with a fill and a one-pixel outline.
// Only integer and basic IEEE arithmetic, so the output is the same bytes
// on every machine.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace raster {

// 0xRRGGBB; kEmpty is pure black, which the game loads as transparent.
using Rgb = uint32_t;
constexpr Rgb kEmpty = 0x000000;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;

  Image(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h), kEmpty) {}
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  Rgb At(int x, int y) const { return Inside(x, y) ? pixels[size_t(y) * size_t(width) + size_t(x)] : kEmpty; }
  void Set(int x, int y, Rgb c) {
    if (Inside(x, y)) pixels[size_t(y) * size_t(width) + size_t(x)] = c;
  }
  void FillRect(int x, int y, int w, int h, Rgb c) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Set(i, j, c);
  }
};

// A set of pixels in a local frame of size width x height.
struct Mask {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bits;

  Mask(int w, int h) : width(w), height(h), bits(size_t(w) * size_t(h), 0) {}
  bool Has(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && bits[size_t(y) * size_t(width) + size_t(x)] != 0;
  }
  void Put(int x, int y, bool on) {
    if (x >= 0 && y >= 0 && x < width && y < height) bits[size_t(y) * size_t(width) + size_t(x)] = on ? 1 : 0;
  }
  // Adds (or with on = false removes) every pixel whose centre passes the test.
  void Apply(const std::function<bool(double, double)>& test, bool on = true) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (test(x + 0.5, y + 0.5)) Put(x, y, on);
  }
};

inline double DistanceSquaredToSegment(double px, double py, double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0, dy = y1 - y0;
  const double lengthSquared = dx * dx + dy * dy;
  double t = lengthSquared > 0 ? ((px - x0) * dx + (py - y0) * dy) / lengthSquared : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
  return ex * ex + ey * ey;
}

inline void AddDisc(Mask& m, double cx, double cy, double r, bool on = true) {
  m.Apply([=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }, on);
}

// A thick line with round ends: everything within r of the segment.
inline void AddCapsule(Mask& m, double x0, double y0, double x1, double y1, double r, bool on = true) {
  m.Apply([=](double x, double y) { return DistanceSquaredToSegment(x, y, x0, y0, x1, y1) <= r * r; }, on);
}

// A thick polyline: consecutive points joined by capsules.
inline void AddStroke(Mask& m, const std::vector<std::pair<double, double>>& points, double r) {
  for (size_t i = 0; i + 1 < points.size(); ++i)
    AddCapsule(m, points[i].first, points[i].second, points[i + 1].first, points[i + 1].second, r);
}

inline void AddRect(Mask& m, int x, int y, int w, int h, bool on = true) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) m.Put(i, j, on);
}

// Even-odd fill of a polygon, sampled at pixel centres.
inline void AddPolygon(Mask& m, const std::vector<std::pair<double, double>>& poly, bool on = true) {
  m.Apply(
      [&](double x, double y) {
        bool inside = false;
        for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
          const auto [xi, yi] = poly[i];
          const auto [xj, yj] = poly[j];
          if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
        }
        return inside;
      },
      on);
}

// A pixel of the mask whose 4-neighbour lies outside it: where the outline goes.
inline bool OnEdge(const Mask& m, int x, int y) {
  return m.Has(x, y) && (!m.Has(x - 1, y) || !m.Has(x + 1, y) || !m.Has(x, y - 1) || !m.Has(x, y + 1));
}

// Paints the mask at (ox, oy): edge pixels in outline (unless outline is
// kEmpty, then they are filled too), the rest by fill(x, y) in mask coordinates.
inline void Paint(Image& img, int ox, int oy, const Mask& m, const std::function<Rgb(int, int)>& fill, Rgb outline) {
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) {
      if (!m.Has(x, y)) continue;
      const bool edge = outline != kEmpty && OnEdge(m, x, y);
      img.Set(ox + x, oy + y, edge ? outline : fill(x, y));
    }
}

inline void PaintSolid(Image& img, int ox, int oy, const Mask& m, Rgb colour, Rgb outline) {
  // clang-format off
  Paint(img, ox, oy, m, [colour](int, int) { return colour; }, outline);
  // clang-format on
}

// A character grid: one string per row, each character looked up in the
// palette; characters missing from it (conventionally '.') leave the pixel.
struct PaletteEntry {
  char key;
  Rgb colour;
};

inline void PaintGrid(Image& img, int ox, int oy, const std::vector<std::string_view>& rows,
                      const std::vector<PaletteEntry>& palette) {
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      for (const PaletteEntry& e : palette)
        if (e.key == rows[y][x]) img.Set(ox + int(x), oy + int(y), e.colour);
}

// Bresenham line of single pixels.
inline void Line(Image& img, int x0, int y0, int x1, int y1, Rgb c) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    img.Set(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    // clang-format off
    if (e2 >= dy) { err += dy; x0 += sx; }
    if (e2 <= dx) { err += dx; y0 += sy; }
    // clang-format on
  }
}

// The generators' own pseudo-random sequence (xorshift32), fixed seeds only.
struct Random {
  uint32_t state;
  explicit Random(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  int Below(int n) { return int(Next() % uint32_t(n)); }
  // Uniform in [-1, 1).
  double Signed() { return double(Next() >> 8) / double(1u << 23) - 1.0; }
};

// Integer hash of a cell, for textures that must repeat with a period.
inline uint32_t Hash(int x, int y, uint32_t salt) {
  uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ salt * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return h;
}

}  // namespace raster
