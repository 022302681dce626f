// Runs a replay script through the real entry point on the headless
// backend, writing the frame trace through the recorder.
#pragma once

#include <string>

#include "replay/script.h"

namespace replay {

struct RunOptions {
  bool dumpState = false;   // the stats, round and object lines after each frame
  std::string pngDirectory;  // empty: no pictures
};

struct RunResult {
  bool refused;       // the script could not go on; `error` says why
  ScriptError error;
  int exitCode;       // the program's exit code after a clean end
};

// Starts the program afresh (window manager, scripted world, shell state),
// runs it to its end and writes the closing `exit` line after a clean end.
RunResult RunScript(const Script& script, const RunOptions& options);

// The state lines of --state for the frame just run.
void DumpState();

}  // namespace replay
