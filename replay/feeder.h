// Feeds a replay script into the message queue, frame by frame, as
// docs/replay-format.md lays down: the same for zorbena-replay on the
// headless backend and for zorbena --play in a real window. The world the
// script sets (cursor, keyboard state, device loss) belongs to the backend.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/win32.h"
#include "replay/script.h"

namespace replay {

// What a script's events set besides the messages they post.
struct ScriptedWorld {
  POINT* cursorClient;     // in pixels of the main window's client area
  uint8_t* keyboardState;  // 256 bytes by DirectInput code, 0x80 held
  std::function<void()> deviceLost;
  // An activation is about to be sent: a lost device turns resettable.
  std::function<void()> activating;
};

// Thrown from inside the message loop when the script cannot go on.
struct Refusal {
  ScriptError error;
};

class Feeder {
 public:
  // `frameStarting` is called as each frame starts (before its input
  // update), `frameEnded` after each frame's calls (at the next
  // PeekMessageA); either may be empty.
  Feeder(const Script& script, ScriptedWorld world, std::function<void(int32_t frame)> frameStarting,
         std::function<void()> frameEnded);

  // The hooks of the message loop: at the start of every PeekMessageA, and
  // when it finds the queue empty (each time, the next event of the current
  // group takes effect; a message event posts its message and lets the loop
  // handle it before the next one).
  void BeforePeek();
  void QueueEmpty();

  // Where a script cannot go on: by default a Refusal is thrown; with a
  // handler, the handler is told and the loop is asked to quit with code 2
  // (for a program built without exceptions).
  void OnRefusal(std::function<void(const ScriptError&)> refused);

 private:
  void StartGroup();
  bool Apply(const Event& event);

  const Script& script_;
  ScriptedWorld world_;
  std::function<void(int32_t)> frameStarting_;
  std::function<void()> frameEnded_;
  std::function<void(const ScriptError&)> refused_;
  size_t next_ = 0;
  size_t groupEnd_ = 0;
  int32_t framesRun_ = 0;
  bool frameRan_ = false;
  int lastLine_ = 0;
};

// The screen-mode dialog's clicks for a script's choice: that mode's radio
// button and START (mode 2 leaves the radio buttons alone); kModeExit is EXIT.
std::vector<int> DialogPressesFor(int mode);

}  // namespace replay
