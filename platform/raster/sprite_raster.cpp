#include "platform/raster/sprite_raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/raster/kernel_set.h"
#include "platform/raster/scalar_runs.h"

namespace raster {
namespace {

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
// * slope), a top or bottom edge the y of its row. Row centres lie inside
// the top and bottom edges from the lowest top edge's y (inclusive) to the
// highest bottom edge's y (exclusive); with no such edge, without bound.
enum class Side { Left, Right, Top, Bottom };
struct Edges {
  Side side[4];
  double x0[4];
  double y0[4];
  double slope[4];
  double topLimit;
  double bottomLimit;
  // The left and the right edges by index, in order.
  int lefts[4], rights[4];
  int leftCount, rightCount;
};

// Texel coordinates (minus half a texel, so that texel centres are whole
// numbers) of pixel centres, 16.16 fixed point: at pixel (i, j) they are
// s = s00 + i * sx + j * sy and r = r00 + i * rx + j * ry.
struct Mapping {
  int64_t s00, sx, sy;
  int64_t r00, rx, ry;
};

// Rounding of values far inside the 64-bit range (the callers bound them),
// exactly as floor, ceil and llround round, without a library call.
inline int64_t FloorWithin(double value) {
  auto whole = static_cast<int64_t>(value);
  return static_cast<double>(whole) > value ? whole - 1 : whole;
}
inline int64_t CeilWithin(double value) {
  auto whole = static_cast<int64_t>(value);
  return static_cast<double>(whole) < value ? whole + 1 : whole;
}
// Halves away from zero; value - whole is exact below 2^52.
inline int64_t RoundWithin(double value) {
  auto whole = static_cast<int64_t>(value);
  double rest = value - static_cast<double>(whole);
  return rest >= 0.5 ? whole + 1 : rest <= -0.5 ? whole - 1 : whole;
}

// The plain runs (scalar_runs.h) are the general path. The fast paths take
// their runs from a kernel set (kernel_set.h), each giving exactly the plain
// runs' pixels.

// Whether row j's centres lie between the quad's top and bottom edges.
// A centre on a top edge is inside, on a bottom edge outside.
bool RowInside(const Edges& edges, int j) {
  double yc = j + 0.5;
  return yc >= edges.topLimit && yc < edges.bottomLimit;
}

// The pixels [begin, end) of row j whose centres lie inside the quad.
bool RowSpan(const Edges& edges, int j, int width, int* begin, int* end) {
  if (!RowInside(edges, j)) return false;
  double yc = j + 0.5;
  double left = 0.5;           // pixel centres start at 0.5 ...
  double right = width + 0.5;  // ... and end before width + 0.5
  // A centre on a left edge is inside, on a right edge outside.
  for (int n = 0; n < edges.leftCount; ++n) {
    int k = edges.lefts[n];
    left = std::max(left, edges.x0[k] + (yc - edges.y0[k]) * edges.slope[k]);
  }
  for (int n = 0; n < edges.rightCount; ++n) {
    int k = edges.rights[n];
    right = std::min(right, edges.x0[k] + (yc - edges.y0[k]) * edges.slope[k]);
  }
  if (!(left < right)) return false;
  // Centres i + 0.5 with left <= i + 0.5 < right.
  *begin = static_cast<int>(CeilWithin(left - 0.5));
  *end = static_cast<int>(CeilWithin(right - 0.5));
  return *begin < *end;
}

bool FitsFixed(double value, double limit) { return std::isfinite(value) && std::fabs(value) < limit; }

// llround of a value FitsFixed has bounded.
int64_t ToFixed(double value) { return RoundWithin(value * kFixedOne); }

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

// True when the quad's left and right edges are upright: every row's span
// is then the same.
bool UprightSides(const Edges& edges) {
  for (int k = 0; k < 4; ++k) {
    if ((edges.side[k] == Side::Left || edges.side[k] == Side::Right) && edges.slope[k] != 0) return false;
  }
  return true;
}

// The general path: every row's span worked out, every pixel sampled.
template <bool Rgb565, bool WhiteTint>
void DrawRowsGeneral(const Surface& target, const Texture& texture, const Edges& edges, const Mapping& map,
                     int rowBegin, int rowEnd, uint32_t tint) {
  for (int j = rowBegin; j < rowEnd; ++j) {
    int begin, end;
    if (!RowSpan(edges, j, target.width, &begin, &end)) continue;
    uint32_t* row = target.pixels + static_cast<ptrdiff_t>(j) * target.pitch;
    int64_t s = map.s00 + begin * map.sx + j * map.sy;
    int64_t r = map.r00 + begin * map.rx + j * map.ry;
    SampleRun<Rgb565, WhiteTint>(row, begin, end, texture, s, r, map.sx, map.rx, tint);
  }
}

// A quad with upright sides: the rows inside are one run of rows, all with
// the span of the first, so a fill or a copy is one block of rows (a copy's
// rows whose texels lie inside the texture; the others are sampled).
template <bool Rgb565, bool WhiteTint>
void DrawUprightRows(const RunKernels& runs, const Surface& target, const Texture& texture, const Edges& edges,
                     const Mapping& map, int rowBegin, int rowEnd, uint32_t tint, bool uniform, uint32_t fillColour,
                     bool copy) {
  int first = rowBegin, last = rowEnd;
  while (first < last && !RowInside(edges, first)) ++first;
  while (last > first && !RowInside(edges, last - 1)) --last;
  int begin, end;
  if (first == last || !RowSpan(edges, first, target.width, &begin, &end)) return;
  const ptrdiff_t pitch = target.pitch;
  uint32_t* firstRow = target.pixels + static_cast<ptrdiff_t>(first) * pitch;
  if (uniform) {
    runs.fillRows[Rgb565](firstRow, pitch, last - first, begin, end, fillColour);
    return;
  }
  int64_t s = map.s00 + begin * map.sx;
  int copyFirst = last, copyLast = last;
  if (copy) {
    // Row j copies texel row (r00 >> 16) + j, from texel column s >> 16.
    int64_t texelX = s >> kFractionBits, lastX = texelX + (end - begin - 1);
    int64_t topTexel = (map.r00 + begin * map.rx) >> kFractionBits;
    if (texelX >= 0 && lastX < texture.width) {
      copyFirst = static_cast<int>(std::clamp<int64_t>(-topTexel, first, last));
      copyLast = static_cast<int>(std::clamp<int64_t>(texture.height - topTexel, copyFirst, last));
      if (copyFirst < copyLast) {
        const uint32_t* source = texture.texels + (topTexel + copyFirst) * texture.width + texelX;
        runs.copyRows[Rgb565][WhiteTint](target.pixels + static_cast<ptrdiff_t>(copyFirst) * pitch, pitch,
                                         copyLast - copyFirst, begin, end, source, texture.width, tint);
      }
    }
  }
  for (int j = first; j < last; ++j) {
    if (j >= copyFirst && j < copyLast) continue;
    int64_t r = map.r00 + begin * map.rx + j * map.ry;
    runs.sampleRuns[Rgb565][WhiteTint](target.pixels + static_cast<ptrdiff_t>(j) * pitch, begin, end, texture,
                                       s + j * map.sy, r, map.sx, map.rx, tint);
  }
}

template <bool Rgb565, bool WhiteTint>
void DrawRowsFastest(const Surface& target, const Texture& texture, const Quad& quad, const Edges& edges,
                     const Mapping& map, int rowBegin, int rowEnd, uint32_t tint) {
  const RunKernels& runs = ActiveRuns();
  uint32_t uniformTexel = 0;
  bool uniform = UniformSource(texture, quad, &uniformTexel);
  uint32_t fillColour = WhiteTint ? uniformTexel : TintPixel(uniformTexel, tint);
  if (uniform && (fillColour >> 24) == 0) return;
  // Whole texels one for one: every sample falls on a texel centre.
  bool copy = map.sx == (int64_t{1} << kFractionBits) && map.sy == 0 && map.rx == 0 &&
              map.ry == (int64_t{1} << kFractionBits) && (map.s00 & 0xFFFF) == 0 && (map.r00 & 0xFFFF) == 0;
  if (UprightSides(edges)) {
    DrawUprightRows<Rgb565, WhiteTint>(runs, target, texture, edges, map, rowBegin, rowEnd, tint, uniform, fillColour,
                                       copy);
    return;
  }
  for (int j = rowBegin; j < rowEnd; ++j) {
    int begin, end;
    if (!RowSpan(edges, j, target.width, &begin, &end)) continue;
    uint32_t* row = target.pixels + static_cast<ptrdiff_t>(j) * target.pitch;
    if (uniform) {
      runs.fillRows[Rgb565](row, 0, 1, begin, end, fillColour);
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
        runs.copyRows[Rgb565][WhiteTint](row, 0, 1, begin, end, source, 0, tint);
        continue;
      }
    }
    runs.sampleRuns[Rgb565][WhiteTint](row, begin, end, texture, s, r, map.sx, map.rx, tint);
  }
}

template <bool Rgb565, bool WhiteTint>
void DrawRows(const Surface& target, const Texture& texture, const Quad& quad, const Edges& edges, const Mapping& map,
              int rowBegin, int rowEnd, uint32_t tint, Paths paths) {
  if (paths == Paths::Fastest) {
    DrawRowsFastest<Rgb565, WhiteTint>(target, texture, quad, edges, map, rowBegin, rowEnd, tint);
  } else {
    DrawRowsGeneral<Rgb565, WhiteTint>(target, texture, edges, map, rowBegin, rowEnd, tint);
  }
}

// std::cos and std::sin of an angle. Those of +0 are 1 and +0 exactly (most
// draws are not turned); others are kept by the angle's bits for the next
// draw at that angle (objects at rest keep theirs from frame to frame), by
// each drawing thread for itself.
void CosineAndSine(float angle, double* cosine, double* sine) {
  uint32_t bits;
  std::memcpy(&bits, &angle, sizeof bits);
  if (bits == 0) {
    *cosine = 1.0;
    *sine = 0.0;
    return;
  }
  struct Turn {
    uint32_t bits;
    double cosine;
    double sine;
  };
  thread_local Turn turns[64] = {};  // bits 0 marks an empty entry: angle +0 never gets here
  Turn& turn = turns[(bits * 0x9E3779B1u) >> 26];
  if (turn.bits != bits) {
    turn = Turn{bits, std::cos(static_cast<double>(angle)), std::sin(static_cast<double>(angle))};
  }
  *cosine = turn.cosine;
  *sine = turn.sine;
}

// Where a quad lands on a target: its edges, the texel mapping of the pixel
// centres and the rows it can touch.
struct Placement {
  Edges edges;
  Mapping map;
  int rowBegin;
  int rowEnd;
};

// False for a quad that draws nothing on a target of that size: an empty
// source or texture, a degenerate or off-target placement.
bool Place(int targetWidth, int targetHeight, const Texture& texture, const Quad& quad, Placement* placement) {
  if (!texture.texels || texture.width <= 0 || texture.height <= 0) return false;
  if (quad.srcWidth <= 0 || quad.srcHeight <= 0) return false;

  double cosine, sine;
  CosineAndSine(quad.angle, &cosine, &sine);
  double scaleX = quad.scaleX, scaleY = quad.scaleY, centreX = quad.centreX, centreY = quad.centreY;
  // Screen point = m * (u, v) + o.
  double m00 = cosine * scaleX, m01 = sine * scaleY;
  double m10 = -sine * scaleX, m11 = cosine * scaleY;
  double ox = -cosine * centreX - sine * centreY + centreX + quad.translateX;
  double oy = sine * centreX - cosine * centreY + centreY + quad.translateY;
  double det = m00 * m11 - m01 * m10;
  if (!std::isfinite(det) || det == 0 || !std::isfinite(ox) || !std::isfinite(oy)) return false;

  double w = quad.srcWidth, h = quad.srcHeight;
  double cornerX[4] = {ox, m00 * w + ox, m00 * w + m01 * h + ox, m01 * h + ox};
  double cornerY[4] = {oy, m10 * w + oy, m10 * w + m11 * h + oy, m11 * h + oy};
  double minY = *std::min_element(cornerY, cornerY + 4), maxY = *std::max_element(cornerY, cornerY + 4);
  double minX = *std::min_element(cornerX, cornerX + 4), maxX = *std::max_element(cornerX, cornerX + 4);
  if (maxX <= 0 || maxY <= 0 || minX >= targetWidth || minY >= targetHeight) return false;

  double middleX = (cornerX[0] + cornerX[2]) / 2, middleY = (cornerY[0] + cornerY[2]) / 2;
  Edges& edges = placement->edges;
  edges.topLimit = -HUGE_VAL;
  edges.bottomLimit = HUGE_VAL;
  edges.leftCount = 0;
  edges.rightCount = 0;
  for (int k = 0; k < 4; ++k) {
    int next = (k + 1) % 4;
    double dx = cornerX[next] - cornerX[k];
    double dy = cornerY[next] - cornerY[k];
    // Which side of the edge the quad's middle lies on.
    double inside = dx * (middleY - cornerY[k]) - dy * (middleX - cornerX[k]);
    if (inside == 0 || !std::isfinite(inside)) return false;
    edges.x0[k] = cornerX[k];
    edges.y0[k] = cornerY[k];
    if (dy == 0) {
      edges.side[k] = middleY > cornerY[k] ? Side::Top : Side::Bottom;
      edges.slope[k] = 0;
      if (edges.side[k] == Side::Top) {
        edges.topLimit = std::max(edges.topLimit, cornerY[k]);
      } else {
        edges.bottomLimit = std::min(edges.bottomLimit, cornerY[k]);
      }
    } else {
      // The middle is right of an edge running down the screen when inside < 0.
      bool middleRight = (inside < 0) == (dy > 0);
      edges.side[k] = middleRight ? Side::Left : Side::Right;
      edges.slope[k] = dx / dy;
      if (middleRight) {
        edges.lefts[edges.leftCount++] = k;
      } else {
        edges.rights[edges.rightCount++] = k;
      }
    }
  }

  // Inverse mapping at pixel centres, from pixel (0, 0) of the target.
  double sx = m11 / det, sy = -m01 / det;
  double rx = -m10 / det, ry = m00 / det;
  double s00 = quad.srcLeft - 0.5 + (m11 * (0.5 - ox) - m01 * (0.5 - oy)) / det;
  double r00 = quad.srcTop - 0.5 + (-m10 * (0.5 - ox) + m00 * (0.5 - oy)) / det;
  if (!FitsFixed(sx, kMaxStep) || !FitsFixed(sy, kMaxStep) || !FitsFixed(rx, kMaxStep) || !FitsFixed(ry, kMaxStep) ||
      !FitsFixed(s00, kMaxTexel * 4) || !FitsFixed(r00, kMaxTexel * 4) ||
      std::fabs(static_cast<double>(quad.srcLeft)) + w >= kMaxTexel ||
      std::fabs(static_cast<double>(quad.srcTop)) + h >= kMaxTexel) {
    return false;
  }
  placement->map = Mapping{ToFixed(s00), ToFixed(sx), ToFixed(sy), ToFixed(r00), ToFixed(rx), ToFixed(ry)};

  // floor(minY) and ceil(maxY) + 1 within [0, targetHeight]; minY < targetHeight and maxY > 0 here.
  placement->rowBegin = static_cast<int>(FloorWithin(std::max(minY, 0.0)));
  placement->rowEnd =
      static_cast<int>(std::min<int64_t>(targetHeight, CeilWithin(std::min<double>(maxY, targetHeight)) + 1));
  return true;
}

}  // namespace

uint32_t Quantise565(uint32_t pixel) {
  return (pixel & 0xFF000000u) | (uint32_t{kQuantise.five[(pixel >> 16) & 0xFF]} << 16) |
         (uint32_t{kQuantise.six[(pixel >> 8) & 0xFF]} << 8) | kQuantise.five[pixel & 0xFF];
}

void DrawQuad(const Surface& target, const Texture& texture, const Quad& quad, uint32_t tint, Paths paths) {
  DrawQuadRows(target, 0, target.height, texture, quad, tint, paths);
}

void DrawQuadRows(const Surface& target, int firstRow, int endRow, const Texture& texture, const Quad& quad,
                  uint32_t tint, Paths paths) {
  if (!target.pixels) return;
  // A tint of alpha 0 makes every sample transparent: nothing changes.
  if ((tint >> 24) == 0) return;
  Placement placement;
  if (!Place(target.width, target.height, texture, quad, &placement)) return;
  const Edges& edges = placement.edges;
  const Mapping& map = placement.map;
  int rowBegin = std::max(placement.rowBegin, firstRow), rowEnd = std::min(placement.rowEnd, endRow);
  if (rowBegin >= rowEnd) return;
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

bool ReplacesEveryPixel(int targetWidth, int targetHeight, const Texture& texture, const Quad& quad, uint32_t tint) {
  Placement placement;
  if (targetWidth <= 0 || targetHeight <= 0 || !Place(targetWidth, targetHeight, texture, quad, &placement)) {
    return false;
  }
  // An opaque uniform source: every pixel it touches is stored as that colour.
  uint32_t texel = 0;
  if (!UniformSource(texture, quad, &texel) || (TintPixel(texel, tint) >> 24) != 255) return false;
  // Upright sides give every row the same span; the rows inside form one run.
  const Edges& edges = placement.edges;
  int begin, end;
  return UprightSides(edges) && placement.rowBegin == 0 && placement.rowEnd == targetHeight && RowInside(edges, 0) &&
         RowInside(edges, targetHeight - 1) && RowSpan(edges, 0, targetWidth, &begin, &end) && begin == 0 &&
         end == targetWidth;
}

void FillRect(const Surface& target, int x, int y, int width, int height, uint32_t colour) {
  if (!target.pixels || width <= 0 || height <= 0) return;
  int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
  int64_t right = std::min<int64_t>(int64_t{x} + width, target.width);
  int64_t bottom = std::min<int64_t>(int64_t{y} + height, target.height);
  if (left >= right || top >= bottom) return;
  ActiveRuns().fillRows[target.rgb565](target.pixels + top * target.pitch, target.pitch, static_cast<int>(bottom - top),
                                       static_cast<int>(left), static_cast<int>(right), colour);
}

}  // namespace raster
