#include "platform/testing/float_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace recorder {
namespace {

// "%.9g" of a float, worked out exactly in integers for |value| from 2^-70
// (about 8.5e-22) up: the 9 significant digits D of |value| = m * 2^e are
// |value| * 10^p rounded to nearest, ties to even (as printf rounds the
// exact binary value), for the p that puts D in [10^8, 10^9). m < 2^24 and
// p <= 31 keep every product within 128 bits. Returns null for the values
// left to to_chars.
using Wide = unsigned __int128;

constexpr int kMaxPowerOfTen = 38;  // the largest below 2^128

constexpr std::array<Wide, kMaxPowerOfTen + 1> MakePowersOfTen() {
  std::array<Wide, kMaxPowerOfTen + 1> powers{};
  powers[0] = 1;
  for (int k = 1; k <= kMaxPowerOfTen; ++k) powers[k] = powers[k - 1] * 10;
  return powers;
}

constexpr std::array<Wide, kMaxPowerOfTen + 1> kPowersOfTen = MakePowersOfTen();

Wide PowerOfTen(int exponent) { return kPowersOfTen[exponent]; }

// The quotient n / 2^shift (shift 1 to 127) or n / divisor, rounded to nearest, ties to even.
uint64_t RoundedShift(Wide n, int shift) {
  Wide quotient = n >> shift, rest = n - (quotient << shift), half = Wide{1} << (shift - 1);
  return static_cast<uint64_t>(quotient + (rest > half || (rest == half && (quotient & 1))));
}
uint64_t RoundedQuotient(Wide n, Wide divisor) {
  Wide quotient = n / divisor, twiceRest = (n - quotient * divisor) * 2;
  return static_cast<uint64_t>(quotient + (twiceRest > divisor || (twiceRest == divisor && (quotient & 1))));
}

// |value| * 10^p, truncated and rounded, for |value| = mantissa * 2^exponent.
struct Scaled {
  Wide truncated;
  uint64_t rounded;
};

Scaled ScaleByPowerOfTen(uint32_t mantissa, int exponent, int p) {
  if (p >= 0) {
    Wide n = Wide{mantissa} * PowerOfTen(p);
    if (exponent >= 0) return {n << exponent, static_cast<uint64_t>(n << exponent)};
    return {n >> -exponent, RoundedShift(n, -exponent)};
  }
  Wide n = Wide{mantissa} << exponent, divisor = PowerOfTen(-p);
  return {n / divisor, RoundedQuotient(n, divisor)};
}

char* WriteFloatDigits(char* out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  int biased = static_cast<int>((bits >> 23) & 0xFF);
  // Zero, subnormals and values below 2^-70, infinities and NaN.
  if (biased < 127 - 70 || biased == 0xFF) return nullptr;
  uint32_t mantissa = (bits & 0x7FFFFFu) | 0x800000u;
  int exponent = biased - 150;
  // |value| lies in [2^(exponent + 23), 2^(exponent + 24)): its decimal
  // exponent is floor((exponent + 23) * log10(2)) or one more. The product
  // by 78913 / 2^18 is that floor for every exponent a float has.
  int binary = exponent + 23;
  int decimal = (binary * 78913) >> 18;
  Scaled digits = ScaleByPowerOfTen(mantissa, exponent, 8 - decimal);
  if (digits.truncated >= 1000000000u) {
    ++decimal;
    digits = ScaleByPowerOfTen(mantissa, exponent, 8 - decimal);
  }
  auto d = static_cast<uint32_t>(digits.rounded);
  if (d == 1000000000u) {  // rounded up to the next power of ten
    d = 100000000u;
    ++decimal;
  }
  char text[9];
  for (int k = 8; k >= 0; --k, d /= 10) text[k] = static_cast<char>('0' + d % 10);
  int kept = 9;
  while (kept > 1 && text[kept - 1] == '0') --kept;
  if (bits >> 31) *out++ = '-';
  if (decimal >= -4 && decimal < 9) {
    // Fixed notation: the point after digit decimal + 1.
    if (decimal < 0) {
      *out++ = '0';
      *out++ = '.';
      out = std::fill_n(out, -decimal - 1, '0');
      return std::copy(text, text + kept, out);
    }
    int whole = decimal + 1;
    out = std::copy(text, text + std::min(whole, kept), out);
    if (kept <= whole) return std::fill_n(out, whole - kept, '0');
    *out++ = '.';
    return std::copy(text + whole, text + kept, out);
  }
  *out++ = text[0];
  if (kept > 1) {
    *out++ = '.';
    out = std::copy(text + 1, text + kept, out);
  }
  *out++ = 'e';
  *out++ = decimal < 0 ? '-' : '+';
  int magnitude = decimal < 0 ? -decimal : decimal;
  *out++ = static_cast<char>('0' + magnitude / 10);
  *out++ = static_cast<char>('0' + magnitude % 10);
  return out;
}

}  // namespace

// A whole number below 10^9 in size prints as its digits alone (no
// exponent, no point), so it is written as an integer; most other values by
// WriteFloatDigits; the rest through to_chars, which with a precision formats
// as printf does.
char* WriteFloat(char* out, char* end, float value) {
  // Below 10^9 in size, a float is whole when it survives the round trip
  // through an int (one below 2^24 is exact as a float; one above is whole).
  if (std::fabs(value) < 1e9f) {
    auto whole = static_cast<int32_t>(value);
    if (static_cast<float>(whole) == value && !(value == 0 && std::signbit(value))) {
      return std::to_chars(out, end, whole).ptr;
    }
  }
  if (char* written = WriteFloatDigits(out, value)) return written;
#if defined(__EMSCRIPTEN__)
  // The page's C++ library has no floating-point to_chars; its printf
  // formats the same.
  return out + std::snprintf(out, static_cast<size_t>(end - out), "%.9g", static_cast<double>(value));
#else
  return std::to_chars(out, end, static_cast<double>(value), std::chars_format::general, 9).ptr;
#endif
}

}  // namespace recorder
