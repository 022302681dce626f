// Single-precision arithmetic as the game's processor mode performs it: the
// exact result of every operation is rounded once to a 32-bit float.
//
// Float with float is plain float arithmetic (one IEEE rounding per
// operation). The helpers below cover every operation with an operand that a
// float cannot hold: a decimal constant such as 0.9 or 3.14159265358979, or a
// 32-bit integer. Each operand enters exactly as a double (floats and int32
// convert without loss) and the exact result is rounded once, ties to even.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

static_assert(FLT_EVAL_METHOD == 0, "float expressions must be evaluated in float");

// The value of pi that the game's angle conversions use.
constexpr double kPi = 3.14159265358979;

namespace float32_rounding {

// True when converting `rounded` to float, which gave `nearest`, rounds the
// exact value it stands for once: `rounded` is exact, NaN, or a normal
// float's size and not halfway between two floats (its 29 bits below a
// float's precision are not exactly one half). Only the other cases, rare,
// need Settle.
inline bool Plain(double rounded, float nearest) {
  if (static_cast<double>(nearest) == rounded || rounded != rounded) return true;
  uint64_t bits;
  std::memcpy(&bits, &rounded, sizeof bits);
  uint64_t magnitude = bits & 0x7FFFFFFFFFFFFFFFull;
  constexpr uint64_t kSmallestNormal = 0x3810000000000000ull;  // 2^-126
  constexpr uint64_t kLargest = 0x47EFFFFFE0000000ull;         // FLT_MAX
  return magnitude >= kSmallestNormal && magnitude <= kLargest && (bits & 0x1FFFFFFFull) != 0x10000000ull;
}

// The float nearest the exact value that `rounded` approximates, its error
// having the sign `errorSign` (-1, 0 or +1): ties to even only for a true tie.
float Settle(double rounded, int errorSign);

inline int SignOf(double value) { return (value > 0) - (value < 0); }

}  // namespace float32_rounding

// Inline, with the exact error worked out only where the conversion alone
// could round twice.
inline float AddD(double a, double b) {
  double sum = a + b;
  float nearest = static_cast<float>(sum);
  if (float32_rounding::Plain(sum, nearest)) return nearest;
  double bPart = sum - a;
  return float32_rounding::Settle(sum, float32_rounding::SignOf((a - (sum - bPart)) + (b - bPart)));
}

inline float SubD(double a, double b) { return AddD(a, -b); }

inline float MulD(double a, double b) {
  double product = a * b;
  float nearest = static_cast<float>(product);
  if (float32_rounding::Plain(product, nearest)) return nearest;
  return float32_rounding::Settle(product, float32_rounding::SignOf(std::fma(a, b, -product)));
}

inline float DivD(double a, double b) {
  double quotient = a / b;
  float nearest = static_cast<float>(quotient);
  if (float32_rounding::Plain(quotient, nearest)) return nearest;
  // a - quotient * b is exact; the true quotient lies on its side times b's sign.
  return float32_rounding::Settle(quotient,
                                  float32_rounding::SignOf(std::fma(-quotient, b, a)) * float32_rounding::SignOf(b));
}

// The arc tangent, sine and cosine evaluated in double, the result rounded.
float Atan2F(float y, float x);
float SinF(float radians);
float CosF(float radians);

// Float to integer, truncated toward zero. A value outside the 32-bit range,
// or NaN, gives INT32_MIN, as the processor's conversion does, instead of
// undefined behaviour.
int32_t TruncateToInt32(float value);

// 32-bit integer addition wrapping around as the processor's does, for the
// counters that nothing bounds.
int32_t WrappingAdd(int32_t a, int32_t b);
int32_t WrappingSub(int32_t a, int32_t b);
