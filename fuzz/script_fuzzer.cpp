// libFuzzer target: the replay script reader on arbitrary text, seeded with
// a recording of a real game and a script of every event, which the fuzzer
// cuts short and mutates. Every input must be read or refused with a line it
// has, without a memory error; what is read keeps the format's rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "replay/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  replay::Script script;
  replay::ScriptError error;
  int lines = 1;
  for (char c : text) lines += c == '\n';
  if (!replay::ParseScript(text, &script, &error)) {
    if (error.line < 0 || error.line > lines || error.message.empty()) std::abort();
    return 0;
  }
  if (script.frames < 0 || script.mode < replay::kModeExit || script.mode > 2) std::abort();
  int32_t previous = 0;
  for (const replay::Event& event : script.events) {
    if (event.frame < previous || event.line < 1 || event.line > lines) std::abort();
    bool keyEvent = event.kind == replay::EventKind::KeyDown || event.kind == replay::EventKind::KeyUp ||
                    event.kind == replay::EventKind::KeyRepeat;
    if (keyEvent != (event.key != nullptr)) std::abort();
    previous = event.frame;
  }
  return 0;
}
