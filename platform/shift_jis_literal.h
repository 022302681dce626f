// Shift-JIS string literals written in UTF-8: "画面モード"_sjis is a
// null-terminated const char* to the text's CP932 (Shift-JIS) bytes, encoded
// while compiling from the table the build generates with iconv
// (tools/make_cp932_table.cpp). Any C++20 compiler gives the same bytes; a
// character without a CP932 form does not compile.
#pragma once

#include <array>
#include <cstddef>

#include "cp932_table.h"

namespace shift_jis_literal {

// The literal's UTF-8 text, as a template argument.
template <std::size_t N>
struct Utf8Text {
  char chars[N];
  constexpr Utf8Text(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) chars[i] = text[i];
  }
};

// Called in a constant expression, these stop the compilation with their name.
void InvalidUtf8InShiftJisLiteral();
void CharacterWithoutShiftJisForm();

constexpr unsigned short Cp932CodeOf(char32_t codePoint) {
  int low = 0;
  int high = kCp932CodeCount;
  while (low < high) {
    int middle = (low + high) / 2;
    if (kCp932Codes[middle].codePoint < codePoint) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == kCp932CodeCount || kCp932Codes[low].codePoint != codePoint) CharacterWithoutShiftJisForm();
  return kCp932Codes[low].code;
}

// Encodes the UTF-8 text (without its terminator) into `out` when given one;
// returns the number of bytes, so that a first pass sizes the array.
template <std::size_t N>
constexpr std::size_t Encode(const Utf8Text<N>& text, char* out) {
  std::size_t length = 0;
  for (std::size_t i = 0; i + 1 < N;) {
    auto byte = static_cast<unsigned char>(text.chars[i]);
    if (byte < 0x80) {
      if (out) out[length] = static_cast<char>(byte);
      ++length;
      ++i;
      continue;
    }
    // CP932 stays within the Basic Multilingual Plane: two or three bytes.
    if (byte >= 0xF0) CharacterWithoutShiftJisForm();
    std::size_t extra = byte >= 0xE0 ? 2 : 1;
    if (byte < 0xC0 || i + extra >= N - 1) InvalidUtf8InShiftJisLiteral();
    char32_t codePoint = byte & (extra == 2 ? 0x0F : 0x1F);
    for (std::size_t k = 1; k <= extra; ++k) {
      auto next = static_cast<unsigned char>(text.chars[i + k]);
      if ((next & 0xC0) != 0x80) InvalidUtf8InShiftJisLiteral();
      codePoint = codePoint << 6 | (next & 0x3F);
    }
    if (codePoint < (extra == 2 ? 0x800u : 0x80u)) InvalidUtf8InShiftJisLiteral();
    unsigned short code = Cp932CodeOf(codePoint);
    if (code > 0xFF) {
      if (out) out[length] = static_cast<char>(code >> 8);
      ++length;
    }
    if (out) out[length] = static_cast<char>(code & 0xFF);
    ++length;
    i += extra + 1;
  }
  return length;
}

template <Utf8Text text>
struct Encoded {
  static constexpr std::array<char, Encode(text, nullptr) + 1> bytes = [] {
    std::array<char, Encode(text, nullptr) + 1> encoded{};
    Encode(text, encoded.data());
    return encoded;
  }();
};

}  // namespace shift_jis_literal

template <shift_jis_literal::Utf8Text text>
constexpr const char* operator""_sjis() {
  return shift_jis_literal::Encoded<text>::bytes.data();
}
