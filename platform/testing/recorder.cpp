#include "platform/recorder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "platform/shift_jis.h"
#include "platform/testing/script_recorder.h"

namespace recorder {
namespace {

std::FILE* output = nullptr;
std::string* capture = nullptr;

// Lines for `output` are gathered and handed over some kilobytes at a time
// (and whenever the output changes or is asked whether it failed), not one
// library call a line.
constexpr size_t kPendingLimit = 16384;
std::string pending;

void WritePending() {
  if (output && !pending.empty()) std::fwrite(pending.data(), 1, pending.size(), output);
  pending.clear();
}

// A line that ends in its newline.
void EmitTerminated(std::string_view line) {
  if (output) {
    pending.append(line);
    if (pending.size() >= kPendingLimit) WritePending();
  }
  if (capture) capture->append(line);
}

void Emit(std::string_view line) {
  if (output) {
    pending.append(line);
    pending.push_back('\n');
    if (pending.size() >= kPendingLimit) WritePending();
  }
  if (capture) {
    capture->append(line);
    capture->push_back('\n');
  }
}

// Quoted text: a line break as \n, backslashes and quotes escaped.
std::string Quote(const char* shiftJisText) {
  std::string decoded = ShiftJisToUtf8(shiftJisText ? shiftJisText : "");
  std::string quoted = "\"";
  for (char c : decoded) {
    if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\\' || c == '"') {
      quoted += '\\';
      quoted += c;
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

std::string Colour(uint32_t colour) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%08" PRIx32, colour);
  return buffer;
}

}  // namespace

void SetOutput(std::FILE* out) {
  WritePending();
  output = out;
}
bool OutputFailed() {
  WritePending();
  return output && std::ferror(output);
}
void SetCapture(std::string* lines) { capture = lines; }
bool Enabled() { return output || capture; }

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

// "%.9g" of a float. A whole number below 10^9 in size prints as its digits
// alone (no exponent, no point), so it is written as an integer; most other
// values by WriteFloatDigits; the rest through to_chars, which with a
// precision formats as printf does.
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

// A trace line built in place: the sprite line comes on every draw, so it is
// formatted without temporary strings.
class LineBuffer {
 public:
  explicit LineBuffer(std::string_view word) { Append(word); }
  void Append(std::string_view text) {
    text.copy(next_, text.size());
    next_ += text.size();
  }
  void Float(float value) {
    *next_++ = ' ';
    next_ = WriteFloat(next_, end_, value);
  }
  void Int(int32_t value) {
    *next_++ = ' ';
    next_ = std::to_chars(next_, end_, value).ptr;
  }
  // " %08x"
  void Hex(uint32_t value) {
    *next_++ = ' ';
    char digits[8];
    char* last = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
    size_t count = static_cast<size_t>(last - digits);
    next_ = std::fill_n(next_, sizeof digits - count, '0');
    next_ = std::copy(digits, last, next_);
  }
  void Newline() { *next_++ = '\n'; }
  std::string_view View() const { return std::string_view(buffer_, static_cast<size_t>(next_ - buffer_)); }

 private:
  // The word, then after a space each: 7 floats of at most 15 characters, 5
  // ints of at most 11 and the colour's 8 digits; the newline.
  char buffer_[256];
  char* next_ = buffer_;
  char* end_ = buffer_ + sizeof buffer_;
};

// 64 bits of hash from a run of 32-bit words: each word times a multiplier
// of its own, summed (the products do not wait for each other), then mixed.
uint64_t HashWords(const uint32_t* words, size_t count, uint64_t hash) {
  uint64_t multiplier = 0x9E3779B97F4A7C15ull;
  for (size_t k = 0; k < count; ++k, multiplier += 0x632BE59BD9B4E019ull)
    hash += (words[k] | uint64_t{1} << 32) * multiplier;
  hash ^= hash >> 29;
  hash *= 0xBF58476D1CE4E5B9ull;
  return hash ^ (hash >> 32);
}

// Lines already made, by the arguments of the call that made them: about
// half of a frame's lines repeat a line of the frame before, and a line made
// again is copied rather than formatted again. Each memo is direct-mapped:
// a new line takes the entry of whatever line hashed to the same place.
constexpr size_t kSpriteMemoEntries = 512;
constexpr size_t kTextMemoEntries = 64;

// A sprite call's thirteen arguments, floats by their bits.
struct SpriteKey {
  uint32_t words[13];
  bool operator==(const SpriteKey& other) const { return std::memcmp(words, other.words, sizeof words) == 0; }
};

// 128 bytes, so that the memo stays small in the cache; the rare longer
// lines (very long numbers) are not kept.
struct SpriteLine {
  bool used = false;
  uint8_t length = 0;
  SpriteKey key;
  char text[70];
};
static_assert(sizeof(SpriteLine) == 128);

struct TextLine {
  bool used = false;
  int32_t x = 0, y = 0;
  uint32_t colour = 0;
  int32_t font = 0;
  std::string shiftJis;
  std::string line;  // with its newline
};

SpriteLine spriteLines[kSpriteMemoEntries];
TextLine textLines[kTextMemoEntries];

uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

std::string FormatFloat(float value) {
  char buffer[32];
  return std::string(buffer, WriteFloat(buffer, buffer + sizeof buffer, value));
}

void Frame(int32_t frame) {
  if (Enabled()) Emit("frame " + std::to_string(frame));
}

void Sprite(float x, float y, float scaleX, float scaleY, float centreX, float centreY, float angle,
            int32_t textureSlot, uint32_t colour, int32_t srcLeft, int32_t srcTop, int32_t srcWidth,
            int32_t srcHeight) {
  if (!Enabled()) return;
  SpriteKey key{{Bits(x), Bits(y), Bits(scaleX), Bits(scaleY), Bits(centreX), Bits(centreY), Bits(angle),
                 static_cast<uint32_t>(textureSlot), colour, static_cast<uint32_t>(srcLeft),
                 static_cast<uint32_t>(srcTop), static_cast<uint32_t>(srcWidth), static_cast<uint32_t>(srcHeight)}};
  SpriteLine& kept = spriteLines[HashWords(key.words, 13, 0) % kSpriteMemoEntries];
  if (kept.used && kept.key == key) {
    EmitTerminated(std::string_view(kept.text, kept.length));
    return;
  }
  LineBuffer line("sprite");
  for (float value : {x, y, scaleX, scaleY, centreX, centreY, angle}) line.Float(value);
  line.Int(textureSlot);
  line.Hex(colour);
  for (int32_t value : {srcLeft, srcTop, srcWidth, srcHeight}) line.Int(value);
  line.Newline();
  std::string_view made = line.View();
  EmitTerminated(made);
  if (made.size() <= sizeof kept.text) {
    kept.used = true;
    kept.key = key;
    kept.length = static_cast<uint8_t>(made.size());
    made.copy(kept.text, made.size());
  }
}

void Text(int32_t x, int32_t y, uint32_t colour, int32_t font, const char* shiftJisText) {
  if (!Enabled()) return;
  std::string_view text = shiftJisText ? shiftJisText : "";
  uint32_t numbers[4] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y), colour, static_cast<uint32_t>(font)};
  TextLine& kept = textLines[HashWords(numbers, 4, std::hash<std::string_view>{}(text)) % kTextMemoEntries];
  if (!(kept.used && kept.x == x && kept.y == y && kept.colour == colour && kept.font == font &&
        kept.shiftJis == text)) {
    kept.used = true;
    kept.x = x;
    kept.y = y;
    kept.colour = colour;
    kept.font = font;
    kept.shiftJis.assign(text);
    kept.line = "text " + std::to_string(x) + " " + std::to_string(y) + " " + Colour(colour) + " " +
                std::to_string(font) + " " + Quote(shiftJisText) + "\n";
  }
  EmitTerminated(kept.line);
}

void Sound(int32_t slot) {
  if (Enabled()) Emit("sound " + std::to_string(slot));
}

void Reset() {
  if (Enabled()) Emit("reset");
}

// The first placement is also the dialog's choice for a game recording.
void DisplayMode(int32_t mode) {
  script_recorder::DisplayModePlaced(mode);
  if (Enabled()) Emit("displaymode " + std::to_string(mode));
}

void Message(const char* shiftJisText) {
  if (Enabled()) Emit("message " + Quote(shiftJisText));
}

void Exit(int code) {
  if (Enabled()) Emit("exit " + std::to_string(code));
}

void Line(const std::string& line) {
  if (Enabled()) Emit(line);
}

}  // namespace recorder
