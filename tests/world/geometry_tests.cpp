/*
 * Checks BearingDegrees, which turns two points into whole degrees clockwise from up, and
 * StepAlongHeading, which moves a point by a distance along a heading that turns the other way. In
 * both, y grows downward. Bearings are compared exactly, and steps both roughly and to the last
 * bit.
 */
#include "world/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "world/float32.h"

namespace {

// The same bearing evaluated entirely in double precision, to show where
// single precision makes the difference.
int32_t DoubleBearing(double x1, double y1, double x2, double y2) {
  double degrees = std::atan2(x1 - x2, y1 - y2) * 180.0 / 3.14159265358979;
  // The cast truncates, so an angle a hair under 270 becomes 269. The remainder folds 450 to 90.
  return static_cast<int32_t>(360.0 - degrees) % 360;
}

TEST(Geometry, BearingsFromTheAimingOrigin) {
  struct Case {
    float x2;
    float y2;
    int32_t bearing;
  };
  const Case cases[] = {
      {200, 160, 90}, {64, 24, 0},    {200, 296, 135}, {-72, 296, 225}, {-72, 160, 270},
      {64, 300, 180}, {-72, 24, 315}, {65, 60, 0},     {63, 60, 359},   {64, 160, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BearingDegrees(64, 160, c.x2, c.y2), c.bearing) << "to (" << c.x2 << ", " << c.y2 << ")";
  }
}

TEST(Geometry, DoublePrecisionWouldMissTheMultiplesOf45) {
  EXPECT_EQ(DoubleBearing(64, 160, -72, 160), 269);
  EXPECT_EQ(DoubleBearing(64, 160, 64, 300), 179);
}

TEST(Geometry, StepsAlongHeadings) {
  struct Case {
    float heading;
    float dx;
    float dy;
  };
  const Case cases[] = {
      {0, 0, -4}, {90, -4, 0}, {180, 0, 4}, {270, 4, 0}, {315, 2.8284271f, -2.8284271f},
  };
  for (const Case& c : cases) {
    float x = 10;
    float y = 20;
    StepAlongHeading(c.heading, x, y, 4);
    // The tolerance is needed because the sine and cosine of rounded angles are not exactly zero.
    EXPECT_NEAR(x - 10, c.dx, 1e-5) << "heading " << c.heading;
    EXPECT_NEAR(y - 20, c.dy, 1e-5) << "heading " << c.heading;
  }
}

// The expected step for a corrected angle c, written out from the float rule.
void ExpectStep(float heading, float c) {
  float x = 0;
  float y = 0;
  StepAlongHeading(heading, x, y, 4);
  // The angle c is the heading minus 90 plus 180, brought into range. Heading 0 gives 90, whose
  // sine of 1 moves y by -4.
  float radians = DivD(MulD(c, kPi), 180.0);
  EXPECT_EQ(x, 4 * CosF(radians)) << "heading " << heading;
  EXPECT_EQ(y, 0 - 4 * SinF(radians)) << "heading " << heading;
}

TEST(Geometry, HeadingOf270StaysAt360) {
  ExpectStep(270, 360);
  // Wrapped to 0 the height step would be exactly zero.
  float x = 0;
  float y = 0;
  StepAlongHeading(270, x, y, 4);
  // Exactly 360 is not above the limit, and the sine of the float nearest two pi is small but not
  // zero.
  EXPECT_NE(y, 0.0f);
}

TEST(Geometry, HeadingOf359Point9IsCorrectedOnce) {
  float c = 359.9f - 90.0f + 180.0f;
  ASSERT_GT(c, 360.0f);
  ExpectStep(359.9f, c - 360.0f);
  EXPECT_NEAR(c - 360.0f, 89.9f, 1e-4);
}

// Here -100 - 90 + 180 is -10, which becomes 350.
TEST(Geometry, NegativeHeadingIsCorrectedUpward) { ExpectStep(-100.0f, -100.0f - 90.0f + 180.0f + 360.0f); }

}  // namespace
