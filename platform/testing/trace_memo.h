// Trace lines already made, by the arguments of the call that made them:
// about half of a frame's lines repeat a line of the frame before, and a line
// made again is copied rather than formatted again. Each memo is
// direct-mapped: a new line takes the entry of whatever line hashed to the
// same place.
#pragma once

#include <array>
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

// The sprite lines of one thread that makes them.
struct SpriteMemo {
  std::array<SpriteLine, 512> entries;
};

// A sprite line as long as its words can make it: the word, then after a
// space each: 7 floats of at most 15 characters, 5 ints of at most 11 and
// the colour's 8 digits; the newline.
using SpriteLineSpace = char[256];

// The sprite call's line with its newline, copied from `memo` or made in
// `space` (and kept in `memo`); valid until either is used again.
std::string_view SpriteLineText(SpriteMemo& memo, const SpriteKey& key, SpriteLineSpace& space);

struct TextLine {
  bool used = false;
  int32_t x = 0, y = 0;
  uint32_t colour = 0;
  int32_t font = 0;
  std::string shiftJis;
  std::string line;  // with its newline
};

// The entry a text call's line is kept in: its line when `used` and its
// arguments are these, else the place to keep it.
TextLine& TextLineEntry(int32_t x, int32_t y, uint32_t colour, int32_t font, std::string_view shiftJis);

}  // namespace recorder
