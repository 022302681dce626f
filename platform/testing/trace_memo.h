// Trace lines already made, by the arguments of the call that made them:
// about half of a frame's lines repeat a line of the frame before, and a line
// made again is copied rather than formatted again. Each memo is
// direct-mapped: a new line takes the entry of whatever line hashed to the
// same place.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace recorder {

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

// The entry a sprite call's line is kept in: its line when `used` and its
// key is `key`, else the place to keep it.
SpriteLine& SpriteLineEntry(const SpriteKey& key);
// The same for a text call.
TextLine& TextLineEntry(int32_t x, int32_t y, uint32_t colour, int32_t font, std::string_view shiftJis);

}  // namespace recorder
