#include "platform/testing/script_recorder.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/testing/recording_file.h"
#include "platform/testing/script_keys.h"

namespace script_recorder {
namespace {

using Clock = std::chrono::steady_clock;
using script_keys::kModeExit;

struct State {
  recording_file::File file;
  std::string failure;  // the first write that failed, as "cannot write PATH: REASON"
  std::string pending;  // whole event lines not yet written
  size_t written = 0;   // bytes in the file, the header's included
  size_t largestFile = 0;
  Clock::duration flushInterval{};
  bool full = false;  // the file reached largestFile: the recording ended
  Clock::time_point lastFlush;
  uint32_t seed = 1;
  int mode = kModeExit;
  bool modePlaced = false;  // the game has started: the recording is worth keeping
  int32_t frames = 0;
  bool closed = false;
  // The world as the script has made it so far: the replay starts from the
  // same defaults.
  POINT cursor{0, 0};
  bool held[256] = {};
  bool active = true;
};

State* recording = nullptr;

// The three header lines, each value padded to the widest it can be, so
// that the header can be written again over itself.
std::string Header() {
  char mode[8];
  if (recording->mode == kModeExit) {
    std::snprintf(mode, sizeof mode, "exit");
  } else {
    std::snprintf(mode, sizeof mode, "%d", recording->mode);
  }
  char header[64];
  std::snprintf(header, sizeof header, "seed %-10u\nmode %-4s\nframes %-10d\n", static_cast<unsigned>(recording->seed),
                mode, static_cast<int>(recording->frames));
  return header;
}

void Fail(const std::string& reason) {
  if (recording->failure.empty()) recording->failure = "cannot write " + recording->file.shownPath + ": " + reason;
}

// Appends at the end (offset -1) or writes over bytes already written. An
// append that fails part of the way is cut off again, so that the file
// always ends on a whole line.
bool WriteAt(const std::string& bytes, off_t offset) {
  const off_t at = offset < 0 ? static_cast<off_t>(recording->written) : offset;
  for (size_t done = 0; done < bytes.size();) {
    ssize_t written =
        pwrite(recording->file.descriptor, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      Fail(written < 0 ? std::strerror(errno) : "nothing written");
      if (offset < 0 && done > 0 && ftruncate(recording->file.descriptor, at) != 0) {
        recording->failure += std::string(" (and cannot cut it back: ") + std::strerror(errno) + ")";
      }
      return false;
    }
    done += static_cast<size_t>(written);
  }
  if (offset < 0) recording->written += bytes.size();
  return true;
}

// The events first, then the header that counts the frames they cover: a
// file cut between the two still reads as a script of the older count, and
// after a failed write the file keeps the events and the header of the
// flush before. Once the game has started, the recording takes the path.
void Flush() {
  recording->lastFlush = Clock::now();
  if (!recording->failure.empty()) return;
  if (!recording->pending.empty() && !WriteAt(recording->pending, -1)) return;
  recording->pending.clear();
  if (!WriteAt(Header(), 0)) return;
  std::string problem;
  bool kept = !recording->modePlaced || recording_file::Keep(&recording->file, &problem);
  if (!kept || !recording_file::StillThere(recording->file, &problem)) recording->failure = problem;
}

void FlushWhenDue() {
  if (Clock::now() - recording->lastFlush >= recording->flushInterval) Flush();
}

bool Listening() { return recording && !recording->closed && !recording->full; }

// An event that would take the file past its largest size ends the
// recording before the frame it comes before: the frames counted so far
// have all their events.
void Event(const std::string& what) {
  std::string line = std::to_string(recording->frames) + ' ' + what + '\n';
  if (recording->written + recording->pending.size() + line.size() > recording->largestFile) {
    recording->full = true;
    Flush();
    return;
  }
  recording->pending += line;
  FlushWhenDue();
}

void KeyEvent(const char* word, const script_keys::Key& key) { Event(std::string(word) + ' ' + key.name); }

}  // namespace

bool Start(const std::string& path, const Options& options, std::string* problem) {
  recording_file::File file;
  if (!recording_file::Open(path, &file, problem)) return false;
  delete recording;
  recording = new State;
  recording->file = file;
  recording->largestFile = options.largestFile;
  recording->flushInterval = std::chrono::milliseconds(options.flushInterval);
  recording->pending = "# " + options.comment + '\n';
  recording->lastFlush = Clock::now();
  if (WriteAt(Header(), -1)) Flush();
  if (!recording->failure.empty()) {
    *problem = recording->failure;
    recording_file::Abandon(&recording->file);
    delete recording;
    recording = nullptr;
    return false;
  }
  return true;
}

// A game that never started (no display, the dialog's EXIT) leaves the path
// as it was.
bool Finish(std::string* problem, std::string* note) {
  note->clear();
  if (!recording) return true;
  bool written = true;
  if (!recording->modePlaced) {
    recording_file::Abandon(&recording->file);
  } else {
    Flush();
    if (recording->full) {
      *note = "the recording reached the most a script may have and ends after frame " +
              std::to_string(recording->frames - 1);
    }
    std::string closeProblem;
    if (!recording_file::Close(&recording->file, &closeProblem) && recording->failure.empty()) {
      recording->failure = closeProblem;
    }
    written = recording->failure.empty();
    if (!written) *problem = recording->failure;
  }
  delete recording;
  recording = nullptr;
  return written;
}

bool Recording() { return recording != nullptr; }

void FlushNow() {
  if (recording) Flush();
}

int32_t FramesRecorded() { return recording ? recording->frames : 0; }

void CalendarTimeRead(uint32_t seconds) {
  if (recording) recording->seed = seconds;
}

void DisplayModePlaced(int mode) {
  if (!recording || recording->modePlaced) return;
  recording->mode = mode;
  recording->modePlaced = true;
  Flush();
}

void FramePresented() {
  if (!Listening()) return;
  ++recording->frames;
  FlushWhenDue();
}

void CursorRead(int32_t clientX, int32_t clientY) {
  if (!Listening() || (recording->cursor.x == clientX && recording->cursor.y == clientY)) return;
  recording->cursor = POINT{clientX, clientY};
  Event("move " + std::to_string(clientX) + ' ' + std::to_string(clientY));
}

// The state polled must be the one the script's key events left; where the
// backend's state ran ahead of its messages (a key held down since before
// the window was there), the script catches up here. A key going down in a
// script also sends its key-down message: for Esc, F1 and F2, whose
// messages the game acts on and whose state it never reads, catching up
// would do what the player did not, so only their release is caught up.
bool ActsOnKeyDownMessage(const script_keys::Key& key) {
  return key.virtualKey == VK_ESCAPE || key.virtualKey == VK_F1 || key.virtualKey == VK_F2;
}

void KeyboardRead(const uint8_t keys[256]) {
  if (!Listening()) return;
  for (const script_keys::Key& key : script_keys::All()) {
    bool down = (keys[key.keyCode] & 0x80) != 0;
    if (down == recording->held[key.keyCode] || (down && ActsOnKeyDownMessage(key))) continue;
    recording->held[key.keyCode] = down;
    KeyEvent(down ? "keydown" : "keyup", key);
  }
}

void KeyDown(WPARAM virtualKey, bool repeat) {
  const script_keys::Key* key = script_keys::OfVirtualKey(virtualKey);
  if (!Listening() || !key) return;
  bool& held = recording->held[key->keyCode];
  KeyEvent(held && repeat ? "keyrepeat" : "keydown", *key);
  held = true;
}

void KeyUp(WPARAM virtualKey) {
  const script_keys::Key* key = script_keys::OfVirtualKey(virtualKey);
  if (!Listening() || !key || !recording->held[key->keyCode]) return;
  recording->held[key->keyCode] = false;
  KeyEvent("keyup", *key);
}

void Button(bool left, bool down) {
  if (!Listening()) return;
  Event(left ? (down ? "ldown" : "lup") : (down ? "rdown" : "rup"));
}

void Activation(bool active) {
  if (!Listening() || recording->active == active) return;
  recording->active = active;
  Event(active ? "activate" : "deactivate");
}

void DeviceLost() {
  if (Listening()) Event("devicelost");
}

void Closed() {
  if (!Listening()) return;
  Event("close");
  recording->closed = true;
}

}  // namespace script_recorder
