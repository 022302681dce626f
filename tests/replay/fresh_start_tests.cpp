// Every run of a replay in this process starts as a new process does: after
// any earlier run, a script's trace is the one zorbena-replay writes in a
// process of its own (the .trace beside each script in tests/replays).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/recorder.h"
#include "platform/testing/fault.h"
#include "replay/driver.h"

namespace {

namespace fs = std::filesystem;

const fs::path kReplays = fs::path(__FILE__).parent_path() / "../replays";

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Runs a script as the tool does, with `faults` asked for, and nothing
// cleaned up after it: whatever the run leaves stays for the next.
std::string RunLeavingItsState(const std::string& text, const std::vector<fault::Name>& faults = {}) {
  replay::Script script;
  replay::ScriptError error;
  EXPECT_TRUE(replay::ParseScript(text, &script, &error)) << error.line << ": " << error.message;
  for (fault::Name name : faults) fault::Fail(name);
  std::string trace;
  recorder::SetCapture(&trace);
  replay::RunScript(script, {});
  recorder::SetCapture(nullptr);
  fault::ClearAll();
  return trace;
}

struct EarlierRun {
  const char* leaves;
  std::string script;
  std::vector<fault::Name> faults;
};

TEST(FreshStart, EveryRunTracesAsInAProcessOfItsOwn) {
  const EarlierRun earlier[] = {
      {"the same play: a round with its bricks lying about", ReadFile(kReplays / "play_restart.replay"), {}},
      {"a refused script: the loop left with every subsystem open and the button held",
       "frames 10\n2 ldown\n4 deactivate\n",
       {}},
      {"a start-up that failed after the device was made: no shutdown", "frames 2\n", {"DirectInput8Create"}},
      {"full screen, the device lost and X held", "mode 0\nframes 200\n1 keydown X\n150 devicelost\n", {}},
      {"the title left halfway through its fade", "frames 30\n", {}},
  };
  const char* later[] = {"play_restart", "play_title_first_prompt", "device_lost"};
  for (const EarlierRun& before : earlier) {
    for (const char* name : later) {
      RunLeavingItsState(before.script, before.faults);
      std::string trace = RunLeavingItsState(ReadFile(kReplays / (std::string(name) + ".replay")));
      EXPECT_TRUE(trace == ReadFile(kReplays / (std::string(name) + ".trace")))
          << name << " after " << before.leaves << " traces differently from a new process";
    }
  }
}

}  // namespace
