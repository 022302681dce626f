/*
 * Turns the text of a replay script into a Script, one line at a time, and stops at the first
 * fault. ParseScript cuts the text at newlines and gives each piece to one Reader, which splits it
 * into words and takes it as a header statement or an event by its first word. The Reader
 * remembers what later lines are checked against: the header statements seen, the frame of the
 * last event and the keys held down. Header statements must precede the first event, event frames
 * must not go back, and a frames statement must have been read by the end.
 */
#include "replay/script.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace replay {
namespace {

struct EventWord {
  const char* word;
  EventKind kind;
};

// clang-format off
constexpr EventWord kEventWords[] = {
    {"move", EventKind::Move},           {"ldown", EventKind::LeftDown},       {"lup", EventKind::LeftUp},
    {"rdown", EventKind::RightDown},     {"rup", EventKind::RightUp},          {"keydown", EventKind::KeyDown},
    {"keyup", EventKind::KeyUp},         {"keyrepeat", EventKind::KeyRepeat},  {"deactivate", EventKind::Deactivate},
    {"activate", EventKind::Activate},   {"devicelost", EventKind::DeviceLost}, {"close", EventKind::Close},
};
// clang-format on

std::vector<std::string_view> Words(std::string_view line) {
  // A '#' starts a comment even inside a word: "5 move#x" gives "5" and "move". The words returned
  // are views into the line, so they last only as long as the script's text.
  size_t comment = line.find('#');
  if (comment != std::string_view::npos) line = line.substr(0, comment);
  std::vector<std::string_view> words;
  size_t i = 0;
  // A carriage return counts as a blank, so lines ending in CR LF read like lines ending in LF.
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    // Blanks at the end of a line lead to a last pass with nothing between start and i; the test
    // drops that empty word.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// A word of the script in quotes for a message: bytes other than printable
// ASCII are written as \xNN, so that a message neither sends a terminal its
// control codes nor ends early at a NUL.
std::string Quoted(std::string_view word) {
  std::string quoted = "'";
  for (char c : word) {
    // Where char is signed, a byte such as 0xE3 would be negative and print as more than two
    // digits; unsigned, it fits the five characters of escape, NUL included.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      quoted += c;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      quoted += escape;
    }
  }
  return quoted + "'";
}

// A decimal integer within [low, high]; digits only, a leading '-' where
// negative values are allowed.
bool ReadNumber(std::string_view word, long long low, long long high, long long* value) {
  // Where low is 0 a '-' is not taken as a sign, so it fails the digit test below.
  bool negative = !word.empty() && word[0] == '-' && low < 0;
  std::string_view digits = negative ? word.substr(1) : word;
  // At most twelve digits keep the result far below the overflow of long long, so the range can be
  // tested after the loop. Leading zeros count as digits too.
  if (digits.empty() || digits.size() > 12) return false;
  long long result = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + (c - '0');
  }
  if (negative) result = -result;
  if (result < low || result > high) return false;
  *value = result;
  return true;
}

class Reader {
 public:
  Reader(Script* script, ScriptError* error) : script_(script), error_(error) {}

  bool Line(int number, std::string_view text) {
    line_ = number;
    std::vector<std::string_view> words = Words(text);
    if (words.empty()) return true;
    std::string_view first = words[0];
    if (first == "seed" || first == "mode" || first == "frames") return Header(words);
    // Only a digit makes an event line, so "-3 move" is refused as an unknown word, not as a bad
    // number.
    if (!first.empty() && first[0] >= '0' && first[0] <= '9') return EventLine(words);
    return Fail("unknown word " + Quoted(first));
  }

  bool Finish(int lastLine) {
    line_ = lastLine;
    if (!seenFrames_) return Fail("no frames statement");
    return true;
  }

 private:
  bool Fail(const std::string& message) {
    *error_ = ScriptError{line_, message};
    return false;
  }

  bool Header(const std::vector<std::string_view>& words) {
    std::string name(words[0]);
    if (!script_->events.empty()) return Fail(name + " after the first event");
    // Line lets only three names through to here, so a name that is neither seed nor mode is
    // frames.
    bool* seen = name == "seed" ? &seenSeed_ : name == "mode" ? &seenMode_ : &seenFrames_;
    if (*seen) return Fail("second " + name + " statement");
    if (words.size() != 2) return Fail(name + " takes one value");
    long long value = 0;
    if (name == "seed") {
      if (!ReadNumber(words[1], 0, 0xFFFFFFFFll, &value)) return Fail("bad number " + Quoted(words[1]));
      script_->seed = static_cast<uint32_t>(value);
    } else if (name == "mode") {
      if (words[1] == "exit") {
        script_->mode = kModeExit;
      } else if (ReadNumber(words[1], 0, 2, &value)) {
        script_->mode = static_cast<int>(value);
      } else {
        return Fail("bad mode " + Quoted(words[1]) + " (0, 1, 2 or exit)");
      }
    } else {
      if (!ReadNumber(words[1], 0, std::numeric_limits<int32_t>::max(), &value)) {
        return Fail("bad number " + Quoted(words[1]));
      }
      script_->frames = static_cast<int32_t>(value);
    }
    *seen = true;
    return true;
  }

  bool EventLine(const std::vector<std::string_view>& words) {
    long long frame = 0;
    if (!ReadNumber(words[0], 0, std::numeric_limits<int32_t>::max(), &frame)) {
      return Fail("bad number " + Quoted(words[0]));
    }
    // Equal frames pass, so several events may share a frame and keep their order in the script.
    if (frame < lastFrame_) {
      return Fail("event for frame " + std::to_string(frame) + " after frame " + std::to_string(lastFrame_));
    }
    if (words.size() < 2) return Fail("event without a word");
    const EventWord* word = nullptr;
    for (const EventWord& candidate : kEventWords) {
      if (words[1] == candidate.word) word = &candidate;
    }
    if (!word) return Fail("unknown word " + Quoted(words[1]));
    Event event{static_cast<int32_t>(frame), word->kind, nullptr, 0, 0, line_};
    // Counts the words the event may have, the frame and its own name included; the test after the
    // switch refuses the first word beyond it.
    size_t wanted = 2;
    switch (word->kind) {
      case EventKind::Move: {
        wanted = 4;
        if (words.size() < 4) return Fail("move takes X and Y");
        long long x = 0, y = 0;
        constexpr long long low = std::numeric_limits<int32_t>::min(), high = std::numeric_limits<int32_t>::max();
        if (!ReadNumber(words[2], low, high, &x)) return Fail("bad number " + Quoted(words[2]));
        if (!ReadNumber(words[3], low, high, &y)) return Fail("bad number " + Quoted(words[3]));
        event.x = static_cast<int32_t>(x);
        event.y = static_cast<int32_t>(y);
        break;
      }
      case EventKind::KeyDown:
      case EventKind::KeyUp:
      case EventKind::KeyRepeat: {
        wanted = 3;
        if (words.size() < 3) return Fail(std::string(word->word) + " takes a key");
        event.key = FindScriptKey(words[2]);
        if (!event.key) return Fail("unknown key " + Quoted(words[2]));
        // The key's place in the table is its index in held_, so FindScriptKey must return a
        // pointer into the table that All() gives.
        char& held = held_[event.key - script_keys::All().data()];
        // Only a repeat is checked against the held state: a second keydown of a held key and a
        // keyup of a free one are accepted.
        if (word->kind == EventKind::KeyRepeat && !held) {
          return Fail("keyrepeat of " + std::string(words[2]) + ", which is not held");
        }
        if (word->kind == EventKind::KeyDown) held = true;
        if (word->kind == EventKind::KeyUp) held = false;
        break;
      }
      default:
        break;
    }
    if (words.size() > wanted) return Fail("unexpected " + Quoted(words[wanted]));
    lastFrame_ = static_cast<int32_t>(frame);
    script_->events.push_back(event);
    return true;
  }

  Script* script_;
  ScriptError* error_;
  int line_ = 0;
  int32_t lastFrame_ = 0;
  bool seenSeed_ = false, seenMode_ = false, seenFrames_ = false;
  // One flag for each key of the table. The element is char, not bool, because EventLine takes a
  // plain reference to it, which std::vector<bool> cannot give.
  std::vector<char> held_ = std::vector<char>(script_keys::All().size());
};

}  // namespace

const ScriptKey* FindScriptKey(std::string_view name) { return script_keys::Named(name); }

// The script is reset first, so nothing of an earlier one stays. After a fault it holds what was
// read before that line.
bool ParseScript(std::string_view text, Script* script, ScriptError* error) {
  *script = Script{};
  Reader reader(script, error);
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (!reader.Line(++number, text.substr(start, end - start))) return false;
    // Steps over the newline. A newline at the very end starts no further line: "a\nb\n" counts
    // two.
    start = end + 1;
  }
  return reader.Finish(number);
}

}  // namespace replay
