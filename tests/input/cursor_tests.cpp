/*
 * Checks where the cursor sprite is drawn and how it lags behind the mouse. The tests move the
 * mouse, then DrawnFrame runs one input update and one draw and returns the recorded sprite line.
 * The draw shows the position stored before it and then stores the new one, so a mouse move
 * appears one call later.
 */
#include <gtest/gtest.h>

#include <string>

#include "input/cursor.h"
#include "platform/recorder.h"
#include "tests/input/input_fixture.h"

namespace {

class CursorTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    cursorPosition = CursorPosition{320.0f, 0.0f};
    recorder::SetCapture(&trace_);
  }
  void TearDown() override {
    recorder::SetCapture(nullptr);
    cursorPosition = CursorPosition{320.0f, 0.0f};
    InputTest::TearDown();
  }

  // The cursor's sprite line of one frame.
  std::string DrawnFrame() {
    trace_.clear();
    Frame();
    DrawCursor();
    return trace_;
  }

  // The corner is the position less 16, half the 32 pixel sprite: (50, 30) gives "34" and "14".
  static std::string SpriteAt(const char* x, const char* y) {
    return std::string("sprite ") + x + " " + y + " 1 1 0 0 0 0 ffffffff 0 64 32 32\n";
  }

  std::string trace_;
};

TEST_F(CursorTest, FirstFrameDrawsAtTheTopRightCorner) {
  MoveCursor(100, 100);
  EXPECT_EQ(DrawnFrame(), SpriteAt("304", "-16"));
}

TEST_F(CursorTest, FollowsTheMouseOneFrameBehind) {
  MoveCursor(100, 60);  // logical (50, 30) in mode 2
  DrawnFrame();
  MoveCursor(300, 200);
  EXPECT_EQ(DrawnFrame(), SpriteAt("34", "14"));
  EXPECT_EQ(DrawnFrame(), SpriteAt("134", "84"));
  EXPECT_EQ(cursorPosition.x, 150.0f);
  EXPECT_EQ(cursorPosition.y, 100.0f);
}

TEST_F(CursorTest, AtTheClampLimitsHalfTheSpriteIsOutside) {
  MoveCursor(2000, 2000);
  DrawnFrame();
  EXPECT_EQ(DrawnFrame(), SpriteAt("304", "224"));
  MoveCursor(-50, -50);
  DrawnFrame();
  EXPECT_EQ(DrawnFrame(), SpriteAt("-16", "-16"));
}

}  // namespace
