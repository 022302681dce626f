/*
 * Calls TestBrickCollision on hand-placed objects with no update pass around it, so positions and
 * velocities are exactly those written. The function takes the slot of the moving object, looks
 * through the table for a partner and, on a hit, changes both records. Slots follow the order of
 * the Place calls, which matters wherever two partners compete.
 */
#include "world/collision.h"

#include <cmath>

#include "tests/world/world_fixture.h"

namespace {

using Collision = WorldTest;

// A launched object of the given kind with its drawn size already set.
int32_t Place(int32_t kind, float x, float height, float velX, float velHeight) {
  // Marked as launched and sized by hand, since no step runs here to do either.
  int32_t slot = SpawnObject(x, height, 0, kind, 0, 0);
  ObjectRecord& object = ObjectTable[slot];
  object.launched = true;
  object.srcWidth = kind == Fragment ? 14 : kind == Thrower ? 48 : 30;
  object.srcHeight = object.srcWidth;
  object.velX = velX;
  object.velHeight = velHeight;
  return slot;
}

// The partner gets 1.5 times the striker's sideways speed (4 becomes 6) and its vertical speed as
// it is. The striker takes over the partner's velocity and goes back by its own move: 90 - 4 = 86
// and 5 + 1 = 6.
TEST_F(Collision, StrikerAndRestingBrickTradeVelocities) {
  int32_t resting = Place(Brick, 100, 0, 0, 0);
  // The striker after its move of (4, -1).
  int32_t striker = Place(Brick, 90, 5, 4, -1);
  ASSERT_TRUE(TestBrickCollision(striker));
  EXPECT_EQ(ObjectTable[resting].velX, 6.0f);
  EXPECT_EQ(ObjectTable[resting].velHeight, -1.0f);
  EXPECT_EQ(ObjectTable[resting].x, 100.0f);
  EXPECT_EQ(ObjectTable[resting].height, 0.0f);
  EXPECT_EQ(ObjectTable[striker].velX, 0.0f);
  EXPECT_EQ(ObjectTable[striker].velHeight, 0.0f);
  EXPECT_EQ(ObjectTable[striker].x, 86.0f);
  EXPECT_EQ(ObjectTable[striker].height, 6.0f);
  EXPECT_EQ(ObjectTable[resting].hits, 0);
}

// Only what the caller takes over is cut to whole numbers: -0.7 becomes 0 and 2.9 becomes 2. The
// partner receives 1.25 * 1.5 = 1.875 and -3.5 uncut.
TEST_F(Collision, PartnerVelocitiesAreTruncated) {
  int32_t partner = Place(Brick, 100, 10, -0.7f, 2.9f);
  int32_t self = Place(Brick, 95, 12, 1.25f, -3.5f);
  ASSERT_TRUE(TestBrickCollision(self));
  EXPECT_EQ(ObjectTable[self].velX, 0.0f);
  // The zero must be positive, as a conversion through an integer gives; std::trunc would keep the
  // minus sign.
  EXPECT_FALSE(std::signbit(ObjectTable[self].velX));
  EXPECT_EQ(ObjectTable[self].velHeight, 2.0f);
  EXPECT_EQ(ObjectTable[partner].velX, 1.875f);
  EXPECT_EQ(ObjectTable[partner].velHeight, -3.5f);
}

TEST_F(Collision, OverlapIsStrict) {
  struct Case {
    float dx;
    float dHeight;
    bool hit;
  };
  // Brick half-extents are 7 and 7: boxes 14 apart only touch.
  const Case cases[] = {
      {14, 0, false}, {13.99f, 0, true}, {-14, 0, false}, {-13.99f, 0, true},
      {0, 14, false}, {0, 13.99f, true}, {0, -14, false}, {13.99f, -13.99f, true},
  };
  for (const Case& c : cases) {
    // Bricks left from earlier cases would be hit in place of this one.
    ClearWorld();
    Place(Brick, 100, 50, 0, 0);
    int32_t self = Place(Brick, 100 + c.dx, 50 + c.dHeight, 0, 0);
    EXPECT_EQ(TestBrickCollision(self), c.hit) << "offset (" << c.dx << ", " << c.dHeight << ")";
  }
}

// The caller overlaps both bricks, but the search ends at the first: slot 0 gets 2 * 1.5 = 3 and
// slot 1 keeps its 0.
TEST_F(Collision, LowerSlotWins) {
  int32_t first = Place(Brick, 100, 0, 0, 0);
  int32_t second = Place(Brick, 102, 0, 0, 0);
  int32_t self = Place(Brick, 101, 0, 2, 0);
  ASSERT_TRUE(TestBrickCollision(self));
  EXPECT_EQ(ObjectTable[first].velX, 3.0f);
  EXPECT_EQ(ObjectTable[second].velX, 0.0f);
}

TEST_F(Collision, ThrowerPuffsAndFreeSlotsAreNeverPartners) {
  Place(Thrower, 100, 0, 0, 0);
  Place(Puff, 100, 0, 0, 0);
  int32_t freed = Place(Brick, 100, 0, 0, 0);
  FreeObject(freed);
  int32_t self = Place(Brick, 100, 0, 1, 1);
  EXPECT_FALSE(TestBrickCollision(self));
  // A miss leaves the caller's position and velocity untouched.
  EXPECT_EQ(ObjectTable[self].x, 100.0f);
  EXPECT_EQ(ObjectTable[self].velX, 1.0f);
}

TEST_F(Collision, FragmentsArePartnersOnlyForACallerOnTheGround) {
  int32_t fragment = Place(Fragment, 100, 0, 0, 0);
  int32_t resting = Place(Fragment, 101, 0, 0, 0);
  EXPECT_TRUE(TestBrickCollision(resting));
  EXPECT_EQ(ObjectTable[fragment].velX, 0.0f);

  ClearWorld();
  Place(Fragment, 100, 1, 0, 0);
  int32_t airborne = Place(Fragment, 101, 1, 0, 0);
  EXPECT_FALSE(TestBrickCollision(airborne));

  ClearWorld();
  Place(Fragment, 100, 0, 0, 0);
  // A resting brick's test comes while gravity holds it at -0.2.
  int32_t brick = Place(Brick, 100, -0.2f, 0, -0.2f);
  // The boxes overlap, but the ground rule asks for a height of exactly 0, so at -0.2 the brick
  // passes over the fragment.
  EXPECT_FALSE(TestBrickCollision(brick));
}

// An object always overlaps its own box, so only leaving out its own slot gives a miss here.
TEST_F(Collision, SelfIsSkipped) {
  int32_t self = Place(Brick, 100, 0, 0, 0);
  EXPECT_FALSE(TestBrickCollision(self));
}

}  // namespace
