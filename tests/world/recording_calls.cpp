/*
 * Supplies DrawSprite and PlaySoundEffect for the tests: each call is appended to a global vector
 * in call order and nothing is drawn or played. The vectors grow until ClearRecordedCalls empties
 * both.
 */
#include "tests/world/recording_calls.h"

#include "audio/sound.h"
#include "gfx/sprites.h"

std::vector<SpriteCall> recordedSprites;
std::vector<int32_t> recordedSounds;

void ClearRecordedCalls() {
  recordedSprites.clear();
  recordedSounds.clear();
}

void DrawSprite(float x, float y, float scaleX, float scaleY, float centreX, float centreY, float angle,
                int32_t textureSlot, uint32_t colour, int32_t srcLeft, int32_t srcTop, int32_t srcWidth,
                int32_t srcHeight) {
  recordedSprites.push_back(
      {x, y, scaleX, scaleY, centreX, centreY, angle, textureSlot, colour, srcLeft, srcTop, srcWidth, srcHeight});
}

void PlaySoundEffect(int32_t slot) { recordedSounds.push_back(slot); }
