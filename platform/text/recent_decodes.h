// Strings decoded lately, by their hash: the game draws the same few texts
// every frame, and one found here is not decoded again. A new string takes
// the entry of whatever hashed to the same place. Shared by the desktop's
// decoder and the page's.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class RecentDecodes {
 public:
  // The code points of `shiftJis`, from `decode(shiftJis, codePoints)` when
  // it is not among the recent strings.
  template <class Decode>
  const std::u32string& Of(std::string_view shiftJis, Decode&& decode) {
    Entry& entry = entries_[std::hash<std::string_view>{}(shiftJis) % kEntries];
    if (!entry.used || entry.shiftJis != shiftJis) {
      decode(shiftJis, entry.codePoints);
      entry.shiftJis.assign(shiftJis);
      entry.used = true;
    }
    return entry.codePoints;
  }

 private:
  struct Entry {
    bool used = false;
    std::string shiftJis;
    std::u32string codePoints;
  };
  static constexpr size_t kEntries = 32;
  Entry entries_[kEntries];
};
