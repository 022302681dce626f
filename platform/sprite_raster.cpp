#include "platform/sprite_raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace raster {
namespace {

constexpr int kFractionBits = 16;
constexpr double kFixedOne = 65536.0;
// Quads whose texel coordinates or steps reach these magnitudes are
// degenerate (a scale below 2^-24 or a texture beyond 2^24): they draw
// nothing, which keeps the 64-bit fixed-point stepping free of overflow.
constexpr double kMaxStep = 16777216.0;
constexpr double kMaxTexel = 16777216.0;
// The uniform-source test reads at most this many source texels.
constexpr int64_t kUniformTestArea = 64;

struct QuantiseTables {
  std::array<uint8_t, 256> five;
  std::array<uint8_t, 256> six;
};

constexpr QuantiseTables MakeQuantiseTables() {
  QuantiseTables tables{};
  for (uint32_t x = 0; x < 256; ++x) {
    uint32_t q5 = (x * 31 + 127) / 255;
    uint32_t q6 = (x * 63 + 127) / 255;
    tables.five[x] = static_cast<uint8_t>((q5 << 3) | (q5 >> 2));
    tables.six[x] = static_cast<uint8_t>((q6 << 2) | (q6 >> 4));
  }
  return tables;
}

constexpr QuantiseTables kQuantise = MakeQuantiseTables();

// The quad's four edges, each bounding the inside from one side: a left or
// right edge gives the x where it crosses a row of centres (x = x0 + (y - y0)
// * slope), a top or bottom edge the y of its row.
enum class Side { Left, Right, Top, Bottom };
struct Edges {
  Side side[4];
  double x0[4];
  double y0[4];
  double slope[4];
};

// Texel coordinates (minus half a texel, so that texel centres are whole
// numbers) of pixel centres, 16.16 fixed point: at pixel (i, j) they are
// s = s00 + i * sx + j * sy and r = r00 + i * rx + j * ry.
struct Mapping {
  int64_t s00, sx, sy;
  int64_t r00, rx, ry;
};

inline int ClampIndex(int64_t index, int size) {
  return static_cast<int>(std::clamp<int64_t>(index, 0, size - 1));
}

inline uint32_t SampleBilinear(const Texture& texture, int64_t s, int64_t r) {
  int64_t ix = s >> kFractionBits;
  int64_t iy = r >> kFractionBits;
  uint32_t fx = static_cast<uint32_t>(s >> 8) & 0xFF;
  uint32_t fy = static_cast<uint32_t>(r >> 8) & 0xFF;
  int x0 = ClampIndex(ix, texture.width);
  int x1 = ClampIndex(ix + 1, texture.width);
  const uint32_t* row0 = texture.texels + static_cast<ptrdiff_t>(ClampIndex(iy, texture.height)) * texture.width;
  const uint32_t* row1 = texture.texels + static_cast<ptrdiff_t>(ClampIndex(iy + 1, texture.height)) * texture.width;
  uint32_t c00 = row0[x0], c10 = row0[x1], c01 = row1[x0], c11 = row1[x1];
  uint32_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w01 = (256 - fx) * fy, w11 = fx * fy;
  uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t sum = ((c00 >> shift) & 0xFF) * w00 + ((c10 >> shift) & 0xFF) * w10 + ((c01 >> shift) & 0xFF) * w01 +
                   ((c11 >> shift) & 0xFF) * w11;
    result |= ((sum + 32768) >> 16) << shift;
  }
  return result;
}

template <bool Rgb565>
inline uint32_t Store(uint32_t pixel) {
  if constexpr (Rgb565) {
    return Quantise565(pixel);
  } else {
    return pixel;
  }
}

// Blends one colour over a run of pixels.
template <bool Rgb565>
void FillRun(uint32_t* row, int begin, int end, uint32_t colour) {
  uint32_t a = colour >> 24;
  if (a == 0) return;
  if (a == 255) {
    uint32_t stored = Store<Rgb565>(colour);
    std::fill(row + begin, row + end, stored);
    return;
  }
  uint32_t inverse = 255 - a;
  uint32_t redBlue = (colour & 0x00FF00FFu) * a;
  uint32_t alphaGreen = ((colour >> 8) & 0x00FF00FFu) * a;
  for (int i = begin; i < end; ++i) {
    uint32_t old = row[i];
    uint32_t result = Div255Pair(redBlue + (old & 0x00FF00FFu) * inverse) |
                      (Div255Pair(alphaGreen + ((old >> 8) & 0x00FF00FFu) * inverse) << 8);
    row[i] = Store<Rgb565>(result);
  }
}

// Blends texels [source, source + (end - begin)) tinted over a run of pixels.
template <bool Rgb565, bool WhiteTint>
void CopyRun(uint32_t* row, int begin, int end, const uint32_t* source, uint32_t tint) {
  for (int i = begin; i < end; ++i) {
    uint32_t texel = source[i - begin];
    if constexpr (!WhiteTint) texel = TintPixel(texel, tint);
    uint32_t a = texel >> 24;
    if (a == 255) {
      row[i] = Store<Rgb565>(texel);
    } else if (a != 0) {
      row[i] = Store<Rgb565>(BlendPixel(row[i], texel));
    }
  }
}

template <bool Rgb565, bool WhiteTint>
void SampleRun(uint32_t* row, int begin, int end, const Texture& texture, int64_t s, int64_t r, int64_t sx,
               int64_t rx, uint32_t tint) {
  for (int i = begin; i < end; ++i, s += sx, r += rx) {
    uint32_t texel = SampleBilinear(texture, s, r);
    if constexpr (!WhiteTint) texel = TintPixel(texel, tint);
    uint32_t a = texel >> 24;
    if (a == 255) {
      row[i] = Store<Rgb565>(texel);
    } else if (a != 0) {
      row[i] = Store<Rgb565>(BlendPixel(row[i], texel));
    }
  }
}

// The pixels [begin, end) of row j whose centres lie inside the quad.
bool RowSpan(const Edges& edges, int j, int width, int* begin, int* end) {
  double yc = j + 0.5;
  double left = 0.5;            // pixel centres start at 0.5 ...
  double right = width + 0.5;   // ... and end before width + 0.5
  for (int k = 0; k < 4; ++k) {
    switch (edges.side[k]) {
      case Side::Top:  // a centre on a top edge is inside ...
        if (yc < edges.y0[k]) return false;
        break;
      case Side::Bottom:  // ... on a bottom edge outside
        if (yc >= edges.y0[k]) return false;
        break;
      case Side::Left:  // a centre on a left edge is inside ...
        left = std::max(left, edges.x0[k] + (yc - edges.y0[k]) * edges.slope[k]);
        break;
      case Side::Right:  // ... on a right edge outside
        right = std::min(right, edges.x0[k] + (yc - edges.y0[k]) * edges.slope[k]);
        break;
    }
  }
  if (!(left < right)) return false;
  // Centres i + 0.5 with left <= i + 0.5 < right.
  *begin = static_cast<int>(std::ceil(left - 0.5));
  *end = static_cast<int>(std::ceil(right - 0.5));
  return *begin < *end;
}

bool FitsFixed(double value, double limit) { return std::isfinite(value) && std::fabs(value) < limit; }

int64_t ToFixed(double value) { return std::llround(value * kFixedOne); }

// True when every texel the quad can sample is the same; *texel is that one.
// Samples lie within half a texel around the source rectangle, so with their
// bilinear neighbours they stay in the rectangle grown by one texel.
bool UniformSource(const Texture& texture, const Quad& quad, uint32_t* texel) {
  if (static_cast<int64_t>(quad.srcWidth) * quad.srcHeight > kUniformTestArea) return false;
  int x0 = ClampIndex(static_cast<int64_t>(quad.srcLeft) - 1, texture.width);
  int x1 = ClampIndex(static_cast<int64_t>(quad.srcLeft) + quad.srcWidth, texture.width);
  int y0 = ClampIndex(static_cast<int64_t>(quad.srcTop) - 1, texture.height);
  int y1 = ClampIndex(static_cast<int64_t>(quad.srcTop) + quad.srcHeight, texture.height);
  uint32_t first = texture.texels[static_cast<ptrdiff_t>(y0) * texture.width + x0];
  for (int y = y0; y <= y1; ++y) {
    const uint32_t* row = texture.texels + static_cast<ptrdiff_t>(y) * texture.width;
    for (int x = x0; x <= x1; ++x) {
      if (row[x] != first) return false;
    }
  }
  *texel = first;
  return true;
}

template <bool Rgb565, bool WhiteTint>
void DrawRows(const Surface& target, const Texture& texture, const Quad& quad, const Edges& edges,
              const Mapping& map, int rowBegin, int rowEnd, uint32_t tint, Paths paths) {
  bool fastest = paths == Paths::Fastest;
  uint32_t uniformTexel = 0;
  bool uniform = fastest && UniformSource(texture, quad, &uniformTexel);
  uint32_t fillColour = WhiteTint ? uniformTexel : TintPixel(uniformTexel, tint);
  // Whole texels one for one: every sample falls on a texel centre.
  bool copy = fastest && map.sx == (int64_t{1} << kFractionBits) && map.sy == 0 && map.rx == 0 &&
              map.ry == (int64_t{1} << kFractionBits) && (map.s00 & 0xFFFF) == 0 && (map.r00 & 0xFFFF) == 0;
  for (int j = rowBegin; j < rowEnd; ++j) {
    int begin, end;
    if (!RowSpan(edges, j, target.width, &begin, &end)) continue;
    uint32_t* row = target.pixels + static_cast<ptrdiff_t>(j) * target.pitch;
    if (uniform) {
      FillRun<Rgb565>(row, begin, end, fillColour);
      continue;
    }
    int64_t s = map.s00 + begin * map.sx + j * map.sy;
    int64_t r = map.r00 + begin * map.rx + j * map.ry;
    if (copy) {
      int64_t texelX = s >> kFractionBits;
      int64_t texelY = r >> kFractionBits;
      int64_t lastX = texelX + (end - begin - 1);
      if (texelX >= 0 && lastX < texture.width && texelY >= 0 && texelY < texture.height) {
        const uint32_t* source = texture.texels + texelY * texture.width + texelX;
        CopyRun<Rgb565, WhiteTint>(row, begin, end, source, tint);
        continue;
      }
    }
    SampleRun<Rgb565, WhiteTint>(row, begin, end, texture, s, r, map.sx, map.rx, tint);
  }
}

}  // namespace

uint32_t Quantise565(uint32_t pixel) {
  return (pixel & 0xFF000000u) | (uint32_t{kQuantise.five[(pixel >> 16) & 0xFF]} << 16) |
         (uint32_t{kQuantise.six[(pixel >> 8) & 0xFF]} << 8) | kQuantise.five[pixel & 0xFF];
}

void DrawQuad(const Surface& target, const Texture& texture, const Quad& quad, uint32_t tint, Paths paths) {
  if (!target.pixels || !texture.texels || texture.width <= 0 || texture.height <= 0) return;
  if (quad.srcWidth <= 0 || quad.srcHeight <= 0) return;
  // A tint of alpha 0 makes every sample transparent: nothing changes.
  if ((tint >> 24) == 0) return;

  double cosine = std::cos(static_cast<double>(quad.angle));
  double sine = std::sin(static_cast<double>(quad.angle));
  double scaleX = quad.scaleX, scaleY = quad.scaleY, centreX = quad.centreX, centreY = quad.centreY;
  // Screen point = m * (u, v) + o.
  double m00 = cosine * scaleX, m01 = sine * scaleY;
  double m10 = -sine * scaleX, m11 = cosine * scaleY;
  double ox = -cosine * centreX - sine * centreY + centreX + quad.translateX;
  double oy = sine * centreX - cosine * centreY + centreY + quad.translateY;
  double det = m00 * m11 - m01 * m10;
  if (!std::isfinite(det) || det == 0 || !std::isfinite(ox) || !std::isfinite(oy)) return;

  double w = quad.srcWidth, h = quad.srcHeight;
  double cornerX[4] = {ox, m00 * w + ox, m00 * w + m01 * h + ox, m01 * h + ox};
  double cornerY[4] = {oy, m10 * w + oy, m10 * w + m11 * h + oy, m11 * h + oy};
  double minY = *std::min_element(cornerY, cornerY + 4), maxY = *std::max_element(cornerY, cornerY + 4);
  double minX = *std::min_element(cornerX, cornerX + 4), maxX = *std::max_element(cornerX, cornerX + 4);
  if (maxX <= 0 || maxY <= 0 || minX >= target.width || minY >= target.height) return;

  double middleX = (cornerX[0] + cornerX[2]) / 2, middleY = (cornerY[0] + cornerY[2]) / 2;
  Edges edges;
  for (int k = 0; k < 4; ++k) {
    int next = (k + 1) % 4;
    double dx = cornerX[next] - cornerX[k];
    double dy = cornerY[next] - cornerY[k];
    // Which side of the edge the quad's middle lies on.
    double inside = dx * (middleY - cornerY[k]) - dy * (middleX - cornerX[k]);
    if (inside == 0 || !std::isfinite(inside)) return;
    edges.x0[k] = cornerX[k];
    edges.y0[k] = cornerY[k];
    if (dy == 0) {
      edges.side[k] = middleY > cornerY[k] ? Side::Top : Side::Bottom;
      edges.slope[k] = 0;
    } else {
      // The middle is right of an edge running down the screen when inside < 0.
      bool middleRight = (inside < 0) == (dy > 0);
      edges.side[k] = middleRight ? Side::Left : Side::Right;
      edges.slope[k] = dx / dy;
    }
  }

  // Inverse mapping at pixel centres, from pixel (0, 0) of the target.
  double sx = m11 / det, sy = -m01 / det;
  double rx = -m10 / det, ry = m00 / det;
  double s00 = quad.srcLeft - 0.5 + (m11 * (0.5 - ox) - m01 * (0.5 - oy)) / det;
  double r00 = quad.srcTop - 0.5 + (-m10 * (0.5 - ox) + m00 * (0.5 - oy)) / det;
  if (!FitsFixed(sx, kMaxStep) || !FitsFixed(sy, kMaxStep) || !FitsFixed(rx, kMaxStep) ||
      !FitsFixed(ry, kMaxStep) || !FitsFixed(s00, kMaxTexel * 4) || !FitsFixed(r00, kMaxTexel * 4) ||
      std::fabs(static_cast<double>(quad.srcLeft)) + w >= kMaxTexel || std::fabs(static_cast<double>(quad.srcTop)) + h >= kMaxTexel) {
    return;
  }
  Mapping map{ToFixed(s00), ToFixed(sx), ToFixed(sy), ToFixed(r00), ToFixed(rx), ToFixed(ry)};

  int rowBegin = static_cast<int>(std::max(0.0, std::floor(minY)));
  int rowEnd = static_cast<int>(std::min<double>(target.height, std::ceil(maxY) + 1));
  bool white = tint == 0xFFFFFFFFu;
  if (target.rgb565) {
    if (white) {
      DrawRows<true, true>(target, texture, quad, edges, map, rowBegin, rowEnd, tint, paths);
    } else {
      DrawRows<true, false>(target, texture, quad, edges, map, rowBegin, rowEnd, tint, paths);
    }
  } else if (white) {
    DrawRows<false, true>(target, texture, quad, edges, map, rowBegin, rowEnd, tint, paths);
  } else {
    DrawRows<false, false>(target, texture, quad, edges, map, rowBegin, rowEnd, tint, paths);
  }
}

void FillRect(const Surface& target, int x, int y, int width, int height, uint32_t colour) {
  if (!target.pixels || width <= 0 || height <= 0) return;
  int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
  int64_t right = std::min<int64_t>(int64_t{x} + width, target.width);
  int64_t bottom = std::min<int64_t>(int64_t{y} + height, target.height);
  if (left >= right) return;
  for (int64_t j = top; j < bottom; ++j) {
    uint32_t* row = target.pixels + j * target.pitch;
    if (target.rgb565) {
      FillRun<true>(row, static_cast<int>(left), static_cast<int>(right), colour);
    } else {
      FillRun<false>(row, static_cast<int>(left), static_cast<int>(right), colour);
    }
  }
}

}  // namespace raster
