#include "world/float32.h"

#include <cmath>
#include <limits>

namespace float32_rounding {

// A plain conversion is right except where `rounded` sits exactly halfway
// between two floats: there the sign of the exact error decides, and only a
// true tie goes to even.
float Settle(double rounded, int errorSign) {
  float nearest = static_cast<float>(rounded);
  if (!std::isfinite(rounded) || static_cast<double>(nearest) == rounded) {
    return nearest;
  }
  float infinity = std::numeric_limits<float>::infinity();
  float other = std::nextafter(nearest, rounded > nearest ? infinity : -infinity);
  double halfway = (static_cast<double>(nearest) + static_cast<double>(other)) / 2;
  if (rounded != halfway || errorSign == 0) {
    return nearest;
  }
  return errorSign > 0 ? std::fmax(nearest, other) : std::fmin(nearest, other);
}

}  // namespace float32_rounding

float Atan2F(float y, float x) {
  return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

float SinF(float radians) { return static_cast<float>(std::sin(static_cast<double>(radians))); }

float CosF(float radians) { return static_cast<float>(std::cos(static_cast<double>(radians))); }

int32_t TruncateToInt32(float value) {
  // 2^31 is exactly representable; every float below it in size truncates into range.
  constexpr float kLimit = 2147483648.0f;
  if (!(value > -kLimit - 1.0f && value < kLimit)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t WrappingSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
