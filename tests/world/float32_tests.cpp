/*
 * Checks MulD, DivD, AddD and SubD, which combine a float or integer with a double and round once
 * to a float, against a reference built on integer arithmetic. Decompose turns each operand into
 * an integer significand and a power of two, ExactProduct, ExactQuotient and ExactSum combine
 * those, and RoundExactly makes the only rounding. Sampled operands are compared bit for bit. The
 * later tests pin worked headings, the trigonometric wrappers, truncation and wrapping integers.
 */
#include "world/float32.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "world/random.h"

namespace {

using Wide = unsigned __int128;

// A finite nonzero double as an exact integer significand times a power of two.
struct Exact {
  bool negative;
  // For a nonzero value this lies from 2^52 up to but not including 2^53, so it has exactly 53
  // bits.
  uint64_t significand;
  int exponent;
};

Exact Decompose(double value) {
  int exponent = 0;
  // frexp gives a fraction in [0.5, 1), and scaling it by 2^53 leaves a whole number because a
  // double carries 53 significant bits. For 3.0 the fraction is 0.75 and the exponent 2, so the
  // result is 0.75 * 2^53 with exponent -51.
  double fraction = std::frexp(std::fabs(value), &exponent);
  return {value < 0, static_cast<uint64_t>(std::ldexp(fraction, 53)), exponent - 53};
}

int BitLength(Wide value) {
  int length = 0;
  while (value != 0) {
    value >>= 1;
    ++length;
  }
  return length;
}

// Rounds significand * 2^exponent (plus a nonzero tail below it when sticky)
// to the nearest normal float, ties to even, by integer arithmetic alone.
float RoundExactly(bool negative, Wide significand, int exponent, bool sticky) {
  // A float keeps 24 significant bits, so the excess is how many low bits must go. With none to
  // drop the value is already exact and sticky is not consulted.
  int excess = BitLength(significand) - 24;
  if (excess > 0) {
    Wide dropped = significand & ((Wide{1} << excess) - 1);
    Wide half = Wide{1} << (excess - 1);
    significand >>= excess;
    exponent += excess;
    // On an exact half the sticky tail decides first, then evenness. 2^24 + 1 drops a half and
    // keeps the even 2^23, while 2^24 + 3 keeps the odd 2^23 + 1 and goes up to 2^23 + 2.
    if (dropped > half || (dropped == half && (sticky || (significand & 1) != 0))) {
      // A carry out of 24 bits gives 2^24, which a float still holds exactly, so no second
      // normalisation is needed.
      significand += 1;
    }
  }
  float magnitude = std::ldexp(static_cast<float>(static_cast<uint64_t>(significand)), exponent);
  return negative ? -magnitude : magnitude;
}

float ExactProduct(double a, double b) {
  Exact x = Decompose(a);
  Exact y = Decompose(b);
  // Two 53-bit significands multiply to at most 106 bits, so nothing is lost in 128 and sticky can
  // be false.
  return RoundExactly(x.negative != y.negative, Wide{x.significand} * y.significand, x.exponent + y.exponent, false);
}

float ExactQuotient(double a, double b) {
  Exact x = Decompose(a);
  Exact y = Decompose(b);
  // The dividend's significand holds at most 24 bits here (a float or a small int).
  Wide numerator = Wide{x.significand >> 29} << 100;
  // The numerator is below 2^124 and at least 2^123, so the quotient has over 70 bits, far more
  // than the 24 kept. The remainder then matters only as a tail below them.
  Wide quotient = numerator / y.significand;
  bool sticky = numerator % y.significand != 0;
  // Adding 29 undoes the right shift of the dividend and subtracting 100 undoes its scaling.
  return RoundExactly(x.negative != y.negative, quotient, x.exponent + 29 - 100 - y.exponent, sticky);
}

float ExactSum(double a, double b) {
  Exact x = Decompose(a);
  Exact y = Decompose(b);
  // Both significands are shifted left to the smaller exponent, so the addition is exact. This
  // needs operands of similar magnitude, or the shifted one would outgrow 128 bits.
  int exponent = std::min(x.exponent, y.exponent);
  __int128 left = static_cast<__int128>(x.significand) << (x.exponent - exponent);
  __int128 right = static_cast<__int128>(y.significand) << (y.exponent - exponent);
  __int128 sum = (x.negative ? -left : left) + (y.negative ? -right : right);
  if (sum == 0) {
    return 0.0f;
  }
  bool negative = sum < 0;
  return RoundExactly(negative, static_cast<Wide>(negative ? -sum : sum), exponent, false);
}

// The decimal constants the game multiplies, divides, adds and subtracts.
constexpr double kGameConstants[] = {0.9, 0.6, 1.2, 0.02, 0.2, 0.05, 0.5, 1.5, kPi, 180.0, 0.01746, 10.0, 3.0};

// Floats over the magnitudes the game meets, from a fixed sequence.
float SampleFloat(int index) {
  // Seeding from the index makes each sample independent of those before it, so a failing index
  // can be run alone.
  SeedRandom(static_cast<uint32_t>(index) * 7919u + 3u);
  float mantissa =
      1.0f + static_cast<float>(NextRandom()) / 32768.0f + static_cast<float>(NextRandom()) / 1073741824.0f;
  // The draw is never negative, so the exponent runs from -12 to 11.
  int exponent = NextRandom() % 24 - 12;
  float value = std::ldexp(mantissa, exponent);
  return NextRandom() % 2 == 0 ? value : -value;
}

TEST(Float32, WorkedProductThatDoubleRoundingGetsWrong) {
  // The two expected values are neighbouring floats. Rounding the product to double first can land
  // it exactly halfway between them and lose which side it came from.
  float velX = 1.7947108f;
  EXPECT_EQ(MulD(velX, 0.9), 1.61523974f);
  EXPECT_EQ(static_cast<float>(static_cast<double>(velX) * 0.9), 1.61523962f);
}

TEST(Float32, OperationsMatchExactArithmetic) {
  int productTies = 0;
  for (int index = 0; index < 20000; ++index) {
    float value = SampleFloat(index);
    for (double constant : kGameConstants) {
      // Comparing bits also tells -0 from +0, which float equality does not.
      ASSERT_EQ(std::bit_cast<uint32_t>(MulD(value, constant)), std::bit_cast<uint32_t>(ExactProduct(value, constant)))
          << value << " * " << constant;
      ASSERT_EQ(std::bit_cast<uint32_t>(DivD(value, constant)), std::bit_cast<uint32_t>(ExactQuotient(value, constant)))
          << value << " / " << constant;
      ASSERT_EQ(std::bit_cast<uint32_t>(AddD(value, constant)), std::bit_cast<uint32_t>(ExactSum(value, constant)))
          << value << " + " << constant;
      // Negating a double is exact, so the sum reference serves for subtraction too.
      ASSERT_EQ(std::bit_cast<uint32_t>(SubD(value, constant)), std::bit_cast<uint32_t>(ExactSum(value, -constant)))
          << value << " - " << constant;
      if (static_cast<float>(static_cast<double>(value) * constant) != MulD(value, constant)) {
        ++productTies;
      }
    }
  }
  // The sample must reach the halfway doubles, where a plain conversion fails.
  EXPECT_GT(productTies, 0);
}

TEST(Float32, IntegerOperandsEnterExactly) {
  struct Case {
    int32_t integer;
    double constant;
  };
  // 16777217 is 2^24 + 1, which no float holds. Passing through float would make it 16777216 and
  // give 15099494 instead of 15099495 when multiplied by 0.9.
  const Case cases[] = {{8, 0.02},      {1, 0.02},      {7, 0.02},    {24, 0.5},       {315, 0.01746},
                        {270, 0.01746}, {360, 0.01746}, {3599, 10.0}, {16777217, 0.9}, {-2147483647, 0.6}};
  for (const Case& c : cases) {
    EXPECT_EQ(MulD(c.integer, c.constant), ExactProduct(c.integer, c.constant)) << c.integer << " * " << c.constant;
  }
  for (int32_t tenths = 0; tenths < 3600; ++tenths) {
    ASSERT_EQ(DivD(tenths, 10.0), tenths == 0 ? 0.0f : ExactQuotient(tenths, 10.0)) << tenths;
  }
}

TEST(Float32, ExactResultsAndSigns) {
  EXPECT_EQ(MulD(0.0f, 0.9), 0.0f);
  // Equality treats both zeros as the same, so the sign needs its own check.
  EXPECT_TRUE(std::signbit(MulD(-0.0f, 0.9)));
  // The float nearest 0.2 minus the double 0.2 is tiny but not zero.
  EXPECT_EQ(SubD(0.2f, 0.2), ExactSum(0.2f, -0.2));
  EXPECT_NE(SubD(0.2f, 0.2), 0.0f);
  EXPECT_EQ(SubD(0.0f, 0.2), -0.2f);
  EXPECT_EQ(AddD(1.0f, 0.05), 1.05f);
  EXPECT_EQ(MulD(-0.2f, 0.6) * -1.0f, MulD(0.2f, 0.6));
}

// The round's conversion of a bearing A into the brick's heading.
float HeadingFromBearing(int32_t bearing) {
  // 0.01746 is slightly more than pi / 180, so the heading comes out a little large: 315 becomes
  // about 315.121. Each of the three steps rounds to float.
  float radians = MulD(360 - bearing, 0.01746);
  float degrees = MulD(radians, 180.0);
  return DivD(degrees, kPi);
}

TEST(Float32, HeadingsOfTheRound) {
  EXPECT_FLOAT_EQ(HeadingFromBearing(45), 315.12106f);
  // Unlike EXPECT_FLOAT_EQ, this allows no difference in the last places.
  EXPECT_EQ(HeadingFromBearing(45), 315.121063f);
  EXPECT_EQ(HeadingFromBearing(90), 270.103760f);
  EXPECT_EQ(HeadingFromBearing(0), 360.138367f);
}

TEST(Float32, TranscendentalsRoundTheDoubleResult) {
  for (float r : {0.0f, 0.5f, 1.5707964f, 3.1415927f, -2.0f, 6.2831855f}) {
    EXPECT_EQ(SinF(r), static_cast<float>(std::sin(static_cast<double>(r))));
    EXPECT_EQ(CosF(r), static_cast<float>(std::cos(static_cast<double>(r))));
  }
  EXPECT_EQ(Atan2F(136.0f, 0.0f), static_cast<float>(std::atan2(136.0, 0.0)));
  EXPECT_EQ(Atan2F(0.0f, 0.0f), 0.0f);
}

}  // namespace

TEST(Float32, TruncationIsTowardZeroAndOutOfRangeGivesTheProcessorsIndefinite) {
  struct Case {
    float value;
    int32_t expected;
  };
  const Case cases[] = {
      {10.9f, 10},
      {-0.7f, 0},
      {-1.5f, -1},
      {2147483520.0f, 2147483520},  // the largest float below 2^31
      {-2147483648.0f, INT32_MIN},
      {2147483648.0f, INT32_MIN},
      {-3.0e9f, INT32_MIN},
      {std::numeric_limits<float>::infinity(), INT32_MIN},
      {std::numeric_limits<float>::quiet_NaN(), INT32_MIN},
  };
  // The first three cases drop the fraction. Infinity, NaN and values outside the int32_t range
  // must all give INT32_MIN, where a plain C++ cast would be undefined.
  for (const Case& c : cases) EXPECT_EQ(TruncateToInt32(c.value), c.expected) << c.value;
}

TEST(Float32, UnboundedCountersWrapAround) {
  EXPECT_EQ(WrappingAdd(INT32_MAX, 1), INT32_MIN);
  // 8 minus -2^31 is 2^31 + 8, which wraps modulo 2^32 to -2^31 + 8.
  EXPECT_EQ(WrappingSub(8, INT32_MIN), INT32_MIN + 8);
  EXPECT_EQ(WrappingAdd(41, 1), 42);
}
