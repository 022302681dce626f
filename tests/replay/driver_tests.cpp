// The replay driver's fine points, run in this process.
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/trace_run.h"
#include "input/input.h"
#include "platform/headless/headless.h"

namespace {

// With no frames to play, even an event numbered 0 is not reached: F1 would have traced a second
// displaymode line.
TEST(ReplayDriver, FramesZeroTracesOnlyThePlacement) {
  EXPECT_EQ(RunTrace("frames 0\n0 keydown F1\n").trace, "displaymode 2\nexit 0\n");
}

TEST(ReplayDriver, ModeExitTracesOnlyTheExit) { EXPECT_EQ(RunTrace("mode exit\nframes 5\n").trace, "exit 0\n"); }

// Three frames are numbered 0 to 2, so the events at 3 and 9 lie beyond the end. They are ignored
// and do not make the script refused.
TEST(ReplayDriver, FramesAreCountedAndTheQuitFollowsTheLast) {
  TraceRun run = RunTrace("frames 3\n3 keydown F1\n9 close\n");
  EXPECT_EQ(Only(run.trace, {"frame", "displaymode", "exit"}), "displaymode 2\nframe 0\nframe 1\nframe 2\nexit 0\n");
  EXPECT_FALSE(run.result.refused);
}

// No frames pass while the game is inactive, so waiting for frame 20 would never end. The group
// numbered 20 is taken at once instead: F1 switches the mode right after frame 9, and frame 10
// follows.
TEST(ReplayDriver, InactiveTakesTheNextGroupWhateverItsNumber) {
  TraceRun run = RunTrace("frames 12\n10 deactivate\n20 activate\n20 keydown F1\n");
  std::string frames = Only(run.trace, {"frame", "displaymode"});
  EXPECT_NE(frames.find("frame 9\ndisplaymode 0\nframe 10\nframe 11\n"), std::string::npos) << frames;
}

// The deactivation at 2 takes in the whole group numbered 50, although only 6 frames are asked
// for. The group at 51 finds the game active again and stays beyond the end, so only one further
// displaymode line appears.
TEST(ReplayDriver, EventsAtOrAfterFramesCountOnlyWhereInactiveTakesThemIn) {
  TraceRun run = RunTrace("frames 6\n2 deactivate\n50 activate\n50 keydown F1\n51 keydown F1\n");
  EXPECT_EQ(Only(run.trace, {"frame", "displaymode", "exit"}),
            "displaymode 2\nframe 0\nframe 1\ndisplaymode 0\nframe 2\nframe 3\nframe 4\nframe 5\nexit 0\n");
}

// Nothing comes after the deactivation to wake the game, so the run could not go on. The error
// names the script's third line, the deactivation, and no exit line is traced.
TEST(ReplayDriver, InactiveWithNothingLeftIsRefused) {
  TraceRun run = RunTrace("frames 10\n2 ldown\n4 deactivate\n");
  EXPECT_TRUE(run.result.refused);
  EXPECT_EQ(run.result.error.line, 3);
  EXPECT_EQ(Only(run.trace, {"exit"}), "");
}

// F1 would trace "displaymode 0" if it were still handled after the close. Frame 2 is not played
// either.
TEST(ReplayDriver, AfterCloseTheRestOfTheGroupIsDropped) {
  TraceRun run = RunTrace("frames 10\n2 close\n2 keydown F1\n");
  EXPECT_EQ(Only(run.trace, {"frame", "displaymode", "exit"}), "displaymode 2\nframe 0\nframe 1\nexit 0\n");
}

// Unlike the close, Esc lets the F1 of the same group through, so its mode change is traced
// between the reset and the exit.
TEST(ReplayDriver, AfterEscTheRestOfTheGroupIsHandled) {
  TraceRun run = RunTrace("frames 10\n2 keydown Escape\n2 keydown F1\n");
  EXPECT_EQ(Only(run.trace, {"frame", "reset", "displaymode", "exit"}),
            "displaymode 2\nframe 0\nframe 1\nreset\ndisplaymode 0\nexit 0\n");
}

TEST(ReplayDriver, KeyStateFollowsItsPlaceInTheGroup) {
  // Both start as the opposite of what is expected, so the test also fails if the hook is not
  // called.
  bool heldAtFrame1 = true, heldAtFrame2 = false;
  replay::RunOptions options;
  options.frameStarting = [&](int32_t frame) {
    // 0x2D is the scan code of X, and the high bit of its byte means the key is down. At frame 1
    // the release has already followed the press; at frame 2 only a press has come.
    if (frame == 1) heldAtFrame1 = headless::keyboardState[0x2D] & 0x80;
    if (frame == 2) heldAtFrame2 = headless::keyboardState[0x2D] & 0x80;
  };
  RunTrace("frames 3\n1 keydown X\n1 keyup X\n2 keydown X\n", options);
  EXPECT_FALSE(heldAtFrame1);
  EXPECT_TRUE(heldAtFrame2);
}

TEST(ReplayDriver, CursorStaysAtItsClientPixelAcrossModes) {
  POINT relative{};
  replay::RunOptions options;
  options.frameStarting = [&](int32_t frame) {
    // F2 comes at frame 1, so by frame 2 the mode has changed and the window's origin may have
    // moved. Subtracting the current origin shows whether the cursor kept its client pixel.
    if (frame != 2) return;
    POINT cursor{}, origin{0, 0};
    GetCursorPos(&cursor);
    ClientToScreen(mainWindow, &origin);
    relative = POINT{cursor.x - origin.x, cursor.y - origin.y};
  };
  RunTrace("frames 3\n0 move 17 33\n1 keydown F2\n", options);
  EXPECT_EQ(relative.x, 17);
  EXPECT_EQ(relative.y, 33);
}

// Any 32-bit position is a valid move: the game reads it clamped to the
// screen, and the system cursor lies on the side of the window the position
// says, however far out.
TEST(ReplayDriver, CursorPositionsOfEveryMagnitude) {
  struct Case {
    int mode;
    const char* move;
    int32_t gameX, gameY;  // what the game reads: halved in mode 2, clamped
    int sideX, sideY;      // -1 before the client area, 0 inside, 1 after
  };
  // In mode 2 the position is halved first, so 639, 479 becomes 319, 239. The clamp includes 320
  // and 240 themselves, one past the last pixel. In modes 0 and 1 nothing is halved, so 100 stays
  // 100.
  const Case cases[] = {
      {2, "2147483647 0", 320, 0, 1, 0},
      {2, "0 2147483647", 0, 240, 0, 1},
      {2, "-2147483648 -2147483648", 0, 0, -1, -1},
      {2, "2147483647 -2147483648", 320, 0, 1, -1},
      {2, "639 479", 319, 239, 0, 0},
      {1, "2147483647 2147483647", 320, 240, 1, 1},
      {1, "-2147483648 100", 0, 100, -1, 0},
      {0, "2147483647 2147483647", 320, 240, 1, 1},
      {0, "2147483646 -2147483647", 320, 0, 1, -1},
  };
  // The arithmetic is in 64 bits because the positions reach both ends of the 32-bit range. The
  // end is exclusive: start + size already counts as after the area.
  auto side = [](int64_t position, int64_t start, int64_t size) {
    return position < start ? -1 : position < start + size ? 0 : 1;
  };
  for (const Case& c : cases) {
    // No case expects these starting values, so a hook that is not called cannot pass for a right
    // answer.
    int32_t gameX = -1, gameY = -1;
    int sideX = 2, sideY = 2;
    replay::RunOptions options;
    options.frameEnded = [&] {
      gameX = InputState.current.mouseX;
      gameY = InputState.current.mouseY;
      POINT cursor{}, origin{0, 0};
      RECT client{};
      GetCursorPos(&cursor);
      ClientToScreen(mainWindow, &origin);
      GetClientRect(mainWindow, &client);
      sideX = side(cursor.x, origin.x, client.right);
      sideY = side(cursor.y, origin.y, client.bottom);
    };
    TraceRun run = RunTrace("mode " + std::to_string(c.mode) + "\nframes 1\n0 move " + c.move + "\n", options);
    EXPECT_EQ(gameX, c.gameX) << c.move << " in mode " << c.mode;
    EXPECT_EQ(gameY, c.gameY) << c.move << " in mode " << c.mode;
    EXPECT_EQ(sideX, c.sideX) << c.move << " in mode " << c.mode;
    EXPECT_EQ(sideY, c.sideY) << c.move << " in mode " << c.mode;
  }
}

// A picture that cannot be written stops the run before the next frame, with
// the reason, and without the closing exit line.
TEST(ReplayDriver, APictureThatCannotBeWrittenStopsTheRun) {
  struct Case {
    const char* folder;
    const char* reason;
  };
  const Case cases[] = {
      {"/nonexistent-zorbena-folder", "No such file or directory"},
      {"/dev/null", "Not a directory"},
  };
  // The frame is traced before its picture is written, so "frame 0" is still there when the first
  // picture fails, and frame 1 is not.
  for (const Case& c : cases) {
    replay::RunOptions options;
    options.pngDirectory = c.folder;
    TraceRun run = RunTrace("frames 5\n", options);
    EXPECT_EQ(run.result.writeError, std::string("cannot write ") + c.folder + "/frame-000000.png: " + c.reason);
    EXPECT_EQ(Only(run.trace, {"frame", "exit"}), "frame 0\n") << c.folder;
  }
}

TEST(ReplayDriver, StateLinesAfterEachFrame) {
  replay::RunOptions options;
  options.frameEnded = replay::DumpState;
  TraceRun run = RunTrace("frames 2\n", options);
  std::string lines = Only(run.trace, {"frame", "stats", "round", "exit"});
  // "frame 0\n" is 8 characters: no state line may come before the first frame.
  EXPECT_EQ(lines.substr(0, 8), "frame 0\n");
  EXPECT_NE(lines.find("frame 1\nstats "), std::string::npos) << lines;
  EXPECT_NE(lines.find("\nround "), std::string::npos);
  EXPECT_FALSE(Only(run.trace, {"stats"}).empty());
}

}  // namespace
