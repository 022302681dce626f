#include "platform/testing/trace_memo.h"

#include <cstddef>
#include <functional>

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

constexpr size_t kSpriteMemoEntries = 512;
constexpr size_t kTextMemoEntries = 64;

SpriteLine spriteLines[kSpriteMemoEntries];
TextLine textLines[kTextMemoEntries];

}  // namespace

SpriteLine& SpriteLineEntry(const SpriteKey& key) {
  return spriteLines[HashWords(key.words, 13, 0) % kSpriteMemoEntries];
}

TextLine& TextLineEntry(int32_t x, int32_t y, uint32_t colour, int32_t font, std::string_view shiftJis) {
  uint32_t numbers[4] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y), colour, static_cast<uint32_t>(font)};
  return textLines[HashWords(numbers, 4, std::hash<std::string_view>{}(shiftJis)) % kTextMemoEntries];
}

}  // namespace recorder
