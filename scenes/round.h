// The game round: aiming, charging, throwing, the camera, the heads-up line
// and the help lines.
#pragma once

#include <cstdint>

enum RoundPhase : int32_t { SetUp = 0, Playing = 1 };
enum ThrowPhase : int32_t { Aim = 0, Charge = 1, Flight = 2 };

struct RoundControlRecord {
  int32_t phase;       // a RoundPhase
  int32_t throwPhase;  // a ThrowPhase
  int32_t throwPower;
  int32_t bricksLeft;
};

extern RoundControlRecord RoundControl;

void RunGameRound();
