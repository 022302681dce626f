// What a pad's controls are to the game: the stick's speed curve, the
// buttons in the game and in a dialog, and the hold-free left button.
#include "platform/pad_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct SpeedCase {
  double deflection;
  double widthsPerSecond;
};

// clang-format off
const SpeedCase kSpeedCases[] = {
    {0.0,    0.0},
    {0.15,   0.0},     // the dead zone's edge
    {0.235,  0.01},    // a light push: about 3 pixels a second across 320
    {0.575,  0.25},
    {1.0,    1.0},     // full: the picture's width in a second
    {1.4,    1.0},     // a square pad's corner reads past 1
};
// clang-format on

TEST(StickSpeed, GrowsWithTheSquareOfThePushBeyondTheDeadZone) {
  for (const SpeedCase& c : kSpeedCases) {
    EXPECT_NEAR(pad::StickSpeed(c.deflection), c.widthsPerSecond, 1e-9) << "deflection " << c.deflection;
  }
}

TEST(StickSpeed, NeverSlowsDownAsThePushGrows) {
  double previous = 0;
  for (int step = 0; step <= 100; ++step) {
    double speed = pad::StickSpeed(step / 100.0);
    EXPECT_GE(speed, previous);
    previous = speed;
  }
}

struct VelocityCase {
  double x, y;
  pad::Velocity expected;
};

// clang-format off
const VelocityCase kVelocityCases[] = {
    {0.1,   0.1,  {0, 0}},            // at rest inside the dead zone
    {1.0,   0.0,  {1, 0}},
    {0.0,  -1.0,  {0, -1}},           // up
    {-0.6,  0.8,  {-0.6, 0.8}},       // full, along its direction
    {0.3,   0.4,  {0.1017, 0.1356}},   // half way: 0.17 widths a second
};
// clang-format on

TEST(StickVelocity, FollowsTheStickDirectionAtItsSpeed) {
  for (const VelocityCase& c : kVelocityCases) {
    pad::Velocity velocity = pad::StickVelocity(c.x, c.y);
    EXPECT_NEAR(velocity.x, c.expected.x, 1e-3) << c.x << ", " << c.y;
    EXPECT_NEAR(velocity.y, c.expected.y, 1e-3) << c.x << ", " << c.y;
  }
}

struct MeaningCase {
  pad::Button button;
  bool leftButton;
  WPARAM key;
  pad::DialogInput inDialog;
};

// Every button, so that a new one is given a meaning on purpose; none quits.
// clang-format off
const MeaningCase kMeaningCases[] = {
    {pad::Button::South,         true,  0,     pad::DialogInput::Press},
    {pad::Button::RightTrigger,  true,  0,     pad::DialogInput::None},
    {pad::Button::West,          false, 'X',   pad::DialogInput::None},
    {pad::Button::North,         false, VK_F1, pad::DialogInput::None},
    {pad::Button::Back,          false, VK_F2, pad::DialogInput::None},
    {pad::Button::East,          false, 0,     pad::DialogInput::None},
    {pad::Button::Start,         false, 0,     pad::DialogInput::DefaultButton},
    {pad::Button::LeftShoulder,  false, 0,     pad::DialogInput::None},
    {pad::Button::RightShoulder, false, 0,     pad::DialogInput::None},
    {pad::Button::Up,            false, 0,     pad::DialogInput::Previous},
    {pad::Button::Left,          false, 0,     pad::DialogInput::Previous},
    {pad::Button::Down,          false, 0,     pad::DialogInput::Next},
    {pad::Button::Right,         false, 0,     pad::DialogInput::Next},
};
// clang-format on

TEST(PadButtons, StandForTheMouseButtonTheKeysAndTheDialogsControls) {
  ASSERT_EQ(std::size(kMeaningCases), static_cast<size_t>(pad::kButtonCount));
  for (const MeaningCase& c : kMeaningCases) {
    pad::GameInput input = pad::GameInputOf(c.button);
    EXPECT_EQ(input.leftButton, c.leftButton) << static_cast<int>(c.button);
    EXPECT_EQ(input.key, c.key) << static_cast<int>(c.button);
    EXPECT_NE(input.key, static_cast<WPARAM>(VK_ESCAPE));
    EXPECT_EQ(pad::DialogInputOf(c.button), c.inDialog) << static_cast<int>(c.button);
  }
}

struct StickCase {
  int previous;
  double axis;
  int direction;
};

// clang-format off
const StickCase kStickCases[] = {
    {0,   0.0,  0},
    {0,   0.5,  0},   // between the thresholds: stays released
    {0,   0.6,  1},
    {1,   0.5,  1},   // between the thresholds: stays pressed
    {1,   0.3,  0},
    {0,  -0.7, -1},
    {-1, -0.4, -1},
    {1,  -0.9, -1},   // flicked across
};
// clang-format on

TEST(DialogStick, PressesADirectionWithoutChatter) {
  for (const StickCase& c : kStickCases) {
    EXPECT_EQ(pad::DialogStickDirection(c.previous, c.axis), c.direction) << c.previous << " " << c.axis;
  }
}

struct HoldCase {
  bool holdFree;
  std::vector<bool> presses;  // the player's button: down (true) or up
  std::vector<pad::ButtonChange> changes;
};

using Change = pad::ButtonChange;

// clang-format off
const HoldCase kHoldCases[] = {
    {false, {true, false},              {Change::Down, Change::Up}},
    {false, {false},                    {Change::Up}},   // a release from outside goes on as it came
    {true,  {true, false, true, false}, {Change::Down, Change::None, Change::Up, Change::None}},
    {true,  {false, true},              {Change::None, Change::Down}},
    {true,  {true, true},               {Change::Down, Change::Up}},  // a second source's press
};
// clang-format on

TEST(HoldFree, OnePressStartsTheHoldTheNextEndsIt) {
  for (const HoldCase& c : kHoldCases) {
    bool held = false;
    std::vector<Change> changes;
    for (bool pressed : c.presses) changes.push_back(pad::LeftButtonChange(c.holdFree, pressed, &held));
    EXPECT_EQ(changes, c.changes) << (c.holdFree ? "hold-free" : "held");
  }
}

}  // namespace
