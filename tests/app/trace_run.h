// Runs a replay script in this process and keeps its frame trace, for the
// shell and replay tests.
#pragma once

#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>

#include "audio/sound.h"
#include "gfx/graphics.h"
#include "input/input.h"
#include "platform/recorder.h"
#include "platform/testing/fault.h"
#include "replay/driver.h"

struct TraceRun {
  bool parsed = false;
  replay::RunResult result{};
  replay::ScriptError parseError{};
  std::string trace;
};

// Parses and runs `text`; faults asked for before the call apply to the run
// and are cleared after it, as is whatever a run that ended early left.
inline TraceRun RunTrace(std::string_view text, const replay::RunOptions& options = {}) {
  TraceRun run;
  replay::Script script;
  run.parsed = replay::ParseScript(text, &script, &run.parseError);
  if (!run.parsed) return run;
  recorder::SetCapture(&run.trace);
  run.result = replay::RunScript(script, options);
  recorder::SetCapture(nullptr);
  fault::ClearAll();
  ReleaseMusic();
  ReleaseSound();
  ReleaseInput();
  ReleaseGraphics();
  return run;
}

// The lines of a trace whose first word is one of `words`.
inline std::string Only(const std::string& trace, std::initializer_list<std::string_view> words) {
  std::istringstream lines(trace);
  std::string line, kept;
  while (std::getline(lines, line)) {
    std::string_view first = std::string_view(line).substr(0, line.find(' '));
    for (std::string_view word : words) {
      if (first == word) {
        kept += line;
        kept += '\n';
        break;
      }
    }
  }
  return kept;
}
