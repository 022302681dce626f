// The game recorder: while the real game runs, it writes the replay script
// (docs/replay-format.md) of what the game saw, so that zorbena-replay gives
// the same frames. The desktop backend reports to it where it hands the
// game its events and readings; it stays silent unless a recording was
// started. The header is written at a fixed width and written again in place
// about once a second, with the events up to then, so that a game that is
// killed loses at most its last second. An earlier file at the path is
// replaced only once the game has started, at the dialog's choice
// (platform/testing/recording_file.h): until then the recording goes into a
// temporary file beside it, and a game that never starts leaves the path as
// it was. A write that fails (a full disk) ends the recording with the file
// as the flush before left it: whole lines, and a header that counts only
// frames whose events are all there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win32.h"

namespace script_recorder {

struct Options {
  std::string comment;  // written as a comment after the header
  // The most a script may have: the recording ends with the last frame
  // that fits (Finish tells).
  size_t largestFile;
  // How often the file is brought up to date, in milliseconds.
  int flushInterval = 1000;
};

// Starts recording for the file at `path`. False, with the reason in
// `problem`, when the path is not a regular file (a pipe, a device), another
// game is recording into it, or the file cannot be made or written.
bool Start(const std::string& path, const Options& options, std::string* problem);
// Writes what is left and the final header and closes the file. False, with
// the reason, when some of the recording could not be written or the file
// was deleted or replaced while the game ran; `note` says where a recording
// that reached its largest size ended (else empty). Without a dialog's
// choice nothing was recorded and the path is left as it was.
bool Finish(std::string* problem, std::string* note);
bool Recording();
// Brings the file up to date now, whatever the interval: for a reader that
// takes the file while the game runs.
void FlushNow();
// The frames the recording counts so far.
int32_t FramesRecorded();

// The calendar time the game read (its random seed).
void CalendarTimeRead(uint32_t seconds);
// The main window was placed for display mode `mode`; the first placement
// is the dialog's choice.
void DisplayModePlaced(int mode);
// A frame has been presented: the frames that ran are one more.
void FramePresented();
// The cursor the game read, in pixels of the main window's client area.
void CursorRead(int32_t clientX, int32_t clientY);
// The keyboard state the game polled, by DirectInput key code.
void KeyboardRead(const uint8_t keys[256]);
// Messages handed to the main window: a key went down (`repeat` for an
// auto-repeat) or up, a mouse button went down or up.
void KeyDown(WPARAM virtualKey, bool repeat);
void KeyUp(WPARAM virtualKey);
void Button(bool left, bool down);
// The application lost or regained activation.
void Activation(bool active);
// The graphics device became lost.
void DeviceLost();
// The main window was closed: nothing after it reaches the game.
void Closed();

}  // namespace script_recorder
