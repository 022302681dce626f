/*
 * Paints the sky over the whole screen, then eleven ground tiles shifted by ScrollOffset.x.
 */
#include "scenes/background.h"

#include <cstdint>

#include "gfx/sprites.h"
#include "world/draw_order.h"

namespace {

constexpr uint32_t kSkyColour = 0xFF6496FF;
constexpr int32_t kTileCount = 11;
constexpr int32_t kTileSize = 32;
constexpr int32_t kStripPeriod = kTileCount * kTileSize;  // 352: the strip wraps as a whole
constexpr int32_t kWrapBias = 32000;                      // a multiple of 32 keeping the dividend positive
constexpr float kStripTop = 208.0f;

}  // namespace

void DrawBackground() {
  DrawSolidRect(0, 0, 320, 240, kSkyColour);
  for (int32_t i = 0; i < kTileCount; ++i) {
    // x stays within -32 to 319, which fills the 320 pixel width. Unscrolled, tile 0 lands at
    // 32000 % 352 - 32 = 288 and tile 1 at -32.
    int32_t x = ((kTileSize * i - ScrollOffset.x + kWrapBias) % kStripPeriod) - kTileSize;
    DrawSprite(static_cast<float>(x), kStripTop, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0, 0xFFFFFFFF, 32, 128, kTileSize,
               kTileSize);
  }
}
