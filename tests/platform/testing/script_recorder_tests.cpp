// The game recorder: what each report becomes in the script, the header
// written over itself, the largest size, and recordings cut short at every
// byte read back as scripts or refused with their line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/trace_run.h"
#include "platform/testing/script_recorder.h"
#include "replay/script.h"

namespace {

std::string TempPath(const char* name) {
  return (::testing::TempDir().empty() ? std::string("/tmp/") : ::testing::TempDir()) + "zorbena-" +
         std::to_string(getpid()) + "-" + name;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The recording the reports make, all of it but the header and the comment.
struct Recorded {
  std::string header;
  std::string events;
  std::string whole;
};

// The game has started, at the dialog's choice `mode`, before the reports.
Recorded Record(const std::function<void()>& reports, size_t largestFile = size_t{16} << 20,
                std::string* note = nullptr, int mode = 2) {
  std::string path = TempPath("recorder.replay"), problem, finishNote;
  EXPECT_TRUE(script_recorder::Start(path, {"test", largestFile}, &problem)) << problem;
  script_recorder::DisplayModePlaced(mode);
  reports();
  EXPECT_TRUE(script_recorder::Finish(&problem, &finishNote)) << problem;
  if (note) *note = finishNote;
  Recorded recorded;
  recorded.whole = ReadFile(path);
  unlink(path.c_str());
  size_t comment = recorded.whole.find("# test\n");
  EXPECT_NE(comment, std::string::npos) << recorded.whole;
  recorded.header = recorded.whole.substr(0, comment);
  recorded.events = recorded.whole.substr(comment + 7);
  return recorded;
}

void Frames(int count) {
  for (int i = 0; i < count; ++i) script_recorder::FramePresented();
}

struct ReportCase {
  const char* name;
  std::function<void()> reports;
  const char* events;
};

TEST(ScriptRecorder, EachReportBecomesItsEvent) {
  const uint8_t none[256] = {};
  uint8_t xHeld[256] = {};
  xHeld[0x2D] = 0x80;
  uint8_t f1Held[256] = {};
  f1Held[0x3B] = 0x80;
  const ReportCase cases[] = {
      {"nothing", [] {}, ""},
      {"the cursor when it moves",
       [] {
         script_recorder::CursorRead(0, 0);
         Frames(1);
         script_recorder::CursorRead(-3, 500);
         script_recorder::CursorRead(-3, 500);
         Frames(1);
         script_recorder::CursorRead(7, 8);
       },
       "1 move -3 500\n2 move 7 8\n"},
      {"keys: down, repeat, up; keys scripts cannot name are left out",
       [] {
         script_recorder::KeyDown(VK_F1, false);
         script_recorder::KeyDown(VK_F1, true);
         script_recorder::KeyDown('A', false);
         Frames(2);
         script_recorder::KeyUp(VK_F1);
         script_recorder::KeyUp(VK_F1);
       },
       "0 keydown F1\n0 keyrepeat F1\n2 keyup F1\n"},
      {"a repeat of a key the script does not hold goes down", [] { script_recorder::KeyDown(VK_ESCAPE, true); },
       "0 keydown Escape\n"},
      {"the polled state catches up with the script",
       [&] {
         script_recorder::KeyboardRead(xHeld);
         script_recorder::KeyboardRead(xHeld);
         Frames(1);
         script_recorder::KeyboardRead(none);
       },
       "0 keydown X\n1 keyup X\n"},
      {"but a mode key is never pressed for the player, only released",
       [&] {
         script_recorder::KeyboardRead(f1Held);
         script_recorder::KeyDown(VK_F1, false);
         script_recorder::KeyboardRead(f1Held);
         script_recorder::KeyboardRead(none);
       },
       "0 keydown F1\n0 keyup F1\n"},
      {"buttons",
       [] {
         script_recorder::Button(true, true);
         script_recorder::Button(true, false);
         script_recorder::Button(false, true);
         script_recorder::Button(false, false);
       },
       "0 ldown\n0 lup\n0 rdown\n0 rup\n"},
      {"activation when it changes",
       [] {
         script_recorder::Activation(true);
         script_recorder::Activation(false);
         script_recorder::Activation(false);
         script_recorder::Activation(true);
       },
       "0 deactivate\n0 activate\n"},
      {"device loss",
       [] {
         Frames(3);
         script_recorder::DeviceLost();
       },
       "3 devicelost\n"},
      {"nothing after the close, not even frames",
       [] {
         Frames(1);
         script_recorder::Closed();
         script_recorder::Button(true, true);
         Frames(5);
       },
       "1 close\n"},
  };
  for (const ReportCase& c : cases) {
    Recorded recorded = Record(c.reports);
    EXPECT_EQ(recorded.events, c.events) << c.name;
    replay::Script script;
    replay::ScriptError error;
    EXPECT_TRUE(replay::ParseScript(recorded.whole, &script, &error))
        << c.name << ": line " << error.line << ": " << error.message;
  }
}

// The header keeps its width whatever its values, so that it can be written
// over itself; the first placement is the dialog's choice.
TEST(ScriptRecorder, HeaderAtAFixedWidth) {
  std::string path = TempPath("untouched.replay"), problem, note;
  ASSERT_TRUE(script_recorder::Start(path, {"test", 1000}, &problem)) << problem;
  const std::string untouched = ReadFile(path);
  ASSERT_TRUE(script_recorder::Finish(&problem, &note)) << problem;
  EXPECT_EQ(untouched, "seed 1         \nmode exit\nframes 0         \n# test\n");
  Recorded played = Record(
      [] {
        script_recorder::CalendarTimeRead(4294967295u);
        script_recorder::DisplayModePlaced(0);
        Frames(12345);
      },
      size_t{16} << 20, nullptr, 1);
  EXPECT_EQ(played.header, "seed 4294967295\nmode 1   \nframes 12345     \n");
  EXPECT_EQ(played.header.size() + 7, untouched.size());
  replay::Script script;
  replay::ScriptError error;
  ASSERT_TRUE(replay::ParseScript(played.whole, &script, &error)) << error.message;
  EXPECT_EQ(script.seed, 4294967295u);
  EXPECT_EQ(script.mode, 1);
  EXPECT_EQ(script.frames, 12345);
}

TEST(ScriptRecorder, AFileThatCannotBeCreatedIsRefused) {
  std::string problem;
  EXPECT_FALSE(script_recorder::Start("/nonexistent-folder/game.replay", {"test", 1000}, &problem));
  EXPECT_EQ(problem, "cannot create /nonexistent-folder/game.replay: No such file or directory");
  EXPECT_FALSE(script_recorder::Recording());
}

// At its largest size the recording ends before the frame whose event did
// not fit: the frames it counts have all their events.
TEST(ScriptRecorder, TheLargestSizeEndsTheRecording) {
  std::string note;
  Recorded recorded = Record(
      [] {
        for (int i = 0; i < 100; ++i) {
          script_recorder::CursorRead(i, i);
          Frames(1);
        }
      },
      120, &note);
  EXPECT_LE(recorded.whole.size(), 120u);
  replay::Script script;
  replay::ScriptError error;
  ASSERT_TRUE(replay::ParseScript(recorded.whole, &script, &error)) << error.message;
  ASSERT_FALSE(script.events.empty());
  EXPECT_EQ(script.frames, script.events.back().frame + 1);
  EXPECT_EQ(note, "the recording reached the most a script may have and ends after frame " +
                      std::to_string(script.frames - 1));
}

// A recording that comes to exactly its largest size is whole; one byte less
// and its last frame does not fit.
TEST(ScriptRecorder, ARecordingOfExactlyTheLargestSizeIsWhole) {
  const auto reports = [] {
    for (int i = 0; i < 5; ++i) {
      script_recorder::CursorRead(i, i);
      Frames(1);
    }
  };
  std::string note;
  const std::string whole = Record(reports, size_t{16} << 20, &note).whole;
  ASSERT_EQ(note, "");
  Recorded exact = Record(reports, whole.size(), &note);
  EXPECT_EQ(exact.whole, whole);
  EXPECT_EQ(note, "");
  Recorded cut = Record(reports, whole.size() - 1, &note);
  EXPECT_LT(cut.whole.size(), whole.size());
  EXPECT_NE(note, "");
}

// A short game, as the desktop backend reports one; `afterEach` is called
// after every report.
void ShortGameReports(const std::function<void()>& afterEach) {
  script_recorder::CalendarTimeRead(1797618863);
  script_recorder::DisplayModePlaced(2);
  for (int frame = 0; frame < 40; ++frame) {
    if (frame == 3) script_recorder::Button(true, true);
    if (frame == 4) script_recorder::Button(true, false);
    if (frame == 20) script_recorder::KeyDown(VK_F2, false);
    afterEach();
    if (frame == 21) script_recorder::KeyUp(VK_F2);
    if (frame == 25) script_recorder::Activation(false);
    afterEach();
    if (frame == 25) script_recorder::Activation(true);
    script_recorder::CursorRead(frame * 7, 300 - frame);
    afterEach();
    Frames(1);
    afterEach();
  }
  script_recorder::KeyDown(VK_ESCAPE, false);
}

std::string ShortGame() {
  return Record([] { ShortGameReports([] {}); }).whole;
}

// The file as a game killed at any moment leaves it (brought up to date at
// every report here, not once a second): a script that runs, each as far as
// the one before and further.
TEST(ScriptRecorder, KilledAtAnyMomentTheFileRuns) {
  std::string path = TempPath("killed.replay"), problem, note;
  ASSERT_TRUE(script_recorder::Start(path, {"test", size_t{1} << 20, 0}, &problem));
  std::vector<std::string> files{ReadFile(path)};
  ShortGameReports([&] { files.push_back(ReadFile(path)); });
  ASSERT_TRUE(script_recorder::Finish(&problem, &note));
  files.push_back(ReadFile(path));
  unlink(path.c_str());
  std::string before;
  for (const std::string& file : files) {
    TraceRun run = RunTrace(file);
    ASSERT_TRUE(run.parsed) << run.parseError.line << ": " << run.parseError.message << "\n" << file;
    ASSERT_FALSE(run.result.refused) << run.result.error.message << "\n" << file;
    std::string frames = run.trace.substr(0, run.trace.rfind("exit "));
    EXPECT_EQ(frames.compare(0, before.size(), before), 0) << file;
    before = frames;
  }
  EXPECT_EQ(files.back(), ShortGame());
}

// Between the interval's flushes the file lags the game; a reader that asks
// for it now gets every frame and event so far.
TEST(ScriptRecorder, FlushNowBringsTheFileUpToDate) {
  std::string path = TempPath("flush-now.replay"), problem, note;
  ASSERT_TRUE(script_recorder::Start(path, {"test", size_t{1} << 20, 60000}, &problem));
  script_recorder::DisplayModePlaced(2);
  Frames(3);
  script_recorder::Button(true, true);
  std::string lagging = ReadFile(path);
  script_recorder::FlushNow();
  std::string flushed = ReadFile(path);
  ASSERT_TRUE(script_recorder::Finish(&problem, &note));
  std::string finished = ReadFile(path);
  unlink(path.c_str());
  EXPECT_EQ(lagging.find("3 "), std::string::npos) << lagging;
  EXPECT_EQ(flushed, finished);
}

// Cut short at any byte, a recording is refused with a line it has, or runs
// as the script it now is (a number cut short is another number; a cut
// after a deactivation leaves nothing to do and is refused with its line);
// neither way crashes or hangs.
TEST(ScriptRecorder, CutAtEveryByteRunsOrIsRefusedWithItsLine) {
  const std::string whole = ShortGame();
  TraceRun full = RunTrace(whole);
  ASSERT_TRUE(full.parsed);
  ASSERT_FALSE(full.result.refused);
  for (size_t length = 0; length < whole.size(); ++length) {
    std::string cut = whole.substr(0, length);
    TraceRun run = RunTrace(cut);
    int lines = 1;
    for (char c : cut) lines += c == '\n';
    if (!run.parsed) {
      EXPECT_LE(run.parseError.line, lines) << length;
      continue;
    }
    if (run.result.refused) {
      EXPECT_GE(run.result.error.line, 1) << length;
      EXPECT_LE(run.result.error.line, lines) << length;
      continue;
    }
    EXPECT_NE(run.trace.find("exit 0\n"), std::string::npos) << length;
  }
}

}  // namespace
