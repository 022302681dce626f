#include "platform/sdl/desktop_zoom.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>

namespace {

struct ZoomCase {
  const char* name;
  int byHand;
  const char* gdkScale;
  double xftDpi;
  int zoom;
};

void PrintTo(const ZoomCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
const ZoomCase kZoomCases[] = {
    {"no setting at all",                0, nullptr, 0,     1},
    {"96 dpi is 1x",                     0, nullptr, 96,    1},
    {"144 dpi rounds down to 1x",        0, nullptr, 144,   1},
    {"191.9 dpi is still 1x",            0, nullptr, 191.9, 1},
    {"192 dpi is 2x",                    0, nullptr, 192,   2},
    {"288 dpi is 3x",                    0, nullptr, 288,   3},
    {"72 dpi is at least 1x",            0, nullptr, 72,    1},
    {"a negative dpi is 1x",             0, nullptr, -192,  1},
    {"NaN dpi is 1x",                    0, nullptr, NAN,   1},
    {"a huge dpi stops at the largest",  0, nullptr, 1e9,   kLargestZoom},
    {"GDK_SCALE overrides Xft.dpi",      0, "1",     192,   1},
    {"GDK_SCALE 2 on a 96 dpi desktop",  0, "2",     96,    2},
    {"GDK_SCALE 2.5 rounds down",        0, "2.5",   0,     2},
    {"GDK_SCALE 0 is at least 1x",       0, "0",     192,   1},
    {"GDK_SCALE 99 stops at the largest", 0, "99",   0,     kLargestZoom},
    {"an empty GDK_SCALE is unset",      0, "",      192,   2},
    {"a GDK_SCALE that is no number",    0, "big",   192,   2},
    {"by hand over everything",          3, "2",     192,   3},
    {"by hand 1 on a 2x desktop",        1, nullptr, 192,   1},
    {"by hand past the largest",         20, nullptr, 0,    kLargestZoom},
};
// clang-format on

class ChooseZoomTest : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ChooseZoomTest, TakesWholeScales) {
  const ZoomCase& c = GetParam();
  EXPECT_EQ(ChooseZoom(c.byHand, c.gdkScale, c.xftDpi), c.zoom);
}

INSTANTIATE_TEST_SUITE_P(Settings, ChooseZoomTest, ::testing::ValuesIn(kZoomCases),
                         [](const ::testing::TestParamInfo<ZoomCase>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c) name += std::isalnum(*c) ? *c : '_';
                           return name;
                         });

struct PointCase {
  int screen;
  int origin;
  int zoom;
  int game;
};

void PrintTo(const PointCase& c, std::ostream* out) {
  *out << "screen " << c.screen << " from " << c.origin << " at " << c.zoom << "x";
}

// The pointer in a zoomed window and on a zoomed desktop: every screen pixel
// of a game pixel's block reads as that game pixel, the last row and column
// of the 640 x 480 mode at 2x included, and a pointer left of or above the
// window reads outside it.
// clang-format off
const PointCase kPointCases[] = {
    {0,    0, 1, 0},   {639,  0, 1, 639},  {-1,  0, 1, -1},
    {0,    0, 2, 0},   {1,    0, 2, 0},    {2,   0, 2, 1},
    {1278, 0, 2, 639}, {1279, 0, 2, 639},  {959, 0, 2, 479},
    {-1,   0, 2, -1},  {-2,   0, 2, -1},   {-3,  0, 2, -2},
    {1280, 0, 2, 640},
    {5,    0, 3, 1},   {-1,   0, 3, -1},
    // A desktop whose corner is not the screen's (a second monitor).
    {1920, 1920, 2, 1920}, {1923, 1920, 2, 1921}, {1919, 1920, 2, 1919},
};
// clang-format on

class GameCoordinateTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(GameCoordinateTest, MapsTheScreenToGamePixels) {
  const PointCase& c = GetParam();
  EXPECT_EQ(GameCoordinateOf(c.screen, c.origin, c.zoom), c.game);
}

// The first screen pixel of each game pixel's block maps back to it.
TEST_P(GameCoordinateTest, ScreenCoordinateIsTheBlocksFirstPixel) {
  const PointCase& c = GetParam();
  const int first = ScreenCoordinateOf(c.game, c.origin, c.zoom);
  EXPECT_LE(first, c.screen);
  EXPECT_LT(c.screen, first + c.zoom);
}

INSTANTIATE_TEST_SUITE_P(Points, GameCoordinateTest, ::testing::ValuesIn(kPointCases));

}  // namespace
