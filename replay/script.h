// Replay scripts: the header (seed, mode, frames) and the events, frame by
// frame, read from their text form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/script_keys.h"
#include "platform/win32.h"

namespace replay {

enum class EventKind {
  Move,
  LeftDown,
  LeftUp,
  RightDown,
  RightUp,
  KeyDown,
  KeyUp,
  KeyRepeat,
  Deactivate,
  Activate,
  DeviceLost,
  Close,
};

// A key a script may name, with its virtual-key code and its code in the
// keyboard state.
using ScriptKey = script_keys::Key;

// The key of that name; null for a name scripts do not know.
const ScriptKey* FindScriptKey(std::string_view name);

struct Event {
  int32_t frame;
  EventKind kind;
  const ScriptKey* key;  // key events only
  int32_t x;             // move only
  int32_t y;
  int line;
};

using script_keys::kModeExit;

struct Script {
  uint32_t seed = 1;
  int mode = 2;  // 0, 1, 2 or kModeExit
  int32_t frames = 0;
  std::vector<Event> events;
};

struct ScriptError {
  int line;
  std::string message;
};

// Reads a script; false with the first fault found.
bool ParseScript(std::string_view text, Script* script, ScriptError* error);

}  // namespace replay
