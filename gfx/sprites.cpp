/*
 * Turns each picture, solid rectangle and fade into one DrawSprite call on the shared sprite
 * object. FadeStep fills the screen through DrawSolidRect, which stretches one atlas pixel through
 * DrawSprite. The progress of a fade is kept in fadeLevel from one call to the next.
 */
#include "gfx/sprites.h"

#include "gfx/graphics.h"
#include "platform/recorder.h"

int32_t fadeLevel = 0;

namespace {

// Float to int toward zero as the processor converts: a value outside the
// 32-bit range (or NaN) gives the "integer indefinite" 0x80000000.
int32_t TruncateTowardZero(float value) {
  // The test is negated so that NaN, which fails both comparisons, also returns here; casting such
  // values would be undefined.
  if (!(value >= -2147483648.0f && value < 2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

void DrawSprite(float x, float y, float scaleX, float scaleY, float centreX, float centreY, float angle,
                int32_t textureSlot, uint32_t colour, int32_t srcLeft, int32_t srcTop, int32_t srcWidth,
                int32_t srcHeight) {
  // Recorded before the checks, so a draw skipped for lack of a texture or sprite object is still
  // noted.
  recorder::Sprite(x, y, scaleX, scaleY, centreX, centreY, angle, textureSlot, colour, srcLeft, srcTop, srcWidth,
                   srcHeight);
  if (textureSlot < 0 || textureSlot >= kTextureSlotCount) return;
  IDirect3DTexture9* texture = textureSlots[textureSlot];
  if (!sprite || !texture) return;
  // Positions snap to whole pixels toward zero: 10.7 becomes 10 and -0.5 becomes 0.
  D3DXVECTOR2 translation{static_cast<float>(TruncateTowardZero(x)), static_cast<float>(TruncateTowardZero(y))};
  RECT source{srcLeft, srcTop, srcLeft + srcWidth, srcTop + srcHeight};
  D3DXVECTOR2 scaling{scaleX, scaleY};
  D3DXVECTOR2 centre{centreX, centreY};
  sprite->Draw(texture, &source, &scaling, &centre, angle, &translation, colour);
}

void DrawSolidRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
  DrawSprite(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height), 0.0f,
             0.0f, 0.0f, 0, colour, 1, 129, 1, 1);
}

bool FadeStep(uint32_t colour, int32_t step, bool fadeIn) {
  int32_t alpha = fadeIn ? 255 - fadeLevel : fadeLevel;
  // The colour holds its RGB in the upper 24 bits, and its low byte is dropped. With colour
  // 0x11223300 and fadeLevel 64, a fade-out fills with 0x40112233 and a fade-in with 0xBF112233.
  uint32_t fill = ((static_cast<uint32_t>(alpha) & 0xFF) << 24) | (colour >> 8);
  DrawSolidRect(0, 0, 320, 240, fill);
  fadeLevel = fadeLevel + step;
  // A level of exactly 255 is still drawn. With step 51 the levels 0, 51, 102, 153, 204 and 255
  // are drawn, and the sixth call returns true with the level back at 0.
  if (fadeLevel > 255) {
    fadeLevel = 0;
    return true;
  }
  return false;
}
