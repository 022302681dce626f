// Records the sprite draws and sound plays the object world makes, in order.
#pragma once

#include <cstdint>
#include <vector>

struct SpriteCall {
  float x;
  float y;
  float scaleX;
  float scaleY;
  float centreX;
  float centreY;
  float angle;
  int32_t textureSlot;
  uint32_t colour;
  int32_t srcLeft;
  int32_t srcTop;
  int32_t srcWidth;
  int32_t srcHeight;
};

extern std::vector<SpriteCall> recordedSprites;
extern std::vector<int32_t> recordedSounds;

void ClearRecordedCalls();
