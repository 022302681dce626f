#include "replay/driver.h"

#include <vector>

#include "app/app.h"
#include "platform/headless/headless.h"
#include "platform/headless/picture_writer.h"
#include "platform/recorder.h"
#include "platform/win32/window_manager.h"
#include "replay/fresh_start.h"
#include "res/resources.h"

namespace replay {
namespace {

// Thrown from inside the message loop when the script cannot go on.
struct Refusal {
  ScriptError error;
};

// Thrown between frames when what the run writes cannot be written.
struct WriteFailure {
  std::string message;
};

void StopIfOutputFailed() {
  if (recorder::OutputFailed()) throw WriteFailure{"cannot write the trace"};
  if (!headless::pictureWriteError.empty()) throw WriteFailure{headless::pictureWriteError};
}

constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;

// Feeds the script into the message queue: each time the loop finds the
// queue empty, the next event of the current group takes effect; a message
// event posts its message and lets the loop handle it before the next one.
class Feeder {
 public:
  Feeder(const Script& script, const RunOptions& options) : script_(script), options_(options) {}

  void BeforePeek() {
    if (frameRan_ && options_.frameEnded) options_.frameEnded();
    frameRan_ = false;
  }

  void QueueEmpty() {
    for (;;) {
      if (next_ < groupEnd_) {
        if (Apply(script_.events[next_++])) return;
        continue;
      }
      // A quit is waiting (Esc, close, the last frame): the group it came
      // in is finished; nothing later enters.
      if (wm::QuitPending()) return;
      if (framesRun_ == script_.frames) {
        PostQuitMessage(0);
        return;
      }
      if (next_ < script_.events.size() && (script_.events[next_].frame <= framesRun_ || !appActive)) {
        StartGroup();
        continue;
      }
      if (!appActive) {
        throw Refusal{ScriptError{lastLine_, "the application is left inactive with nothing left to do"}};
      }
      // Nothing is waiting and the application is active: the loop runs a frame now.
      StopIfOutputFailed();
      headless::currentFrame = framesRun_;
      recorder::Frame(framesRun_);
      frameRan_ = true;
      if (options_.frameStarting) options_.frameStarting(framesRun_);
      ++framesRun_;
      return;
    }
  }

 private:
  void StartGroup() {
    groupEnd_ = next_;
    while (groupEnd_ < script_.events.size() && script_.events[groupEnd_].frame == script_.events[next_].frame) {
      ++groupEnd_;
    }
  }

  static LPARAM CursorParam() {
    uint32_t x = static_cast<uint16_t>(headless::cursorClient.x), y = static_cast<uint16_t>(headless::cursorClient.y);
    return static_cast<LPARAM>(x | y << 16);
  }

  // Makes one event take effect; true when it posted a message.
  bool Apply(const Event& event) {
    lastLine_ = event.line;
    switch (event.kind) {
      case EventKind::Move:
        headless::cursorClient = POINT{event.x, event.y};
        return false;
      case EventKind::LeftDown:
        wm::Post(mainWindow, WM_LBUTTONDOWN, MK_LBUTTON, CursorParam());
        return true;
      case EventKind::LeftUp:
        wm::Post(mainWindow, WM_LBUTTONUP, 0, CursorParam());
        return true;
      case EventKind::RightDown:
        wm::Post(mainWindow, WM_RBUTTONDOWN, MK_RBUTTON, CursorParam());
        return true;
      case EventKind::RightUp:
        wm::Post(mainWindow, WM_RBUTTONUP, 0, CursorParam());
        return true;
      case EventKind::KeyDown: {
        bool wasDown = headless::keyboardState[event.key->keyCode] & 0x80;
        headless::keyboardState[event.key->keyCode] = 0x80;
        wm::Post(mainWindow, WM_KEYDOWN, event.key->virtualKey, wm::KeyMessageParam(event.key->virtualKey, wasDown, false));
        return true;
      }
      case EventKind::KeyUp:
        headless::keyboardState[event.key->keyCode] = 0;
        return false;
      case EventKind::KeyRepeat:
        wm::Post(mainWindow, WM_KEYDOWN, event.key->virtualKey, wm::KeyMessageParam(event.key->virtualKey, true, false));
        return true;
      case EventKind::Deactivate:
        wm::SetApplicationActive(false, true);
        return false;
      case EventKind::Activate:
        // The loss turns resettable before the window procedure tests it.
        if (headless::deviceLoss == headless::DeviceLoss::Lost) headless::deviceLoss = headless::DeviceLoss::NotReset;
        wm::SetApplicationActive(true, true);
        return false;
      case EventKind::DeviceLost:
        headless::deviceLoss = headless::DeviceLoss::Lost;
        return false;
      case EventKind::Close:
        // The window is gone: the rest of the group has nowhere to go.
        wm::Post(mainWindow, WM_CLOSE, 0, 0);
        next_ = groupEnd_;
        return true;
    }
    return false;
  }

  const Script& script_;
  const RunOptions& options_;
  size_t next_ = 0;
  size_t groupEnd_ = 0;
  int32_t framesRun_ = 0;
  bool frameRan_ = false;
  int lastLine_ = 0;
};

// The screen-mode dialog's clicks for a script's choice: that mode's radio
// button and START (mode 2 leaves the radio buttons alone); -1 is EXIT.
std::vector<int> DialogPressesFor(int mode) {
  switch (mode) {
    case -1:
      return {kExitButtonId};
    case 0:
      return {kRadioFullScreenId, kStartButtonId};
    case 1:
      return {kRadioWindowId, kStartButtonId};
    default:
      return {kStartButtonId};
  }
}

void StartAfresh(const Script& script, const RunOptions& options) {
  SetModuleResources(&GameResources());
  RestoreProgramStart();
  headless::calendarTime = script.seed;
  headless::dialogPresses = DialogPressesFor(script.mode);
  headless::pngDirectory = options.pngDirectory;
}

}  // namespace

RunResult RunScript(const Script& script, const RunOptions& options) {
  StartAfresh(script, options);
  Feeder feeder(script, options);
  headless::beforePeek = [&feeder] { feeder.BeforePeek(); };
  headless::queueEmpty = [&feeder] { feeder.QueueEmpty(); };
  RunResult result{false, ScriptError{0, ""}, 0, ""};
  try {
    result.exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_SHOW);
    // The last pictures are still being encoded: they must be written (or
    // have failed) before the run counts as clean.
    headless::FinishPictures();
    StopIfOutputFailed();
    recorder::Exit(result.exitCode);
  } catch (const Refusal& refusal) {
    result.refused = true;
    result.error = refusal.error;
  } catch (const WriteFailure& failure) {
    result.writeError = failure.message;
  }
  headless::FinishPictures();
  headless::beforePeek = nullptr;
  headless::queueEmpty = nullptr;
  return result;
}

}  // namespace replay
