// Sprite drawing: every picture of the game is one call of DrawSprite; solid
// rectangles stretch the atlas's white pixel; fades are solid rectangles whose
// alpha steps once per frame.
#pragma once

#include <cstdint>

extern int32_t fadeLevel;

void DrawSprite(float x, float y, float scaleX, float scaleY, float centreX, float centreY, float angle,
                int32_t textureSlot, uint32_t colour, int32_t srcLeft, int32_t srcTop, int32_t srcWidth,
                int32_t srcHeight);
void DrawSolidRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
bool FadeStep(uint32_t colour, int32_t step, bool fadeIn);
