#include "platform/shift_jis.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/text/recent_decodes.h"

namespace {

// Converts with iconv, replacing each unconvertible input byte with
// `replacement` (already in the target encoding) and going on after it.
std::string Convert(const char* to, const char* from, std::string_view input, std::string_view replacement) {
  iconv_t converter = iconv_open(to, from);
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

namespace {

constexpr const char* kCodePointEncoding = std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";

// One converter for the whole run, reset before each use.
class CodePointDecoder {
 public:
  CodePointDecoder() : converter_(iconv_open(kCodePointEncoding, "CP932")) {}
  ~CodePointDecoder() {
    if (Usable()) iconv_close(converter_);
  }
  CodePointDecoder(const CodePointDecoder&) = delete;
  CodePointDecoder& operator=(const CodePointDecoder&) = delete;

  bool Usable() const { return converter_ != reinterpret_cast<iconv_t>(-1); }

  // Shift-JIS never gives more code points than bytes, so the output fits
  // in as many code points as the input has bytes.
  void Decode(std::string_view input, std::u32string& output) {
    output.resize(input.size());
    iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char* out = reinterpret_cast<char*>(output.data());
    size_t outLeft = output.size() * sizeof(char32_t);
    while (inLeft > 0) {
      if (iconv(converter_, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1)) break;
      // An invalid or truncated sequence: one replacement for its first byte.
      char32_t replacement = U'\uFFFD';
      std::memcpy(out, &replacement, sizeof replacement);
      out += sizeof replacement;
      outLeft -= sizeof replacement;
      ++in;
      --inLeft;
      iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    }
    output.resize((reinterpret_cast<char32_t*>(out)) - output.data());
  }

 private:
  iconv_t converter_;
};

}  // namespace

void ShiftJisToCodePoints(std::string_view shiftJis, std::u32string& codePoints) {
  static CodePointDecoder decoder;
  static RecentDecodes recent;
  if (!decoder.Usable()) {
    codePoints.clear();
    return;
  }
  codePoints.assign(
      recent.Of(shiftJis, [](std::string_view input, std::u32string& output) { decoder.Decode(input, output); }));
}

std::u32string ShiftJisToCodePoints(std::string_view shiftJis) {
  std::u32string codePoints;
  ShiftJisToCodePoints(shiftJis, codePoints);
  return codePoints;
}

std::string Utf8ToShiftJis(std::string_view utf8) { return Convert("CP932", "UTF-8", utf8, "?"); }
