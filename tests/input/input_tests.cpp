/*
 * Tests the frame's input update from start-up to release: keys become a direction and four
 * buttons, and the mouse becomes a clamped logical position. The tests set keys and mouse in the
 * headless platform, call Frame and read the records in InputState, where current is this frame,
 * previous is a copy of the last one and pressed holds what newly went down. Edges come from
 * comparing two frames, so the number and order of Frame calls matter as much as the keys held.
 * Other tests make a single DirectInput call fail and check that start-up stops, or that the frame
 * carries on with its keys up.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/input/input_fixture.h"

namespace {

struct DirectionCase {
  const char* name;
  std::vector<uint8_t> keys;
  // Laid out as on a numeric keypad: 8 is up, 2 down, 4 left, 6 right, the odd numbers but 5 are
  // the diagonals, and 5 is no direction.
  int8_t direction;
};

class DirectionTest : public InputTest, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(DirectionTest, KeysGiveTheKeypadCode) {
  for (uint8_t code : GetParam().keys) Hold({code});
  Frame();
  EXPECT_EQ(InputState.current.direction, GetParam().direction);
}

// The two axes are settled apart, and opposite keys do not cancel out: down wins over up and right
// over left. Up, down and left together therefore give down-left, 1, and all four keys give
// down-right, 3.
INSTANTIATE_TEST_SUITE_P(Keys, DirectionTest,
                         ::testing::Values(DirectionCase{"None", {}, 5}, DirectionCase{"Up", {DIK_UP}, 8},
                                           DirectionCase{"Down", {DIK_DOWN}, 2}, DirectionCase{"Left", {DIK_LEFT}, 4},
                                           DirectionCase{"Right", {DIK_RIGHT}, 6},
                                           DirectionCase{"UpLeft", {DIK_UP, DIK_LEFT}, 7},
                                           DirectionCase{"UpRight", {DIK_UP, DIK_RIGHT}, 9},
                                           DirectionCase{"DownLeft", {DIK_DOWN, DIK_LEFT}, 1},
                                           DirectionCase{"DownRight", {DIK_DOWN, DIK_RIGHT}, 3},
                                           DirectionCase{"DownBeatsUp", {DIK_UP, DIK_DOWN}, 2},
                                           DirectionCase{"RightBeatsLeft", {DIK_LEFT, DIK_RIGHT}, 6},
                                           DirectionCase{"UpDownLeft", {DIK_UP, DIK_DOWN, DIK_LEFT}, 1},
                                           DirectionCase{"UpDownRight", {DIK_UP, DIK_DOWN, DIK_RIGHT}, 3},
                                           DirectionCase{"LeftRightUp", {DIK_LEFT, DIK_RIGHT, DIK_UP}, 9},
                                           DirectionCase{"LeftRightDown", {DIK_LEFT, DIK_RIGHT, DIK_DOWN}, 3},
                                           DirectionCase{"AllFour", {DIK_UP, DIK_DOWN, DIK_LEFT, DIK_RIGHT}, 3},
                                           DirectionCase{"OtherKeysAreNoDirection", {0x1E, 0x48, 0x50}, 5}),
                         [](const auto& info) { return info.param.name; });

struct ButtonCase {
  const char* name;
  uint8_t key;
  // A pointer to member, so that one test body can check the same button in the current and the
  // pressed record.
  uint8_t InputRecord::*button;
};

class ButtonTest : public InputTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonTest, KeySetsItsButtonAndOnlyThat) {
  Hold({GetParam().key});
  Frame();
  // All four buttons are compared, with 1 expected just for the one under test, so a key that also
  // set a neighbouring button would fail here.
  for (uint8_t InputRecord::*button :
       {&InputRecord::button1, &InputRecord::button2, &InputRecord::button3, &InputRecord::button4}) {
    EXPECT_EQ(InputState.current.*button, button == GetParam().button ? 1 : 0);
  }
  EXPECT_EQ(InputState.current.direction, 5);
}

// Return, Z and Space share button1, while the other three buttons have one key apiece.
INSTANTIATE_TEST_SUITE_P(Keys, ButtonTest,
                         ::testing::Values(ButtonCase{"Return", DIK_RETURN, &InputRecord::button1},
                                           ButtonCase{"Z", DIK_Z, &InputRecord::button1},
                                           ButtonCase{"Space", DIK_SPACE, &InputRecord::button1},
                                           ButtonCase{"X", DIK_X, &InputRecord::button2},
                                           ButtonCase{"C", DIK_C, &InputRecord::button3},
                                           ButtonCase{"V", DIK_V, &InputRecord::button4}),
                         [](const auto& info) { return info.param.name; });

// Every button's edge comes on the first frame its key is held, and again
// only after a release.
TEST_P(ButtonTest, EdgeOnlyOnTheFrameTheKeyGoesDown) {
  uint8_t InputRecord::*button = GetParam().button;
  // A frame with no key held comes first, so the edge below is measured against an ordinary idle
  // frame and not against the zeroed records of start-up.
  Frame();
  Hold({GetParam().key});
  Frame();
  EXPECT_EQ(InputState.pressed.*button, 1) << "the first frame held";
  for (int frame = 1; frame < 4; ++frame) {
    Frame();
    EXPECT_EQ(InputState.pressed.*button, 0) << "frame " << frame << " held";
    EXPECT_EQ(InputState.current.*button, 1) << "frame " << frame << " held";
  }
  // The key has to be seen up for one whole frame. Without the Frame after the release, the update
  // would find the button down in both records and give no second edge.
  ReleaseAllKeys();
  Frame();
  EXPECT_EQ(InputState.pressed.*button, 0) << "released";
  Hold({GetParam().key});
  Frame();
  EXPECT_EQ(InputState.pressed.*button, 1) << "held again";
}

// A direction edge needs 5 in the previous record, but zeroed records hold 0 there, so up held
// from the very start gives no edge. For a button 0 already means up, so X does give one.
TEST_F(InputTest, FirstUpdateGivesNoDirectionEdgeButGivesButtonEdges) {
  Hold({DIK_UP, DIK_X});
  Frame();
  EXPECT_EQ(InputState.previous.direction, 0) << "the records start all zero";
  EXPECT_EQ(InputState.current.direction, 8);
  EXPECT_EQ(InputState.pressed.direction, 5);
  EXPECT_EQ(InputState.pressed.button2, 1);
}

TEST_F(InputTest, DirectionEdgeComesOnlyFromNoDirection) {
  Frame();
  Hold({DIK_UP});
  Frame();
  EXPECT_EQ(InputState.pressed.direction, 8) << "first frame held";
  Frame();
  EXPECT_EQ(InputState.pressed.direction, 5) << "still held";
  // Hold only adds keys. Up is still down here, which makes the direction 7 and not 4.
  Hold({DIK_LEFT});
  Frame();
  EXPECT_EQ(InputState.current.direction, 7);
  EXPECT_EQ(InputState.pressed.direction, 5) << "from up to up-left without passing through no direction";
  ReleaseAllKeys();
  // This idle frame puts 5 into the record that the next update compares with. Without it the
  // change from 7 to 3 would be one more move between directions and give no edge.
  Frame();
  Hold({DIK_DOWN, DIK_RIGHT});
  Frame();
  EXPECT_EQ(InputState.pressed.direction, 3);
}

TEST_F(InputTest, ButtonEdgeOnlyOnTheFrameItGoesDown) {
  Frame();
  Hold({DIK_C});
  Frame();
  EXPECT_EQ(InputState.pressed.button3, 1);
  Frame();
  EXPECT_EQ(InputState.pressed.button3, 0);
  EXPECT_EQ(InputState.current.button3, 1);
}

// Edges belong to the button, not to the key. Return already keeps button1 at 1, so adding Z
// changes nothing between the two frames.
TEST_F(InputTest, ZWhileReturnIsHeldGivesNoNewEdge) {
  Hold({DIK_RETURN});
  Frame();
  EXPECT_EQ(InputState.pressed.button1, 1);
  Hold({DIK_Z});
  Frame();
  EXPECT_EQ(InputState.current.button1, 1);
  EXPECT_EQ(InputState.pressed.button1, 0);
}

TEST_F(InputTest, PreviousIsAWholeCopyOfLastFrame) {
  Hold({DIK_LEFT, DIK_V});
  MoveCursor(100, 60);
  // Set by hand before the update, which does not touch the mouse flags, so the 1 is still in
  // current when the second frame copies that record to previous.
  InputState.current.mouseLeft = 1;
  Frame();
  const InputRecord last = InputState.current;
  ReleaseAllKeys();
  // Both the keys and the mouse change before the second frame, so previous can match the old
  // values only if it was copied before current was refilled. The old mouse pixel (100, 60) is
  // (50, 30) after halving.
  MoveCursor(0, 0);
  Frame();
  EXPECT_EQ(InputState.previous.direction, last.direction);
  EXPECT_EQ(InputState.previous.button4, 1);
  EXPECT_EQ(InputState.previous.mouseLeft, 1);
  EXPECT_EQ(InputState.previous.mouseX, 50);
  EXPECT_EQ(InputState.previous.mouseY, 30);
}

TEST_F(InputTest, UpdateLeavesTheMouseFlagsAlone) {
  InputState.current.mouseLeft = 1;
  InputState.current.mouseRight = 1;
  InputState.pressed.mouseLeft = 1;
  InputState.pressed.mouseRight = 1;
  Frame();
  EXPECT_EQ(InputState.current.mouseLeft, 1);
  EXPECT_EQ(InputState.current.mouseRight, 1);
  EXPECT_EQ(InputState.pressed.mouseLeft, 1);
  EXPECT_EQ(InputState.pressed.mouseRight, 1);
  EXPECT_EQ(InputState.pressed.mouseX, 0) << "never written";
  EXPECT_EQ(InputState.pressed.mouseY, 0) << "never written";
}

TEST_F(InputTest, ResetInputRecordKeepsTheMouse) {
  InputRecord record{3, 1, 1, 1, 1, 1, 1, 200, 100};
  ResetInputRecord(record);
  EXPECT_EQ(record.direction, 5);
  // The buttons are unsigned, so a sum of 0 proves that each of the four is 0.
  EXPECT_EQ(record.button1 + record.button2 + record.button3 + record.button4, 0);
  EXPECT_EQ(record.mouseLeft, 1);
  EXPECT_EQ(record.mouseRight, 1);
  EXPECT_EQ(record.mouseX, 200);
  EXPECT_EQ(record.mouseY, 100);
}

struct MouseCase {
  // The mode decides the scaling: a client pixel is halved in Window640x480 and taken as it is in
  // the other two modes.
  DisplayMode mode;
  LONG clientX, clientY;
  int32_t mouseX, mouseY;
};

class MouseTest : public InputTest, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(MouseTest, ClientPixelGivesLogicalPixel) {
  // SetUp has already chosen Window640x480, so the case's mode must be set after it and before
  // Frame. TearDown puts the default back for the next test.
  displayMode = GetParam().mode;
  MoveCursor(GetParam().clientX, GetParam().clientY);
  Frame();
  EXPECT_EQ(InputState.current.mouseX, GetParam().mouseX);
  EXPECT_EQ(InputState.current.mouseY, GetParam().mouseY);
}

// The upper bounds are inclusive and lie one past the last pixel, so 320 and 240 are valid
// results. Clamping follows the scaling: 642 halves to 321 and is cut to 320, while 639 halves to
// 319, rounded down, and stays.
INSTANTIATE_TEST_SUITE_P(ScalingAndClamps, MouseTest,
                         ::testing::Values(
                             // Mode 2 halves the 640 x 480 window.
                             MouseCase{Window640x480, 639, 479, 319, 239}, MouseCase{Window640x480, 1, 1, 0, 0},
                             MouseCase{Window640x480, 0, 0, 0, 0}, MouseCase{Window640x480, 301, 157, 150, 78},
                             MouseCase{Window640x480, 640, 480, 320, 240}, MouseCase{Window640x480, 642, 482, 320, 240},
                             MouseCase{Window640x480, -1, -1, 0, 0}, MouseCase{Window640x480, -300, 900, 0, 240},
                             // Modes 1 and 0 take the pixel as it is; the bounds are 320 and 240.
                             MouseCase{Window320x240, 319, 239, 319, 239}, MouseCase{Window320x240, 320, 240, 320, 240},
                             MouseCase{Window320x240, 321, 241, 320, 240}, MouseCase{Window320x240, 639, 479, 320, 240},
                             MouseCase{Window320x240, -1, 5, 0, 5}, MouseCase{Window320x240, 7, -20, 7, 0},
                             MouseCase{FullScreen320x240, 160, 120, 160, 120},
                             MouseCase{FullScreen320x240, 500, -3, 320, 0},
                             MouseCase{FullScreen320x240, -8, 300, 0, 240}));

struct FailureCase {
  fault::Name fault;
};

class KeyboardFailureTest : public InputTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(KeyboardFailureTest, LeavesAllKeysUpButTheMouseStillMoves) {
  Hold({DIK_UP, DIK_RETURN, DIK_X, DIK_C, DIK_V});
  Frame();
  ASSERT_EQ(InputState.current.direction, 8);
  // Armed after a good frame, so the failure hits an update that had keys down a moment before. It
  // must not leave those old keys standing in current.
  fault::Fail(GetParam().fault, 1);
  // The mouse does not depend on the keyboard device: (200, 100) must still arrive as (100, 50) in
  // the failed frame.
  MoveCursor(200, 100);
  Frame();
  EXPECT_EQ(InputState.current.direction, 5);
  EXPECT_EQ(
      InputState.current.button1 + InputState.current.button2 + InputState.current.button3 + InputState.current.button4,
      0);
  EXPECT_EQ(InputState.current.mouseX, 100);
  EXPECT_EQ(InputState.current.mouseY, 50);
  // The keys were held all along, but the failed frame recorded them as up. This frame therefore
  // sees them go down again and reports fresh edges, so one failed read can repeat a press.
  Frame();
  EXPECT_EQ(InputState.current.direction, 8) << "the next frame reads the keyboard again";
  EXPECT_EQ(InputState.pressed.direction, 8) << "coming back from no direction is an edge";
  EXPECT_EQ(InputState.pressed.button2, 1);
}

INSTANTIATE_TEST_SUITE_P(Faults, KeyboardFailureTest,
                         ::testing::Values(FailureCase{"IDirectInputDevice8::Acquire"},
                                           FailureCase{"IDirectInputDevice8::GetDeviceState"}),
                         [](const auto& info) {
                           std::string name(info.param.fault.text());
                           // Test names may hold only letters, digits and underscores, so the part
                           // up to and including "::" is cut off, leaving "Acquire" for instance.
                           return name.substr(name.find("::") + 2);
                         });

// Not built on InputTest, whose SetUp demands that InitInput succeeds. The window is therefore
// made and destroyed in the test itself.
class InitFailureTest : public ::testing::TestWithParam<fault::Name> {};

TEST_P(InitFailureTest, FailingStepStopsStartUp) {
  headless::ResetWorld();
  mainWindow = CreateTestWindow();
  fault::Fail(GetParam(), 1);
  EXPECT_FALSE(InitInput());
  // ReleaseInput also has to cope with a start-up that stopped partway. When SetCooperativeLevel
  // fails, for example, the device already exists and must go before InitInput runs again.
  ReleaseInput();
  fault::ClearAll();
  EXPECT_TRUE(InitInput()) << "the same steps work once the fault is gone";
  ReleaseInput();
  DestroyWindow(mainWindow);
  mainWindow = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Steps, InitFailureTest,
                         ::testing::Values(fault::Name("DirectInput8Create"),
                                           fault::Name("IDirectInput8::CreateDevice"),
                                           fault::Name("IDirectInputDevice8::SetDataFormat"),
                                           fault::Name("IDirectInputDevice8::SetCooperativeLevel")),
                         [](const auto& info) {
                           std::string name(info.param.text());
                           // "DirectInput8Create" has no "::" and is kept whole from position 0;
                           // the others lose their interface name.
                           return name.substr(name.find(':') == std::string::npos ? 0 : name.find("::") + 2);
                         });

TEST(InitInputAcquire, FailingFirstAcquireStillStartsAndTheFrameAcquiresAgain) {
  headless::ResetWorld();
  InputState = InputStateRecords{};
  mainWindow = CreateTestWindow();
  // A keyboard that cannot be acquired yet is no start-up error, unlike the steps of
  // InitFailureTest, because the frame's update acquires it again.
  fault::Fail("IDirectInputDevice8::Acquire", 1);
  EXPECT_TRUE(InitInput());
  headless::keyboardState[DIK_SPACE] = 0x80;
  // Called directly because Frame belongs to the fixture. The origin of 0, 0 will do, as the mouse
  // is not checked.
  UpdateInput(0, 0);
  EXPECT_EQ(InputState.current.button1, 1);
  ReleaseInput();
  DestroyWindow(mainWindow);
  mainWindow = nullptr;
  // There is no TearDown here, so the faults, the headless world and the global records are put
  // back by hand for the tests that follow.
  fault::ClearAll();
  headless::ResetWorld();
  InputState = InputStateRecords{};
}

TEST_F(InputTest, AfterReleaseEveryKeyIsUp) {
  Hold({DIK_UP});
  ReleaseInput();
  ReleaseInput();  // a second release finds nothing to release
  MoveCursor(20, 40);
  // The update has to work with no keyboard device at all: the held key reads as up, and the mouse
  // is still halved from (20, 40) to (10, 20). TearDown then releases once more.
  Frame();
  EXPECT_EQ(InputState.current.direction, 5);
  EXPECT_EQ(InputState.current.mouseX, 10);
  EXPECT_EQ(InputState.current.mouseY, 20);
}

}  // namespace
