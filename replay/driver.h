// Runs a replay script through the real entry point on the headless
// backend, writing the frame trace through the recorder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "replay/script.h"

namespace replay {

struct RunOptions {
  std::string pngDirectory;   // empty: no pictures
  bool hashPictures = false;  // each picture's hash into RunResult::pictures
  int drawingThreads = -1;    // threads that draw the frames (headless::drawingThreads); -1: the default
  // Called as each frame starts (after its `frame` line, before its input
  // update) and after each frame's calls (at the next PeekMessageA, after
  // the click flags are cleared); --state dumps the world there.
  std::function<void(int32_t frame)> frameStarting;
  std::function<void()> frameEnded;
};

struct RunResult {
  bool refused;  // the script could not go on; `error` says why
  ScriptError error;
  int exitCode;  // the program's exit code after a clean end
  // What could not be written, and why ("cannot write ..."): the run stopped
  // before the next frame, without the exit line. Empty when all was written.
  std::string writeError;
  // "frame F HASH" lines, one a presented picture, with hashPictures.
  std::string pictures;
};

// Starts the program afresh, as a new process (RestoreProgramStart), runs it
// to its end and writes the closing `exit` line after a clean end. A trace
// output or a picture that cannot be written stops the run.
RunResult RunScript(const Script& script, const RunOptions& options);

// The state lines of --state for the frame just run.
void DumpState();

}  // namespace replay
