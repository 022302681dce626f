/*
 * Turns a script's events into posted messages and changed input state whenever the message loop
 * runs dry. QueueEmpty applies events of the current group until one posts a message, then returns
 * so that the loop handles it first. Once the group is used up it quits, opens the next group,
 * reports a stuck script, or returns with nothing posted so that a frame runs. The position in the
 * script is kept between calls, and next_ never passes groupEnd_.
 */
#include "replay/feeder.h"

#include <utility>

#include "platform/win32/window_manager.h"
#include "res/resource_ids.h"
#include "shell/shell.h"

namespace replay {
namespace {

// Each coordinate is cut to 16 bits first, so a negative x cannot spill into y's half: (5, -1)
// packs to 0xFFFF0005.
LPARAM CursorParam(POINT cursor) {
  uint32_t x = static_cast<uint16_t>(cursor.x), y = static_cast<uint16_t>(cursor.y);
  return static_cast<LPARAM>(x | y << 16);
}

}  // namespace

Feeder::Feeder(const Script& script, ScriptedWorld world, std::function<void(int32_t frame)> frameStarting,
               std::function<void()> frameEnded)
    : script_(script),
      world_(std::move(world)),
      frameStarting_(std::move(frameStarting)),
      frameEnded_(std::move(frameEnded)) {}

void Feeder::BeforePeek() {
  // QueueEmpty marks that a frame was let through; the next peek is the first moment its calls are
  // known to be over. Clearing the mark keeps later peeks from reporting it twice.
  if (frameRan_ && frameEnded_) frameEnded_();
  frameRan_ = false;
}

void Feeder::QueueEmpty() {
  for (;;) {
    if (next_ < groupEnd_) {
      if (Apply(script_.events[next_++])) return;
      continue;
    }
    // A quit is waiting (Esc, close, the last frame): the group it came
    // in is finished; nothing later enters.
    if (wm::QuitPending()) return;
    // With 2 frames in the script, frames 0 and 1 run and the next empty queue quits, so events
    // numbered 2 or later do not enter here.
    if (framesRun_ == script_.frames) {
      PostQuitMessage(0);
      return;
    }
    // An inactive application runs no frames, so waiting for a later event's frame would never
    // end; its group enters at once, which lets a later Activate take effect.
    if (next_ < script_.events.size() && (script_.events[next_].frame <= framesRun_ || !appActive)) {
      StartGroup();
      continue;
    }
    if (!appActive) {
      ScriptError error{lastLine_, "the application is left inactive with nothing left to do"};
      // Without a handler the throw leaves the loop here; with one, the quit message ends it
      // instead.
      if (!refused_) throw Refusal{error};
      refused_(error);
      PostQuitMessage(2);
      return;
    }
    // Nothing is waiting and the application is active: the loop runs a frame now.
    if (frameStarting_) frameStarting_(framesRun_);
    frameRan_ = true;
    ++framesRun_;
    return;
  }
}

void Feeder::OnRefusal(std::function<void(const ScriptError&)> refused) { refused_ = std::move(refused); }

void Feeder::StartGroup() {
  groupEnd_ = next_;
  while (groupEnd_ < script_.events.size() && script_.events[groupEnd_].frame == script_.events[next_].frame) {
    ++groupEnd_;
  }
}

// Makes one event take effect; true when it posted a message.
bool Feeder::Apply(const Event& event) {
  lastLine_ = event.line;
  POINT& cursor = *world_.cursorClient;
  uint8_t* keys = world_.keyboardState;
  switch (event.kind) {
    case EventKind::Move:
      cursor = POINT{event.x, event.y};
      return false;
    case EventKind::LeftDown:
      wm::Post(mainWindow, WM_LBUTTONDOWN, MK_LBUTTON, CursorParam(cursor));
      return true;
    case EventKind::LeftUp:
      wm::Post(mainWindow, WM_LBUTTONUP, 0, CursorParam(cursor));
      return true;
    case EventKind::RightDown:
      wm::Post(mainWindow, WM_RBUTTONDOWN, MK_RBUTTON, CursorParam(cursor));
      return true;
    case EventKind::RightUp:
      wm::Post(mainWindow, WM_RBUTTONUP, 0, CursorParam(cursor));
      return true;
    case EventKind::KeyDown: {
      // Read before the key is marked held, since the message reports the state before this press.
      bool wasDown = keys[event.key->keyCode] & 0x80;
      keys[event.key->keyCode] = 0x80;
      wm::Post(mainWindow, WM_KEYDOWN, event.key->virtualKey,
               wm::KeyMessageParam(event.key->virtualKey, wasDown, false));
      return true;
    }
    case EventKind::KeyUp:
      keys[event.key->keyCode] = 0;
      // A release only changes the polled keyboard state; no message is posted, so the next event
      // follows in the same call.
      return false;
    case EventKind::KeyRepeat:
      wm::Post(mainWindow, WM_KEYDOWN, event.key->virtualKey, wm::KeyMessageParam(event.key->virtualKey, true, false));
      return true;
    case EventKind::Deactivate:
      wm::SetApplicationActive(false, true);
      return false;
    case EventKind::Activate:
      // The loss turns resettable before the window procedure tests it.
      world_.activating();
      wm::SetApplicationActive(true, true);
      return false;
    case EventKind::DeviceLost:
      world_.deviceLost();
      return false;
    case EventKind::Close:
      // The window is gone: the rest of the group has nowhere to go.
      wm::Post(mainWindow, WM_CLOSE, 0, 0);
      next_ = groupEnd_;
      return true;
  }
  return false;
}

std::vector<int> DialogPressesFor(int mode) {
  switch (mode) {
    case kModeExit:
      return {kExitButtonId};
    case 0:
      return {kRadioFullScreenId, kStartButtonId};
    case 1:
      return {kRadioWindowId, kStartButtonId};
    default:
      return {kStartButtonId};
  }
}

}  // namespace replay
