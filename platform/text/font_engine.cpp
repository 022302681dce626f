#include "platform/text/font_engine.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/raster/surface_blend.h"
#include "platform/text/glyph_source.h"

namespace fontengine {

// A glyph where a text puts it: its mask's top-left from the text's origin
// (the first line's cell top-left).
struct PlacedGlyph {
  const Glyph* glyph;
  int64_t left;
  int64_t top;
};

struct Box {
  int64_t left, top, right, bottom;  // right and bottom exclusive
};

// A text as the face lays it out, kept for the next time it is drawn (the
// game draws the same lines frame after frame).
struct TextLayout {
  bool used = false;
  std::u32string text;
  std::vector<PlacedGlyph> glyphs;
  int lines = 1;
  Box ink{0, 0, 0, 0};  // around every glyph's mask, from the origin
  // All glyphs in one mask over the ink box: only when no two of them cover
  // one pixel, which one mask cannot hold (blended one after the other, the
  // second blends over the first).
  bool oneMask = false;
  std::vector<uint8_t> mask;
};

// Texts laid out and kept per face, by their hash: a text laid out takes
// the place of the one there before, in its storage, so that once the
// first frames have run a new text allocates nothing.
constexpr size_t kKeptLayouts = 32;

struct Face {
  GlyphSource* source = nullptr;
  std::string family;
  int cellHeight = 0;
  int ascent = 0;
  bool emboldened = false;
  std::unordered_map<char32_t, Glyph> glyphs;
  std::array<TextLayout, kKeptLayouts> layouts;
};

namespace {

const Glyph& CachedGlyph(Face& face, char32_t codePoint) {
  auto found = face.glyphs.find(codePoint);
  if (found == face.glyphs.end()) found = face.glyphs.emplace(codePoint, RenderGlyph(face.source, codePoint)).first;
  return found->second;
}

}  // namespace

Face* OpenFace(const FontDescription& description) {
  FaceMetrics metrics;
  GlyphSource* source = OpenGlyphSource(description, &metrics);
  if (!source) return nullptr;
  auto* face = new Face;
  face->source = source;
  face->family = metrics.family;
  face->cellHeight = metrics.cellHeight;
  face->ascent = metrics.ascent;
  face->emboldened = metrics.emboldened;
  return face;
}

void CloseFace(Face* face) {
  if (!face) return;
  CloseGlyphSource(face->source);
  delete face;
}

int CellHeight(const Face* face) { return face ? face->cellHeight : 0; }
std::string FamilyName(const Face* face) { return face ? face->family : std::string(); }
bool SynthesisedBold(const Face* face) { return face && face->emboldened; }

TextExtent MeasureText(Face* face, std::u32string_view text) {
  if (!face) return {0, 0};
  int lines = 1;
  int width = 0;
  int lineWidth = 0;
  for (char32_t codePoint : text) {
    if (codePoint == U'\n') {
      ++lines;
      lineWidth = 0;
      continue;
    }
    lineWidth += CachedGlyph(*face, codePoint).advance;
    width = std::max(width, lineWidth);
  }
  return {width, lines * face->cellHeight};
}

namespace {

// Larger ink boxes are drawn glyph by glyph rather than through a mask.
constexpr int64_t kMaxMaskArea = int64_t{1} << 20;

// Bit 7 of each byte of the result is set where that byte of `bytes` is not 0.
inline uint64_t NonZeroBytes(uint64_t bytes) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  return (((bytes & kLow7) + kLow7) | bytes) & ~kLow7;
}

// Adds a glyph row's coverage to a mask row; true when a pixel already had some.
bool AddCoverage(uint8_t* row, const uint8_t* source, int64_t count) {
  uint64_t shared = 0;
  int64_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t old, add;
    std::memcpy(&old, row + i, sizeof old);
    std::memcpy(&add, source + i, sizeof add);
    shared |= NonZeroBytes(old) & NonZeroBytes(add);
    old |= add;
    std::memcpy(row + i, &old, sizeof old);
  }
  for (; i < count; ++i) {
    shared |= row[i] != 0 && source[i] != 0;
    row[i] |= source[i];
  }
  return shared != 0;
}

// The layout's glyphs in one mask over its ink box; false when two share a pixel.
bool ComposeMask(TextLayout& layout) {
  const Box& box = layout.ink;
  const int64_t pitch = box.right - box.left;
  layout.mask.assign(static_cast<size_t>(pitch * (box.bottom - box.top)), 0);
  for (const PlacedGlyph& at : layout.glyphs) {
    const Glyph& glyph = *at.glyph;
    for (int row = 0; row < glyph.height; ++row) {
      uint8_t* out = layout.mask.data() + (at.top + row - box.top) * pitch + (at.left - box.left);
      if (AddCoverage(out, glyph.coverage.data() + static_cast<ptrdiff_t>(row) * glyph.width, glyph.width)) {
        return false;
      }
    }
  }
  return true;
}

// Lays `text` out into `layout`, over what it held.
void LayOut(Face& face, std::u32string_view text, TextLayout& layout) {
  layout.text.assign(text);
  layout.glyphs.clear();
  layout.lines = 1;
  int64_t penX = 0;
  int64_t baseline = face.ascent;
  Box& ink = layout.ink;
  ink = Box{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
  for (char32_t codePoint : text) {
    if (codePoint == U'\n') {
      ++layout.lines;
      penX = 0;
      baseline += face.cellHeight;
      continue;
    }
    const Glyph& glyph = CachedGlyph(face, codePoint);
    if (glyph.width > 0 && glyph.height > 0) {
      PlacedGlyph at{&glyph, penX + glyph.left, baseline - glyph.top};
      layout.glyphs.push_back(at);
      ink = Box{std::min(ink.left, at.left), std::min(ink.top, at.top), std::max(ink.right, at.left + glyph.width),
                std::max(ink.bottom, at.top + glyph.height)};
    }
    penX += glyph.advance;
  }
  if (layout.glyphs.empty()) ink = Box{0, 0, 0, 0};
  int64_t area = (ink.right - ink.left) * (ink.bottom - ink.top);
  layout.oneMask = !layout.glyphs.empty() && area <= kMaxMaskArea && ComposeMask(layout);
  if (!layout.oneMask) layout.mask.clear();
  layout.used = true;
}

const TextLayout& CachedLayout(Face& face, std::u32string_view text) {
  TextLayout& layout = face.layouts[std::hash<std::u32string_view>{}(text) % kKeptLayouts];
  if (!layout.used || layout.text != text) LayOut(face, text, layout);
  return layout;
}

// The part of a mask (`width` x `height`, its top-left at `left`, `top`)
// that lies on a surface of that size, handed to `blend` unless it is empty.
void ClipBlend(int targetWidth, int targetHeight, int64_t left, int64_t top, const uint8_t* mask, int width, int height,
               const std::function<void(const MaskBlend&)>& blend) {
  int64_t clipLeft = std::max<int64_t>(left, 0), clipTop = std::max<int64_t>(top, 0);
  int64_t clipRight = std::min<int64_t>(left + width, targetWidth);
  int64_t clipBottom = std::min<int64_t>(top + height, targetHeight);
  if (clipLeft >= clipRight || clipTop >= clipBottom) return;
  const uint8_t* first = mask + (clipTop - top) * width + (clipLeft - left);
  blend(MaskBlend{static_cast<int>(clipLeft), static_cast<int>(clipTop), first, width,
                  static_cast<int>(clipRight - clipLeft), static_cast<int>(clipBottom - clipTop)});
}

}  // namespace

// A text's glyphs are laid out once and, where no two of them cover one
// pixel, blended as one mask: the same pixels as blending them one by one
// (each pixel takes at most one glyph's coverage, and coverage 0 leaves a
// pixel as it is), in runs as long as the text.
int TextBlends(Face* face, int targetWidth, int targetHeight, int x, int y, std::u32string_view text,
               const std::function<void(const MaskBlend&)>& blend) {
  if (!face) return 0;
  const TextLayout& layout = CachedLayout(*face, text);
  int height = layout.lines * face->cellHeight;
  if (layout.oneMask) {
    const Box& ink = layout.ink;
    ClipBlend(targetWidth, targetHeight, x + ink.left, y + ink.top, layout.mask.data(),
              static_cast<int>(ink.right - ink.left), static_cast<int>(ink.bottom - ink.top), blend);
    return height;
  }
  for (const PlacedGlyph& at : layout.glyphs) {
    ClipBlend(targetWidth, targetHeight, x + at.left, y + at.top, at.glyph->coverage.data(), at.glyph->width,
              at.glyph->height, blend);
  }
  return height;
}

int DrawText(Face* face, const Surface& target, int x, int y, std::u32string_view text, uint32_t colour) {
  if (!target.pixels) return TextBlends(face, 0, 0, x, y, text, [](const MaskBlend&) {});
  return TextBlends(face, target.width, target.height, x, y, text, [&target, colour](const MaskBlend& part) {
    BlendCoverageMask(target, part.x, part.y, part.mask, part.pitch, part.width, part.height, colour);
  });
}

}  // namespace fontengine
