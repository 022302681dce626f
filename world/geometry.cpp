/*
 * Converts between screen offsets and directions in degrees through Atan2F, CosF and SinF.
 */
#include "world/geometry.h"

#include "world/float32.h"

int32_t BearingDegrees(float x1, float y1, float x2, float y2) {
  float radians = Atan2F(x1 - x2, y1 - y2);
  float degrees = MulD(radians, 180.0);
  degrees = DivD(degrees, kPi);
  // For a point due right the arc tangent is -90 degrees: 360 + 90 = 450, and the remainder is 90.
  int32_t bearing = static_cast<int32_t>(360.0f - degrees);
  return bearing % 360;
}

void StepAlongHeading(float heading, float& x, float& y, float distance) {
  // Heading 0 becomes 90, whose sine of 1 lowers y.
  float turned = heading - 90.0f + 180.0f;
  // One correction each way: exactly 360 stays 360.
  if (turned < 0) {
    turned = turned + 360.0f;
  }
  if (turned > 360) {
    turned = turned - 360.0f;
  }
  float radians = DivD(MulD(turned, kPi), 180.0);
  x = x + distance * CosF(radians);
  y = y - distance * SinF(radians);
}
