// The whole game, run in this process from a working directory whose res/
// has one WAV missing or broken: that slot's sound calls are still made (and
// traced), but nothing reaches the speaker for it; the other slots play.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/recorder.h"
#include "replay/driver.h"
#include "tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = fs::path(__FILE__).parent_path();

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& contents) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << contents;
}

// What one run left behind: the trace's sound calls and what was heard.
struct Heard {
  std::vector<int> called;
  std::vector<int> played;
};

class SilentSlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(kSourceDir / "../../res", workDir.Path() / "res", fs::copy_options::recursive);
    startDir = fs::current_path();
    fs::current_path(workDir.Path());
  }
  void TearDown() override { fs::current_path(startDir); }

  // Runs the game on all_sounds.replay; every run starts as a new program
  // does, so each sees only the files as they are now.
  static Heard Play() {
    Heard heard;
    replay::Script script;
    replay::ScriptError error;
    if (!replay::ParseScript(ReadFile(kSourceDir / "all_sounds.replay"), &script, &error)) {
      ADD_FAILURE() << "line " << error.line << ": " << error.message;
      return heard;
    }
    std::string trace;
    recorder::SetCapture(&trace);
    replay::RunResult result = replay::RunScript(script, {});
    recorder::SetCapture(nullptr);
    EXPECT_FALSE(result.refused) << result.error.message;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind("sound ", 0) == 0) heard.called.push_back(std::stoi(line.substr(6)));
    }
    heard.played = headless::playedSounds;
    return heard;
  }

  ScratchFolder workDir;
  fs::path startDir;
};

bool Contains(const std::vector<int>& slots, int slot) {
  return std::find(slots.begin(), slots.end(), slot) != slots.end();
}

TEST_F(SilentSlotTest, IntactSoundsAreAllHeardAsCalled) {
  Heard heard = Play();
  for (int slot = 0; slot < 4; ++slot) EXPECT_TRUE(Contains(heard.called, slot)) << "slot " << slot;
  EXPECT_EQ(heard.played, heard.called);
}

TEST_F(SilentSlotTest, BrokenFileSilencesOnlyItsSlot) {
  struct Case {
    int slot;
    const char* breakage;
    bool remove;
    std::string contents;
  };
  const Case cases[] = {
      {0, "missing", true, ""},
      {1, "truncated inside the format chunk", false, ReadFile("res/gon2.wav").substr(0, 30)},
      {2, "not PCM", false,
       [] {
         std::string wav = ReadFile("res/gon3.wav");
         wav[20] = 2;
         return wav;
       }()},
      {3, "no RIFF file at all", false, std::string(4096, '\x5a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("slot ") + std::to_string(c.slot) + ": " + c.breakage);
    fs::path path = "res/gon" + std::to_string(c.slot + 1) + ".wav";
    std::string original = ReadFile(path);
    if (c.remove) {
      fs::remove(path);
    } else {
      WriteFile(path, c.contents);
    }
    Heard heard = Play();
    WriteFile(path, original);
    EXPECT_TRUE(Contains(heard.called, c.slot));
    // The headless speaker records mixer channels, taken lowest free in the
    // order the buffers are made: the slots above the empty one play on the
    // channel one lower.
    std::vector<int> others;
    for (int slot : heard.called) {
      if (slot != c.slot) others.push_back(slot > c.slot ? slot - 1 : slot);
    }
    EXPECT_EQ(heard.played, others);
  }
}

}  // namespace
