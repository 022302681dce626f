/*
 * Runs one frame of the brick-throwing round at each call of RunGameRound. The frame places the
 * camera, draws the background, handles a restart, runs the current throw phase and ends with the
 * text on top. The throw phases go from Aim to Charge to Flight and back to Aim while bricks are
 * left. RoundControl carries the phase, power and brick count from frame to frame, while
 * RoundStats supplies the distances and whether anything still moves.
 */
#include "scenes/round.h"

#include <cstdio>

#include "gfx/sprites.h"
#include "gfx/text.h"
#include "input/input.h"
#include "platform/shift_jis_literal.h"
#include "scenes/background.h"
#include "world/behaviour.h"
#include "world/draw_order.h"
#include "world/float32.h"
#include "world/geometry.h"
#include "world/objects.h"

// Starts zeroed, which is SetUp and Aim, so the first frame sets up the round.
RoundControlRecord RoundControl;

namespace {

constexpr int32_t kBricksPerRound = 10;
constexpr int32_t kThrowerSlot = 0;
constexpr int32_t kCameraLead = 160;
constexpr int32_t kPowerStep = 5;
constexpr int32_t kPowerPeriod = 250;
constexpr float kAimOriginX = 64.0f;
constexpr float kAimOriginY = 160.0f;
constexpr double kArrowRadiansPerDegree = 0.01746;
constexpr int32_t kDistanceOrigin = 48;
constexpr int32_t kPixelsPerMetre = 50;
constexpr int32_t kHelpBelowMetres = 15;
constexpr uint32_t kShadow = 0x64000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;

struct HelpLine {
  int32_t x;
  int32_t y;
  const char* text;
};

constexpr HelpLine kOutOfBricksLines[] = {
    {8, 28, "投げれるレンガは全部で10個だよ！"_sjis},
    {8, 44, "Ｘキーを押すと最初からやりなおせるよ！"_sjis},
};

constexpr HelpLine kTutorialLines[] = {
    {8, 28, "マウスの左ボタンを押していると、チカラを貯めるよ！"_sjis},
    {8, 44, "左ボタンを離すと、レンガを投げるよ！"_sjis},
    {8, 60, "矢印が赤い時ほどたくさん飛ぶよ！"_sjis},
};

// All shadows of a group first, one pixel right of and below each line,
// then the lines themselves.
template <size_t N>
void PrintHelpGroup(const HelpLine (&lines)[N], uint32_t colour) {
  for (const HelpLine& line : lines) PrintText(line.x + 1, line.y + 1, line.text, kShadow, 0);
  for (const HelpLine& line : lines) PrintText(line.x, line.y, line.text, colour, 0);
}

ObjectRecord& ThrowerRecord() { return ObjectTable[kThrowerSlot]; }

void DrawBrickInHand(float x) { DrawSprite(x, 148.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0, kWhite, 1, 1, 30, 30); }

void RestartRound() {
  RoundControl.phase = SetUp;
  RoundControl.throwPhase = Aim;
  RoundControl.throwPower = 0;
  RoundControl.bricksLeft = kBricksPerRound;
  RoundStats.anyMoving = 0;
  RoundStats.furthestX = 0;
  RoundStats.flightFrontX = 0;
}

// The thrower is spawned straight after the reset because ThrowerRecord looks for it in slot 0.
void SetUpRound() {
  RoundControl.throwPhase = Aim;
  RoundControl.bricksLeft = kBricksPerRound;
  ResetObjects();
  SpawnObject(0.0f, 0.0f, 0.0f, Thrower, 0, 0.0f);
  RoundStats.furthestX = 0;
  RoundControl.phase = Playing;
}

void RunAim() {
  UpdateObjects();
  DrawObjects();
  DrawBrickInHand(40.0f);
  if (InputState.pressed.mouseLeft) {
    ThrowerRecord().state = Winding;
    RoundControl.throwPower = 0;
    RoundControl.throwPhase = Charge;
  }
}

void RunCharge() {
  // Climbs by 5 a frame and falls from 245 back to 0, so holding the button longer does not always
  // throw harder.
  RoundControl.throwPower = (RoundControl.throwPower + kPowerStep) % kPowerPeriod;
  int32_t bearing = BearingDegrees(kAimOriginX, kAimOriginY, static_cast<float>(InputState.current.mouseX),
                                   static_cast<float>(InputState.current.mouseY));
  float arrowAngle = MulD(360 - bearing, kArrowRadiansPerDegree);
  uint32_t power = static_cast<uint32_t>(RoundControl.throwPower);
  // Opaque, with red rising as blue falls: power 0 gives 0xFF0000FF and power 245 gives
  // 0xFFF5000A.
  uint32_t arrowColour = 0xFF000000 + (power << 16) + (255 - power);
  DrawSprite(static_cast<float>(InputState.current.mouseX - 8), static_cast<float>(InputState.current.mouseY), 1.0f,
             1.0f, 8.0f, 0.0f, arrowAngle, 0, arrowColour, 240, 64, 16, 32);
  if (!InputState.current.mouseLeft) {
    // The arrow's angle turned back into degrees, so the brick's heading comes from the arrow just
    // drawn.
    float heading = DivD(MulD(arrowAngle, 180.0), kPi);
    SpawnObject(48.0f, 40.0f, 0.0f, Brick, RoundControl.throwPower / 10, heading);
    RoundControl.throwPhase = Flight;
    ThrowerRecord().state = Released;
    RoundControl.bricksLeft -= 1;
  }
  UpdateObjects();
  DrawObjects();
  int32_t handOffset = 40 - ThrowerRecord().timer / 4;
  DrawBrickInHand(static_cast<float>(handOffset));
}

void RunFlight() {
  UpdateObjects();
  DrawObjects();
  // Tested after UpdateObjects. With no bricks left the phase stays Flight until a restart.
  if (!RoundStats.anyMoving && RoundControl.bricksLeft > 0) {
    RoundControl.throwPhase = Aim;
    ThrowerRecord().state = Ready;
    // Brings the camera back to the start on the next frame.
    RoundStats.flightFrontX = 0;
  }
}

}  // namespace

void RunGameRound() {
  // Keeps the front of the flight 160 pixels from the left edge: 400 gives a scroll of 240. The
  // value is from the previous frame, as objects move later in this one.
  ScrollOffset.x = RoundStats.flightFrontX - kCameraLead;
  if (ScrollOffset.x < 0) ScrollOffset.x = 0;
  DrawBackground();

  // Restart sets the phase to SetUp, so it must precede the next test for the new round to begin
  // in this same frame.
  if (InputState.pressed.button2) RestartRound();
  if (RoundControl.phase == SetUp) SetUpRound();

  switch (RoundControl.throwPhase) {
    case Aim:
      RunAim();
      break;
    case Charge:
      RunCharge();
      break;
    case Flight:
      RunFlight();
      break;
  }

  // Whole metres, rounded down: furthestX 797 gives 749 / 50 = 14 and still shows the tutorial,
  // 798 gives 15 and hides it.
  int32_t distance = RoundStats.furthestX - kDistanceOrigin;
  if (distance < 0) distance = 0;
  int32_t metres = distance / kPixelsPerMetre;
  char headsUp[128];
  std::snprintf(headsUp, sizeof headsUp, "最大飛距離 %dm 残りレンガ %d個"_sjis, metres, RoundControl.bricksLeft);
  PrintText(10, 10, headsUp, kShadow, 1);
  PrintText(8, 8, headsUp, kWhite, 1);

  if (RoundControl.bricksLeft == 0 && !RoundStats.anyMoving) {
    PrintHelpGroup(kOutOfBricksLines, kRed);
  } else if (metres < kHelpBelowMetres) {
    PrintHelpGroup(kTutorialLines, kWhite);
  }
}
