/*
 * Checks how a screen position is turned into a pixel of the 320 x 240 picture when bars surround
 * it, with positions on the bars or beyond pulled to the nearest edge.
 */
#include <gtest/gtest.h>

#include "platform/sdl/letterbox.h"

namespace {

struct LetterboxCase {
  const char* name;
  int x, y;
  SDL_Rect viewport;
  POINT expected;
};

TEST(Letterbox, CursorIsThePicturePixelUnderItClampedToThePicture) {
  // A 1920 x 1080 screen shows the picture 1440 x 1080 with bars of 240 at the sides.
  const SDL_Rect wide{240, 0, 1440, 1080};
  // A 1080 x 1920 screen shows it 1080 x 810 with bars of 555 above and below.
  const SDL_Rect tall{0, 555, 1080, 810};
  // On the wide screen a picture pixel covers 1440 / 320 = 4.5 screen pixels: x 244 gives 4 * 320
  // / 1440 = 0, x 245 gives 5 * 320 / 1440 = 1. In the last case the product is about 3.2 billion,
  // past a signed 32-bit integer.
  const LetterboxCase cases[] = {
      {"the picture's corner", 240, 0, wide, {0, 0}},
      {"the last pixel of the first block", 244, 4, wide, {0, 0}},
      {"the first pixel of the second block", 245, 5, wide, {1, 1}},
      {"the picture's far corner", 1679, 1079, wide, {319, 239}},
      {"the bar on the left", 10, 500, wide, {0, 111}},
      {"just left of the picture", 239, 500, wide, {0, 111}},
      {"the bar on the right", 1900, 500, wide, {319, 111}},
      {"just right of the picture", 1680, 500, wide, {319, 111}},
      {"the bar above", 540, 100, tall, {160, 0}},
      {"the bar below", 540, 1800, tall, {160, 239}},
      {"just below the picture", 540, 1365, tall, {160, 239}},
      {"the last row of the picture", 540, 1364, tall, {160, 239}},
      {"far outside, where 32 bits would overflow", 10000000, -10000000, wide, {319, 0}},
  };
  for (const LetterboxCase& c : cases) {
    POINT point = LetterboxedCursor(c.x, c.y, c.viewport);
    EXPECT_EQ(point.x, c.expected.x) << c.name;
    EXPECT_EQ(point.y, c.expected.y) << c.name;
  }
}

}  // namespace
