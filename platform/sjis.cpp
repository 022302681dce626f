/*
 * Converts text between CP932 and Unicode by running every direction through one iconv loop, which
 * differs per caller only in the encodings and the replacement bytes. Each call opens and closes
 * its own converter, so calls share no state.
 */
#include "platform/sjis.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace {

// Converts with iconv, replacing each unconvertible input byte with
// `replacement` (already in the target encoding) and going on after it.
std::string Convert(const char* to, const char* from, std::string_view input, std::string_view replacement) {
  iconv_t converter = iconv_open(to, from);
  // An encoding pair iconv lacks gives an empty string, the same result as empty input.
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::string();
  std::string result;
  std::vector<char> buffer(input.size() * 4 + 16);
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  while (inLeft > 0) {
    char* out = buffer.data();
    size_t outLeft = buffer.size();
    size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
    result.append(buffer.data(), out - buffer.data());
    if (done == static_cast<size_t>(-1)) {
      // Only the buffer was full: its bytes are already appended and `in` has advanced, so the
      // next round carries on.
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (a truncated sequence at the end): skip one byte.
      result.append(replacement);
      ++in;
      --inLeft;
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(converter);
  return result;
}

}  // namespace

std::string ShiftJisToUtf8(std::string_view shiftJis) { return Convert("UTF-8", "CP932", shiftJis, "\xEF\xBF\xBD"); }

std::u32string ShiftJisToCodePoints(std::string_view shiftJis) {
  // The explicit length 4 keeps the zero bytes, at which a plain C string would end.
  std::string bytes = Convert("UTF-32LE", "CP932", shiftJis, std::string("\xFD\xFF\x00\x00", 4));
  std::u32string codePoints;
  codePoints.reserve(bytes.size() / 4);
  for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
    auto byte = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(bytes[i + k])); };
    // Least significant byte first, whatever the host's order: 42 30 00 00 gives 0x3042.
    codePoints.push_back(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
  }
  return codePoints;
}

std::string Utf8ToShiftJis(std::string_view utf8) { return Convert("CP932", "UTF-8", utf8, "?"); }
