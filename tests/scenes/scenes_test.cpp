// The title, the game round and the background, driven frame by frame with
// the input record set by hand; what they draw and print is read back from
// the call recorder's trace lines.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/sprites.h"
#include "input/input.h"
#include "platform/recorder.h"
#include "scenes/background.h"
#include "scenes/round.h"
#include "scenes/scene.h"
#include "world/behaviour.h"
#include "world/draw_order.h"
#include "world/objects.h"
#include "world/random.h"

namespace {

std::vector<std::string> Lines(const std::string& trace) {
  std::vector<std::string> lines;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> found;
  for (const auto& line : lines)
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  return found;
}

class Scenes : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneId = 0;
    TitlePhase = FadeFromBlack;
    titleTimer = 0;
    fadeLevel = 0;
    RoundControl = RoundControlRecord{};
    RoundStats = RoundStatsRecord{};
    std::memset(&InputState, 0, sizeof InputState);
    ScrollOffset = ScrollOffsetRecord{};
    for (auto& object : ObjectTable) object = ObjectRecord{};
    SeedRandom(1);
    recorder::SetCapture(&trace);
  }
  void TearDown() override { recorder::SetCapture(nullptr); }

  // One frame as the frame loop runs it for the scenes: the scene, then the
  // click flags cleared. Returns that frame's trace lines.
  std::vector<std::string> Frame() {
    trace.clear();
    RunScene();
    InputState.pressed.mouseLeft = 0;
    InputState.pressed.mouseRight = 0;
    return Lines(trace);
  }

  void Click() {
    InputState.current.mouseLeft = 1;
    InputState.pressed.mouseLeft = 1;
  }
  void Release() {
    InputState.current.mouseLeft = 0;
    InputState.pressed.mouseLeft = 0;
  }

  // Runs the title with a click on the first frame the prompt shows.
  void PassTitle() {
    for (int frame = 0; SceneId == 0; ++frame) {
      ASSERT_LT(frame, 1000);
      if (TitlePhase == WaitForClick && titleTimer == 250) Click();
      Frame();
      Release();
    }
  }

  std::string trace;
};

const char kHeadsUpZero[] = "text 8 8 ffffffff 1 \"最大飛距離 0m 残りレンガ 10個\"";

TEST_F(Scenes, TitleWithAClickOnTheFirstPromptFrameLasts154Frames) {
  int frames = 0;
  int promptFrames = 0;
  int clickSounds = 0;
  while (SceneId == 0) {
    ASSERT_LT(frames, 1000);
    auto lines = Frame();
    ++frames;
    bool prompt = !Starting(lines, "text 64 160 ffffffff 1").empty();
    if (prompt) ++promptFrames;
    clickSounds += static_cast<int>(Starting(lines, "sound 0").size());
    if (prompt && promptFrames == 1)
      Click();  // seen on the next frame, the second prompt frame
    else
      Release();
  }
  // 52 fade-in frames, 51 frames of the image coming in (the prompt shows on
  // the 51st, which sees no click here, then once more with the click), 51 of
  // the fade-away.
  EXPECT_EQ(frames, 52 + 52 + 51);
  EXPECT_EQ(promptFrames, 2);
  EXPECT_EQ(clickSounds, 1);
}

TEST_F(Scenes, TitleEndsAfter154FramesAndIgnoresEarlierClicksAndAHeldButton) {
  int frames = 0;
  while (SceneId == 0) {
    ASSERT_LT(frames, 1000);
    if (frames < 102) {
      Click();  // every frame before the prompt: ignored, not remembered
    } else if (frames == 102) {
      InputState.pressed.mouseLeft = 0;  // held from before: no new press
    }
    if (frames == 102 + 3) Click();
    Frame();
    ++frames;
  }
  // Without the ignored clicks counting, the click on the first prompt frame
  // would end the title after 154 frames; this one came three frames later.
  EXPECT_EQ(frames, 154 + 3);
}

TEST_F(Scenes, ClickOnTheFirstPromptFrameGives154Frames) {
  int frames = 0;
  while (SceneId == 0) {
    ASSERT_LT(frames, 1000);
    if (TitlePhase == WaitForClick && titleTimer == 250) Click();
    Frame();
    Release();
    ++frames;
  }
  EXPECT_EQ(frames, 154);
}

TEST_F(Scenes, FadeInForcesTheCameraToZeroAndLaterPhasesLeaveIt) {
  ScrollOffset.x = 500;
  auto lines = Frame();
  EXPECT_EQ(ScrollOffset.x, 0);
  while (TitlePhase == FadeFromBlack) Frame();
  ScrollOffset.x = 7;
  Frame();
  EXPECT_EQ(ScrollOffset.x, 7);
}

TEST_F(Scenes, BackgroundTilesForOffsetsZeroAndOne) {
  struct Case {
    int32_t offset;
    std::vector<int> expectedX;
  };
  const Case cases[] = {
      {0, {288, -32, 0, 32, 64, 96, 128, 160, 192, 224, 256}},
      {1, {287, 319, -1, 31, 63, 95, 127, 159, 191, 223, 255}},
  };
  for (const Case& c : cases) {
    ScrollOffset.x = c.offset;
    trace.clear();
    DrawBackground();
    auto lines = Lines(trace);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "sprite 0 0 320 240 0 0 0 0 ff6496ff 1 129 1 1");
    for (int i = 0; i < 11; ++i)
      EXPECT_EQ(lines[1 + i], "sprite " + std::to_string(c.expectedX[i]) + " 208 1 1 0 0 0 0 ffffffff 32 128 32 32")
          << "offset " << c.offset << " tile " << i;
  }
}

TEST_F(Scenes, BackgroundStripIsSeamlessForEveryOffsetUpTo32000) {
  for (int32_t offset = 0; offset <= 32000; ++offset) {
    ScrollOffset.x = offset;
    bool covered[352 + 64] = {};
    for (int32_t i = 0; i < 11; ++i) {
      int32_t x = ((32 * i - offset + 32000) % 352) - 32;
      ASSERT_GE(x, -32);
      ASSERT_LE(x, 319);
      for (int32_t px = x; px < x + 32; ++px) covered[px + 32] = true;
    }
    for (int32_t px = 0; px < 320; ++px) ASSERT_TRUE(covered[px + 32]) << "offset " << offset << " pixel " << px;
  }
}

TEST_F(Scenes, FirstRoundFrameShowsZeroMetresTenBricksAndTheTutorial) {
  PassTitle();
  auto lines = Frame();
  auto texts = Starting(lines, "text ");
  ASSERT_EQ(texts.size(), 2u + 6u);
  EXPECT_EQ(texts[0], "text 10 10 64000000 1 \"最大飛距離 0m 残りレンガ 10個\"");
  EXPECT_EQ(texts[1], kHeadsUpZero);
  EXPECT_EQ(texts[2], "text 9 29 64000000 0 \"マウスの左ボタンを押していると、チカラを貯めるよ！\"");
  EXPECT_EQ(texts[5], "text 8 28 ffffffff 0 \"マウスの左ボタンを押していると、チカラを貯めるよ！\"");
  EXPECT_EQ(texts[7], "text 8 60 ffffffff 0 \"矢印が赤い時ほどたくさん飛ぶよ！\"");
  EXPECT_EQ(ObjectTable[0].kind, Thrower);
  EXPECT_TRUE(ObjectTable[0].active);
}

TEST_F(Scenes, MetresAndTheTutorialFollowFurthestX) {
  struct Case {
    int32_t furthestX;
    int metres;
    bool tutorial;
  };
  const Case cases[] = {{0, 0, true}, {97, 0, true}, {98, 1, true}, {797, 14, true}, {798, 15, false}};
  PassTitle();
  Frame();
  for (const Case& c : cases) {
    RoundStats.furthestX = c.furthestX;
    auto texts = Starting(Frame(), "text ");
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[1], "text 8 8 ffffffff 1 \"最大飛距離 " + std::to_string(c.metres) + "m 残りレンガ 10個\"");
    EXPECT_EQ(texts.size(), c.tutorial ? 8u : 2u) << c.furthestX;
  }
}

TEST_F(Scenes, ArrowColourRunsFromBlueToRedWithThePower) {
  PassTitle();
  Frame();
  InputState.current.mouseX = 200;
  InputState.current.mouseY = 100;
  Click();
  Frame();  // the press in Aim starts the charge
  ASSERT_EQ(RoundControl.throwPhase, Charge);
  InputState.current.mouseLeft = 1;
  std::vector<std::string> arrows;
  for (int frame = 0; frame < 49; ++frame) {
    auto found = Starting(Frame(), "sprite 192 100 1 1 8 0 ");
    ASSERT_EQ(found.size(), 1u);
    arrows.push_back(found[0]);
  }
  auto colourOf = [](const std::string& line) {
    std::istringstream in(line);
    std::string word;
    for (int i = 0; i < 10; ++i) in >> word;
    return word;
  };
  EXPECT_EQ(colourOf(arrows[0]), "ff0500fa");   // power 5
  EXPECT_EQ(colourOf(arrows[48]), "fff5000a");  // power 245
  Frame();
  EXPECT_EQ(RoundControl.throwPower, 0);  // wrapped
  auto wrapped = Starting(Frame(), "sprite 192 100 1 1 8 0 ");
  EXPECT_EQ(RoundControl.throwPower, 5);
  ASSERT_EQ(wrapped.size(), 1u);
}

TEST_F(Scenes, ArrowAtPowerZeroIsOpaqueBlue) {
  PassTitle();
  Frame();
  Click();
  Frame();
  InputState.current.mouseLeft = 1;
  for (int frame = 0; frame < 49; ++frame) Frame();
  ASSERT_EQ(RoundControl.throwPower, 245);
  auto lines = Frame();
  ASSERT_EQ(RoundControl.throwPower, 0);
  bool found = false;
  for (const auto& line : lines)
    if (line.find(" ff0000ff 240 64 16 32") != std::string::npos) found = true;
  EXPECT_TRUE(found);
}

TEST_F(Scenes, ReleaseThrowsTheBrickWithTheChargedPowerAndHeading) {
  PassTitle();
  Frame();
  InputState.current.mouseX = 200;  // right of the aiming origin (64, 160): bearing 90
  InputState.current.mouseY = 160;
  Click();
  Frame();
  InputState.current.mouseLeft = 1;
  for (int frame = 0; frame < 47; ++frame) Frame();  // power 235
  Release();
  Frame();  // power 240, thrown
  EXPECT_EQ(RoundControl.throwPhase, Flight);
  EXPECT_EQ(RoundControl.bricksLeft, 9);
  EXPECT_EQ(ObjectTable[0].state, Released);
  ASSERT_TRUE(ObjectTable[1].active);
  EXPECT_EQ(ObjectTable[1].kind, Brick);
  EXPECT_TRUE(ObjectTable[1].launched);   // its first step ran in the same frame
  EXPECT_GT(ObjectTable[1].velX, 11.0f);  // launch power 24: 12 pixels a frame to the right
}

TEST_F(Scenes, AClickInFlightIsIgnored) {
  PassTitle();
  Frame();
  Click();
  Frame();
  Release();
  Frame();  // thrown at power 5: launch power 0, the brick drops
  ASSERT_EQ(RoundControl.throwPhase, Flight);
  Click();
  Frame();
  Release();
  while (RoundControl.throwPhase == Flight) Frame();
  EXPECT_EQ(RoundControl.throwPhase, Aim);
  Frame();
  EXPECT_EQ(RoundControl.throwPhase, Aim);  // the click during the flight was not remembered
}

TEST_F(Scenes, AfterTheTenthThrowTheOutOfBricksLinesShowOnceEverythingRests) {
  PassTitle();
  Frame();
  for (int brick = 0; brick < 10; ++brick) {
    Click();
    Frame();
    Release();
    Frame();
    for (int guard = 0; RoundControl.throwPhase == Flight && RoundStats.anyMoving; ++guard) {
      ASSERT_LT(guard, 5000);
      Frame();
    }
    if (RoundControl.bricksLeft > 0) {
      while (RoundControl.throwPhase != Aim) Frame();
    }
  }
  EXPECT_EQ(RoundControl.bricksLeft, 0);
  auto texts = Starting(Frame(), "text ");
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_NE(texts[1].find("残りレンガ 0個\""), std::string::npos) << texts[1];
  EXPECT_EQ(texts[2], "text 9 29 64000000 0 \"投げれるレンガは全部で10個だよ！\"");
  EXPECT_EQ(texts[4], "text 8 28 ffff0000 0 \"投げれるレンガは全部で10個だよ！\"");
  EXPECT_EQ(texts[5], "text 8 44 ffff0000 0 \"Ｘキーを押すと最初からやりなおせるよ！\"");
  Click();
  Frame();
  EXPECT_EQ(RoundControl.throwPhase, Flight);  // no more throws
}

// X restarts the round on the frame it goes down; held on, it changes
// nothing: a throw made while it is held stays thrown and counted.
TEST_F(Scenes, HoldingXRestartsTheRoundOnceOnly) {
  PassTitle();
  Frame();
  Click();
  Frame();
  Release();
  Frame();  // a first brick thrown
  ASSERT_EQ(RoundControl.bricksLeft, 9);
  InputState.current.button2 = 1;
  InputState.pressed.button2 = 1;
  Frame();
  EXPECT_EQ(RoundControl.bricksLeft, 10) << "X went down: a new round";
  InputState.pressed.button2 = 0;  // held: the edge is gone, the key is still down
  Frame();
  Click();
  Frame();
  Release();
  Frame();
  for (int frame = 0; frame < 10; ++frame) Frame();
  EXPECT_EQ(RoundControl.throwPhase, Flight);
  EXPECT_EQ(RoundControl.bricksLeft, 9) << "the throw made with X held";
}

TEST_F(Scenes, XDrawsItsFrameWithTheOldCameraAndTheNextAtZero) {
  PassTitle();
  Frame();
  RoundStats.flightFrontX = 400;
  RoundControl.throwPhase = Flight;
  InputState.pressed.button2 = 1;
  auto lines = Frame();
  InputState.pressed.button2 = 0;
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "sprite 48 208 1 1 0 0 0 0 ffffffff 32 128 32 32");  // tile 0 at offset 240
  EXPECT_EQ(RoundControl.throwPhase, Aim);
  EXPECT_EQ(RoundControl.bricksLeft, 10);
  EXPECT_EQ(Starting(lines, "text ")[1], kHeadsUpZero);
  lines = Frame();
  EXPECT_EQ(ScrollOffset.x, 0);
  EXPECT_EQ(lines[1], "sprite 288 208 1 1 0 0 0 0 ffffffff 32 128 32 32");
}

}  // namespace
