// The two angle helpers, in screen orientation (x right, y down).
#pragma once

#include <cstdint>

// Whole degrees 0 to 359 from point 1 to point 2, clockwise from straight up.
int32_t BearingDegrees(float x1, float y1, float x2, float y2);
// Moves (x, y) by distance along heading, degrees counter-clockwise from
// straight up.
void StepAlongHeading(float heading, float& x, float& y, float distance);
