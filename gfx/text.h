// On-screen text: three font objects of one Japanese face in three sizes, and
// PrintText, which draws a Shift-JIS string with its cell's top-left at (x, y).
#pragma once

#include <cstdint>

#include "platform/d3dx9.h"

constexpr int kFontCount = 3;
extern ID3DXFont* fonts[kFontCount];

void CreateFonts();
void PrintText(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t font);
void ReleaseFonts();
