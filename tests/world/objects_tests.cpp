/*
 * Exercises the fixed table of object slots through SpawnObject, FreeObject, ResetObjects and
 * SetObjectSprite. Spawning claims the first inactive slot and returns its index, while freeing
 * and resetting only clear the active flag, so a slot's old contents outlive its occupant. The
 * fixture clears the table around each test, and whole records are compared byte by byte to catch
 * stray writes.
 */
#include <cstring>

#include "tests/world/world_fixture.h"

namespace {

using ObjectTable_ = WorldTest;

// Byte for byte, padding included: a slot the table did not write keeps every
// byte it had.
bool SameBytes(const ObjectRecord& a, const ObjectRecord& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;  // NOLINT(bugprone-suspicious-memory-comparison)
}

TEST_F(ObjectTable_, SpawnsTakeTheLowestFreeSlot) {
  ResetObjects();
  EXPECT_EQ(SpawnObject(0, 0, 0, Thrower, 0, 0), 0);
  EXPECT_EQ(SpawnObject(48, 40, 0, Brick, 5, 315), 1);
  for (int expected = 2; expected <= 5; ++expected) {
    EXPECT_EQ(SpawnObject(0, 0, 0, Puff, 0, 1), expected);
  }
  FreeObject(3);
  // Slots 4 and 5 are still taken, so the hole at 3 is filled first and the next spawn goes to 6.
  EXPECT_EQ(SpawnObject(0, 0, 0, Puff, 0, 1), 3);
  EXPECT_EQ(SpawnObject(0, 0, 0, Puff, 0, 1), 6);
}

TEST_F(ObjectTable_, SpawnSetsTheMotionFieldsAndKeepsTheSprite) {
  // The slot is filled with leftovers but stays inactive, so the spawn below must pick it.
  ObjectRecord& slot = ObjectTable[0];
  slot.velX = 3;
  slot.velHeight = -2;
  slot.rotation = 1.5f;
  slot.scaleX = 2;
  slot.scaleY = 2;
  slot.state = 2;
  slot.timer = 7;
  slot.launched = true;
  slot.textureSlot = 4;
  slot.srcLeft = 225;
  slot.srcTop = 33;
  slot.srcWidth = 14;
  slot.srcHeight = 16;
  slot.colour = 0x80FFFFFF;
  slot.drawPlaced = true;

  ASSERT_EQ(SpawnObject(48, 40, 0.5f, Brick, 24, 315.12106f), 0);
  const ObjectRecord& brick = ObjectTable[0];
  EXPECT_TRUE(brick.active);
  EXPECT_EQ(brick.kind, Brick);
  EXPECT_EQ(brick.x, 48.0f);
  EXPECT_EQ(brick.height, 40.0f);
  EXPECT_EQ(brick.depth, 0.5f);
  EXPECT_EQ(brick.velX, 0.0f);
  EXPECT_EQ(brick.velHeight, 0.0f);
  EXPECT_EQ(brick.rotation, 0.0f);
  EXPECT_EQ(brick.scaleX, 1.0f);
  EXPECT_EQ(brick.scaleY, 1.0f);
  EXPECT_EQ(brick.state, 0);
  EXPECT_EQ(brick.timer, 0);
  // The texture slot is cleared although the source rectangle and colour are kept.
  EXPECT_EQ(brick.textureSlot, 0);
  EXPECT_FALSE(brick.launched);
  EXPECT_EQ(brick.hits, 24);
  EXPECT_EQ(brick.heading, 315.12106f);
  // What the previous occupant left behind.
  EXPECT_EQ(brick.srcLeft, 225);
  EXPECT_EQ(brick.srcTop, 33);
  EXPECT_EQ(brick.srcWidth, 14);
  EXPECT_EQ(brick.srcHeight, 16);
  EXPECT_EQ(brick.colour, 0x80FFFFFFu);
  EXPECT_TRUE(brick.drawPlaced);
}

TEST_F(ObjectTable_, FullTableSpawnsNothing) {
  for (int32_t slot = 0; slot < kObjectSlotCount; ++slot) {
    // Each slot gets its own x and hits, so an overwritten record would differ from the saved
    // copy.
    ASSERT_EQ(SpawnObject(static_cast<float>(slot), 1, 0, Fragment, slot, 2), slot);
  }
  ObjectRecord before[kObjectSlotCount];
  std::memcpy(before, ObjectTable, sizeof before);
  // A full table is reported as kObjectSlotCount, one past the last valid index. A caller must
  // test for it before indexing the table with the result.
  EXPECT_EQ(SpawnObject(99, 99, 99, Brick, 1, 1), kObjectSlotCount);
  EXPECT_EQ(std::memcmp(before, ObjectTable, sizeof before), 0);  // NOLINT(bugprone-suspicious-memory-comparison)
}

TEST_F(ObjectTable_, ResetTouchesOnlyActive) {
  for (int32_t slot = 0; slot < 10; ++slot) {
    SpawnObject(static_cast<float>(slot), 2, 0, Brick, 3, 45);
    ObjectTable[slot].srcWidth = 30;
    // Alternating the flag gives the reset both values to preserve.
    ObjectTable[slot].drawPlaced = slot % 2 == 0;
  }
  ObjectRecord before[kObjectSlotCount];
  std::memcpy(before, ObjectTable, sizeof before);
  ResetObjects();
  for (int32_t slot = 0; slot < kObjectSlotCount; ++slot) {
    EXPECT_FALSE(ObjectTable[slot].active);
    // The expectation is the old record with just the active flag cleared. For slots that were
    // never spawned this changes nothing, so they must stay as they were.
    ObjectRecord expected = before[slot];
    expected.active = false;
    EXPECT_TRUE(SameBytes(ObjectTable[slot], expected)) << "slot " << slot;
  }
  // Old contents do not keep a slot from being reused, so numbering starts again at 0.
  EXPECT_EQ(SpawnObject(0, 0, 0, Thrower, 0, 0), 0);
  EXPECT_EQ(SpawnObject(0, 0, 0, Thrower, 0, 0), 1);
}

TEST_F(ObjectTable_, FreeingAFreeSlotChangesNothing) {
  ObjectRecord before = ObjectTable[5];
  // Slot 5 was never spawned, so freeing an inactive slot must be harmless.
  FreeObject(5);
  EXPECT_TRUE(SameBytes(before, ObjectTable[5]));
}

TEST_F(ObjectTable_, SetObjectSpriteTakesWidthBeforeHeight) {
  // The position, scale, rotation and rectangle arguments all differ, so any two swapped would
  // fail a check. The last two are width 30, then height 20.
  SetObjectSprite(7, 1, 2, 3, 4, 5, 6, 0, 0xFF102030, 225, 33, 30, 20);
  const ObjectRecord& object = ObjectTable[7];
  EXPECT_EQ(object.x, 1.0f);
  EXPECT_EQ(object.height, 2.0f);
  EXPECT_EQ(object.depth, 3.0f);
  EXPECT_EQ(object.scaleX, 4.0f);
  EXPECT_EQ(object.scaleY, 5.0f);
  EXPECT_EQ(object.rotation, 6.0f);
  EXPECT_EQ(object.colour, 0xFF102030u);
  EXPECT_EQ(object.srcLeft, 225);
  EXPECT_EQ(object.srcTop, 33);
  EXPECT_EQ(object.srcWidth, 30);
  EXPECT_EQ(object.srcHeight, 20);
  // Setting a sprite does not claim the slot, so a later spawn may still take it.
  EXPECT_FALSE(object.active);
}

}  // namespace
