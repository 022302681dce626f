// The shell's rules, run through the real entry point on the headless
// backend: the dialog's answers, the display-mode keys, the mouse-button
// flags around frames, activation, quitting, and the start-up failures.
#include <gtest/gtest.h>

#include <vector>

#include "app/app.h"
#include "app/trace_run.h"
#include "input/input.h"
#include "platform/headless/headless.h"
#include "platform/shift_jis.h"
#include "platform/shift_jis_literal.h"
#include "platform/win32/window_manager.h"
#include "tests/game_resources.h"
#include "world/random.h"

namespace {

// One answer of the dialog and the first trace line it must lead to. `firstPlacement` carries its
// own newline, so the exit line can be joined straight on to it.
struct ModeCase {
  const char* mode;
  const char* firstPlacement;
};

TEST(ShellDialog, TheDialogsAnswerPicksTheFirstPlacement) {
  const ModeCase cases[] = {
      {"2", "displaymode 2\n"},  // START without touching the radio buttons
      {"1", "displaymode 1\n"},  // ウィンドウ clicked, though it was already checked
      {"0", "displaymode 0\n"},  // フルスクリーン
  };
  for (const ModeCase& c : cases) {
    // With `frames 0` no frame line is written, so the trace is just the placement and the exit
    // and can be compared whole.
    TraceRun run = RunTrace(std::string("mode ") + c.mode + "\nframes 0\n");
    EXPECT_EQ(run.trace, std::string(c.firstPlacement) + "exit 0\n") << "mode " << c.mode;
  }
}

TEST(ShellDialog, ExitEndsBeforeAnyWindow) {
  // Ten frames are asked for, yet the trace must hold the exit line alone: no placement and no
  // frame.
  TraceRun run = RunTrace("mode exit\nframes 10\n");
  EXPECT_EQ(run.trace, "exit 0\n");
  EXPECT_EQ(mainWindow, nullptr);
  EXPECT_EQ(wm::MainWindow(), nullptr);
}

TEST(ShellDialog, ADialogThatCannotBeShownGoesOnInMode2) {
  // The fault has to be set before the call, because `RunTrace` clears all faults once the run is
  // over. The script answers 0, so the `displaymode 2` expected below cannot have come from that
  // answer.
  fault::Fail("DialogBoxParamA", 1);
  TraceRun run = RunTrace("mode 0\nframes 0\n");
  EXPECT_EQ(run.trace, "displaymode 2\nexit 0\n");
}

struct SwitchCase {
  int from;
  const char* key;
  const char* expected;  // the lines after the first placement
};

// F1 steps the modes 0, 1, 2, 0 and F2 steps them the other way, 0, 2, 1, 0. The six cases are
// every mode with each key.
TEST(ShellDisplayModeKeys, ResetsExactlyWhereTheSwitchCrossesFullScreen) {
  const SwitchCase cases[] = {
      {0, "F1", "displaymode 1\n"}, {1, "F1", "displaymode 2\n"}, {2, "F1", "displaymode 0\n"},
      {2, "F2", "displaymode 1\n"}, {1, "F2", "displaymode 0\n"}, {0, "F2", "displaymode 2\n"},
  };
  for (const SwitchCase& c : cases) {
    std::string script = "mode " + std::to_string(c.from) + "\nframes 2\n1 keydown " + c.key + "\n";
    TraceRun run = RunTrace(script);
    // True when just one side of the switch is mode 0, the full-screen one. From 0 to 1 gives true
    // != false, so a reset is expected; from 1 to 2 gives false != false, so none is.
    bool crosses = (c.from == 0) != (std::string(c.expected) == "displaymode 0\n");
    std::string expected = "displaymode " + std::to_string(c.from) + "\n" + (crosses ? "reset\n" : "") + c.expected;
    EXPECT_EQ(Only(run.trace, {"reset", "displaymode"}), expected) << c.key << " from " << c.from;
  }
}

TEST(ShellDisplayModeKeys, TheResetComesBeforeThePlacement) {
  // The key is stamped 1, so it is handled after frame 0 and before frame 1. Without a `mode` line
  // the run starts in mode 2, and F1 leads from there to 0, a switch that needs the reset.
  TraceRun run = RunTrace("frames 2\n1 keydown F1\n");
  EXPECT_EQ(Only(run.trace, {"frame", "reset", "displaymode"}),
            "displaymode 2\nframe 0\nreset\ndisplaymode 0\nframe 1\n");
}

TEST(ShellDisplayModeKeys, HoldingF1CyclesOncePerAutoRepeat) {
  // One press and two repeats make three steps: 1 to 2, 2 to 0 and 0 to 1. Only the last two touch
  // mode 0, so only they are preceded by a reset.
  TraceRun run = RunTrace("mode 1\nframes 3\n1 keydown F1\n1 keyrepeat F1\n2 keyrepeat F1\n");
  EXPECT_EQ(Only(run.trace, {"reset", "displaymode"}),
            "displaymode 1\ndisplaymode 2\nreset\ndisplaymode 0\nreset\ndisplaymode 1\n");
}

TEST(ShellDisplayModeKeys, WindowPlacementPerMode) {
  struct Placement {
    const char* mode;
    RECT outer;
  };
  // Desktop 1920 x 1080; a captioned frame adds 3 + 3 across and 22 + 3 down.
  const Placement cases[] = {
      {"0", RECT{0, 0, 320, 240}},
      {"1", RECT{797, 407, 797 + 326, 407 + 265}},
      {"2", RECT{637, 287, 637 + 646, 287 + 505}},
  };
  for (const Placement& c : cases) {
    RECT outer{};
    replay::RunOptions options;
    // The rectangle is read as a frame starts, while the run still has its window. The script
    // therefore needs its one frame: with none, `outer` would stay all zero.
    options.frameStarting = [&](int32_t) { GetWindowRect(mainWindow, &outer); };
    RunTrace(std::string("mode ") + c.mode + "\nframes 1\n", options);
    EXPECT_EQ(outer.left, c.outer.left) << c.mode;
    EXPECT_EQ(outer.top, c.outer.top) << c.mode;
    EXPECT_EQ(outer.right, c.outer.right) << c.mode;
    EXPECT_EQ(outer.bottom, c.outer.bottom) << c.mode;
  }
}

// What each frame sees of the left button as it starts.
struct LeftButton {
  // Taken from `InputState.current`: stays 1 for as long as the button is down.
  int held;
  // Taken from `InputState.pressed`: 1 only in the frame that first sees the press.
  int clicked;
};

// Runs the script and notes the button at the start of each frame, before that frame's own work.
// There is one entry per frame run, so callers check the size before they index.
std::vector<LeftButton> LeftButtonPerFrame(const std::string& script) {
  std::vector<LeftButton> seen;
  replay::RunOptions options;
  options.frameStarting = [&](int32_t) {
    seen.push_back(LeftButton{InputState.current.mouseLeft, InputState.pressed.mouseLeft});
  };
  RunTrace(script, options);
  return seen;
}

TEST(ShellMouseButtons, AClickIsSeenByExactlyOneFrame) {
  // The press is stamped 1 and the release 3, so frame 1 sees a click, frame 2 only a held button
  // and frame 3 neither.
  std::vector<LeftButton> seen = LeftButtonPerFrame("frames 4\n1 ldown\n3 lup\n");
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].clicked, 0);
  EXPECT_EQ(seen[1].clicked, 1);
  EXPECT_EQ(seen[1].held, 1);
  EXPECT_EQ(seen[2].clicked, 0);
  EXPECT_EQ(seen[2].held, 1);
  EXPECT_EQ(seen[3].held, 0);
}

TEST(ShellMouseButtons, APressAndReleaseBetweenFramesLeavesNoClick) {
  // Both messages are handled before frame 1 starts, and the release takes back the click as well
  // as the held state.
  std::vector<LeftButton> seen = LeftButtonPerFrame("frames 3\n1 ldown\n1 lup\n");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].clicked, 0);
  EXPECT_EQ(seen[1].held, 0);
}

TEST(ShellMouseButtons, AReleaseThatNeverArrivesLeavesTheButtonHeld) {
  // Released outside the window: no button-up message reaches it.
  std::vector<LeftButton> seen = LeftButtonPerFrame("frames 5\n1 ldown\n2 move 900 -40\n");
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[4].held, 1);
  EXPECT_EQ(seen[4].clicked, 0);
}

TEST(ShellActivation, NoFramesWhileInactiveAndTheClickSurvives) {
  std::vector<LeftButton> seen;
  std::vector<int32_t> frames;
  replay::RunOptions options;
  options.frameStarting = [&](int32_t frame) {
    frames.push_back(frame);
    seen.push_back(LeftButton{InputState.current.mouseLeft, InputState.pressed.mouseLeft});
  };
  // The press comes before the deactivation, both at 2, so frame 2 is the first to see it and runs
  // only after the reactivation at 30. The inactive stretch uses up no frame numbers: the frames
  // still count 0, 1, 2, 3.
  TraceRun run = RunTrace("frames 4\n2 ldown\n2 deactivate\n30 activate\n", options);
  EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 2, 3}));
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[2].clicked, 1);
  EXPECT_EQ(seen[3].clicked, 0);
  EXPECT_FALSE(run.result.refused);
}

TEST(ShellActivation, ALostDeviceIsResetOnReactivation) {
  // The loss at 1 causes no reset by itself, and frame 1 still runs. The reset appears only with
  // the activation, ahead of frame 2.
  TraceRun run = RunTrace("frames 4\n1 devicelost\n2 deactivate\n3 activate\n");
  EXPECT_EQ(Only(run.trace, {"frame", "reset"}), "frame 0\nframe 1\nreset\nframe 2\nframe 3\n");
}

TEST(ShellActivation, ActivationWithoutLossResetsNothing) {
  TraceRun run = RunTrace("frames 3\n1 deactivate\n2 activate\n");
  EXPECT_EQ(Only(run.trace, {"reset"}), "");
}

TEST(ShellQuitting, EscAndCloseBothEndWithZero) {
  for (const char* quit : {"keydown Escape", "close"}) {
    // The quit is stamped 3, so frames 0 to 2 run and frame 3 does not, although the script asks
    // for ten.
    TraceRun run = RunTrace(std::string("frames 10\n3 ") + quit + "\n");
    EXPECT_EQ(Only(run.trace, {"frame", "exit"}), "frame 0\nframe 1\nframe 2\nexit 0\n") << quit;
    EXPECT_EQ(run.result.exitCode, 0);
  }
}

TEST(ShellStartUp, SeedsTheGeneratorFromTheCalendarAndHidesTheCursor) {
  uint32_t seedAtFirstFrame = 0;
  // Starts at a value the test does not expect, so a callback that never ran would fail the check
  // for -1.
  int cursorCount = 1;
  replay::RunOptions options;
  options.frameStarting = [&](int32_t frame) {
    // Read before the first frame does anything, since a random number drawn in the frame would
    // already have moved the state on.
    if (frame == 0) seedAtFirstFrame = randomState;
    cursorCount = wm::CursorDisplayCount();
  };
  RunTrace("seed 123456\nframes 1\n", options);
  EXPECT_EQ(seedAtFirstFrame, 123456u);
  EXPECT_EQ(cursorCount, -1);
  // The count is -1 during the run and must be back at 0 afterwards, so the hiding is undone on
  // the way out.
  EXPECT_EQ(wm::CursorDisplayCount(), 0);
}

// Start-up calls made to fail together, and what the player is told as a result.
struct FailureCase {
  std::vector<fault::Name> faults;
  const char* expected;  // the message and exit lines, and whether frames ran
  bool framesRun;
};

// The device is tried as HAL/HW, then HAL/SW, then REF. Losing only the first is silent, losing
// both HAL kinds brings the retry message, and losing all three adds the second message and ends
// the run before any frame.
TEST(ShellStartUp, DeviceAndKeyboardFailures) {
  const FailureCase cases[] = {
      {{"IDirect3D9::CreateDevice/HAL/HW"}, "exit 0\n", true},
      {{"IDirect3D9::CreateDevice/HAL/HW", "IDirect3D9::CreateDevice/HAL/SW"},
       "message \"HALモードでDIRECT3Dデバイスを作成できません\\nREFモードで再試行します\"\nexit 0\n"_sjis,
       true},
      {{"IDirect3D9::CreateDevice/HAL/HW", "IDirect3D9::CreateDevice/HAL/SW", "IDirect3D9::CreateDevice/REF"},
       "message \"HALモードでDIRECT3Dデバイスを作成できません\\nREFモードで再試行します\"\n"_sjis
       "message \"DIRECT3Dデバイスの作成に失敗しました\"\nexit 0\n"_sjis,
       false},
      {{"D3DXCreateSprite"}, "message \"スプライトの作成に失敗しました\"\nexit 0\n"_sjis, false},
      {{"Direct3DCreate9"}, "exit 0\n", false},
      {{"DirectInput8Create"}, "exit 0\n", false},
      {{"IDirectInputDevice8::SetCooperativeLevel"}, "exit 0\n", false},
  };
  for (const FailureCase& c : cases) {
    // `RunTrace` clears the faults when it ends, so each case meets only its own.
    for (fault::Name name : c.faults) fault::Fail(name);
    TraceRun run = RunTrace("frames 2\n");
    // The expected text is held in Shift-JIS and converted to match the UTF-8 trace. The line
    // break inside a message is expected as a backslash and an n, which keeps the message on one
    // line for `Only`. The last fault of a case is enough to name it on failure.
    EXPECT_EQ(Only(run.trace, {"message", "exit"}), ShiftJisToUtf8(c.expected)) << c.faults.back().text();
    EXPECT_EQ(Only(run.trace, {"frame"}).empty(), !c.framesRun) << c.faults.back().text();
  }
}

}  // namespace
