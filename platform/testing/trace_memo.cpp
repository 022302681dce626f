#include "platform/testing/trace_memo.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <functional>

#include "platform/testing/float_text.h"

namespace recorder {
namespace {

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

constexpr size_t kTextMemoEntries = 64;

TextLine textLines[kTextMemoEntries];

// A trace line built in place, without temporary strings.
class LineBuffer {
 public:
  LineBuffer(SpriteLineSpace& space, std::string_view word) : next_(space), end_(space + sizeof space) { Append(word); }
  void Append(std::string_view text) {
    text.copy(next_, text.size());
    next_ += text.size();
  }
  void Float(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    *next_++ = ' ';
    next_ = WriteFloat(next_, end_, value);
  }
  void Int(uint32_t bits) {
    *next_++ = ' ';
    next_ = std::to_chars(next_, end_, static_cast<int32_t>(bits)).ptr;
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
  char* End() const { return next_; }

 private:
  char* next_;
  char* end_;
};

}  // namespace

std::string_view SpriteLineText(SpriteMemo& memo, const SpriteKey& key, SpriteLineSpace& space) {
  SpriteLine& kept = memo.entries[HashWords(key.words, 13, 0) % memo.entries.size()];
  if (kept.used && kept.key == key) return std::string_view(kept.text, kept.length);
  // x, y, scales, centre and angle; the texture's slot, the colour, the source rectangle.
  LineBuffer line(space, "sprite");
  for (int k = 0; k < 7; ++k) line.Float(key.words[k]);
  line.Int(key.words[7]);
  line.Hex(key.words[8]);
  for (int k = 9; k < 13; ++k) line.Int(key.words[k]);
  line.Newline();
  std::string_view made(space, static_cast<size_t>(line.End() - space));
  if (made.size() <= sizeof kept.text) {
    kept.used = true;
    kept.key = key;
    kept.length = static_cast<uint8_t>(made.size());
    made.copy(kept.text, made.size());
  }
  return made;
}

TextLine& TextLineEntry(int32_t x, int32_t y, uint32_t colour, int32_t font, std::string_view shiftJis) {
  uint32_t numbers[4] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y), colour, static_cast<uint32_t>(font)};
  return textLines[HashWords(numbers, 4, std::hash<std::string_view>{}(shiftJis)) % kTextMemoEntries];
}

}  // namespace recorder
