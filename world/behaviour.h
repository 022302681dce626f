// One step per frame for every object: the thrower's pose, the bricks'
// launch, flight, impacts and breaking, the fragments, the dust puffs; and
// the round-wide distances and motion flag the game round reads.
#pragma once

#include <cstdint>

#include "world/objects.h"

struct RoundStatsRecord {
  int32_t furthestX;
  int32_t flightFrontX;
  bool anyMoving;
};

extern RoundStatsRecord RoundStats;

// The thrower's state field, written by the game round.
enum ThrowerPose : int32_t {
  Ready = 0,
  Winding = 1,
  Released = 2,
};

// Steps every active slot in ascending order and prepares the frame's DrawList.
void UpdateObjects();

void StepThrower(int32_t slot);
void StepBrick(int32_t slot);
void StepFragment(int32_t slot);
void StepPuff(int32_t slot);
// Turns the spawn power (hits) and heading into a velocity, once.
void LaunchObject(ObjectRecord& object);
