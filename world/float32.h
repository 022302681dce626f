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
#include <cstdint>

static_assert(FLT_EVAL_METHOD == 0, "float expressions must be evaluated in float");

// The value of pi that the game's angle conversions use.
constexpr double kPi = 3.14159265358979;

float AddD(double a, double b);
float SubD(double a, double b);
float MulD(double a, double b);
float DivD(double a, double b);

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
