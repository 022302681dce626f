// Puts the whole object world back to its program-start state around each test.
#pragma once

#include <gtest/gtest.h>

#include "tests/world/recording_calls.h"
#include "world/behaviour.h"
#include "world/draw_order.h"
#include "world/objects.h"
#include "world/random.h"

inline void ClearWorld() {
  for (ObjectRecord& object : ObjectTable) {
    object = ObjectRecord{};
  }
  DrawList = DrawListRecord{};
  RoundStats = RoundStatsRecord{};
  ScrollOffset = ScrollOffsetRecord{};
  SeedRandom(1);
  ClearRecordedCalls();
}

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearWorld(); }
  void TearDown() override { ClearWorld(); }

  // One frame as the game round runs it.
  static void RunFrame() {
    UpdateObjects();
    DrawObjects();
  }

  // A launched brick at rest on the ground, as a finished throw leaves it.
  static int32_t RestingBrick(float x) {
    int32_t slot = SpawnObject(x, 0, 0, Brick, 0, 0);
    ObjectRecord& brick = ObjectTable[slot];
    brick.launched = true;
    brick.srcWidth = 30;
    brick.srcHeight = 30;
    return slot;
  }
};
