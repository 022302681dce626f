// The keys a replay script can name: each with its virtual-key code (the key
// messages) and its DirectInput code (the keyboard state the frame polls).
// The script reader and the game recorder share this one table, so that a
// recording names every key the way a script is read; and the dialog's
// answer that ends the program, which both write as `mode exit`.
#pragma once

#include <span>
#include <string_view>

#include "platform/win32.h"

namespace script_keys {

// The screen-mode dialog left with EXIT (the other answers are the modes 0, 1, 2).
constexpr int kModeExit = -1;

struct Key {
  const char* name;
  WPARAM virtualKey;
  int keyCode;
};

// Every key, in the order the script format lists them.
std::span<const Key> All();
// The key of that name; null for a name scripts do not know.
const Key* Named(std::string_view name);
// The key of that virtual-key code; null for a key scripts cannot name.
const Key* OfVirtualKey(WPARAM virtualKey);

}  // namespace script_keys
