/*
 * Runs spawned objects through whole passes of UpdateObjects, or through RunFrame where the
 * sprites matter too, and compares the object table, the recorded sounds and sprites and
 * RoundStats with worked-out values. A test often writes fields such as hits, state or launched
 * straight into the table to start an object in mid-life. Spawns take the lowest free slot and a
 * pass steps the slots in rising order, so the order of the SpawnObject calls decides which
 * indices the checks may use. Expected floats that are compared exactly are formed with the
 * float32 helpers, one step at a time.
 */
#include <algorithm>
#include <cmath>

#include "tests/world/world_fixture.h"
#include "world/float32.h"

namespace {

using Behaviour = WorldTest;

int32_t CountActive() {
  return static_cast<int32_t>(std::count_if(std::begin(ObjectTable), std::end(ObjectTable),
                                            [](const ObjectRecord& object) { return object.active; }));
}

// The thrower is spawned at (0, 0), so 62 and 18 can only come from its own step, whatever its
// state.
TEST_F(Behaviour, ThrowerHoldsItsPlaceAndShowsThePose) {
  struct Case {
    int32_t state;
    int32_t frames;
    int32_t srcLeft;
  };
  // Winding alternates every four frames, starting from timer 1.
  const Case cases[] = {{Ready, 1, 0},    {Winding, 1, 48}, {Winding, 3, 48},  {Winding, 4, 96},
                        {Winding, 7, 96}, {Winding, 8, 48}, {Released, 1, 144}};
  for (const Case& c : cases) {
    // Each case needs an empty table, as the checks below read the thrower from slot 0.
    ClearWorld();
    ResetObjects();
    SpawnObject(0, 0, 0, Thrower, 0, 0);
    ObjectTable[0].state = c.state;
    for (int frame = 0; frame < c.frames; ++frame) {
      UpdateObjects();
    }
    EXPECT_EQ(ObjectTable[0].x, 62.0f);
    EXPECT_EQ(ObjectTable[0].height, 18.0f);
    // The timer goes up by one a pass and wraps at 8. While winding, timers 1 to 3 show 48 and 4
    // to 7 show 96; the eighth pass wraps to 0 and shows 48 again.
    EXPECT_EQ(ObjectTable[0].timer, c.frames % 8);
    EXPECT_EQ(ObjectTable[0].srcLeft, c.srcLeft) << "state " << c.state << " after " << c.frames;
    EXPECT_EQ(ObjectTable[0].srcTop, 176);
    EXPECT_EQ(ObjectTable[0].srcWidth, 48);
  }
}

// No pose uses 77, so finding it after the pass proves that state 5 left the sprite alone, while
// the position is still set.
TEST_F(Behaviour, ThrowerWithAnUnknownPoseKeepsItsSprite) {
  SpawnObject(0, 0, 0, Thrower, 0, 0);
  ObjectTable[0].state = 5;
  ObjectTable[0].srcLeft = 77;
  UpdateObjects();
  EXPECT_EQ(ObjectTable[0].srcLeft, 77);
  EXPECT_EQ(ObjectTable[0].x, 62.0f);
}

// Speed is half the power, heading 0 points up and 270 to the right. The upward part is also
// multiplied by 1.2, and gravity takes 0.2 off it in the launching pass already.
TEST_F(Behaviour, LaunchTurnsPowerAndHeadingIntoVelocity) {
  // Straight to the right with power 24: speed 12 along x, nothing upward but rounding.
  SpawnObject(48, 40, 0, Brick, 24, 270);
  UpdateObjects();
  const ObjectRecord& brick = ObjectTable[0];
  EXPECT_TRUE(brick.launched);
  EXPECT_EQ(brick.hits, 0);
  EXPECT_NEAR(brick.velX, 12.0f, 1e-5);
  EXPECT_NEAR(brick.velHeight, -0.2f, 1e-5);
  // Launch and first move share a pass: the brick has already moved by its new velocity.
  EXPECT_EQ(brick.x, 48.0f + brick.velX);

  ClearWorld();
  SpawnObject(48, 40, 0, Brick, 10, 0);
  UpdateObjects();
  // Straight up: 5 times 1.2, less gravity.
  EXPECT_NEAR(ObjectTable[0].velHeight, 6.0f - 0.2f, 1e-5);
  EXPECT_NEAR(ObjectTable[0].velX, 0.0f, 1e-5);
}

// With power 0 the odd heading must not matter: no sideways speed may come of it, so x stays
// exactly 48 down to the ground.
TEST_F(Behaviour, PowerZeroBrickDropsStraightDownAndBounces) {
  SpawnObject(48, 40, 0, Brick, 0, 315.12106f);
  UpdateObjects();
  EXPECT_TRUE(RoundStats.anyMoving);
  EXPECT_EQ(ObjectTable[0].velX, 0.0f);
  EXPECT_EQ(ObjectTable[0].height, SubD(0, 0.2) + 40.0f);
  int32_t frames = 1;
  // Gravity of 0.2 a pass adds up to a fall of 0.1 * n * (n + 1), which passes 40 in the twentieth
  // pass. The limit of 100 makes a brick that never lands fail the check below instead of looping
  // forever.
  while (recordedSounds.empty() && frames < 100) {
    UpdateObjects();
    ++frames;
  }
  ASSERT_EQ(recordedSounds, std::vector<int32_t>{3});
  EXPECT_EQ(ObjectTable[0].x, 48.0f);
  EXPECT_EQ(ObjectTable[0].height, 0.0f);
  // It lands at a speed of about 4 and keeps 0.6 of it, about 2.4 upward, well over the 0.5 that
  // separates a bounce from coming to rest.
  EXPECT_GT(ObjectTable[0].velHeight, 0.5f);
  EXPECT_EQ(ObjectTable[0].hits, 1);
  // The bounce spawns the puff before the fragment, so they take slots 1 and 2 in that order.
  EXPECT_EQ(ObjectTable[1].kind, Puff);
  EXPECT_EQ(ObjectTable[2].kind, Fragment);
}

// A pass turns the brick by (8 - hits) * 0.02: 0.16 when unhurt, 0.10 after three impacts. The
// height of 100 keeps the ground out of both passes.
TEST_F(Behaviour, BrickSpinsSlowerWithEveryImpact) {
  SpawnObject(48, 100, 0, Brick, 0, 0);
  UpdateObjects();
  EXPECT_EQ(ObjectTable[0].rotation, 0.0f - MulD(8, 0.02));
  ObjectTable[0].hits = 3;
  float before = ObjectTable[0].rotation;
  UpdateObjects();
  EXPECT_EQ(ObjectTable[0].rotation, before - MulD(5, 0.02));
}

// Gravity pulls even a resting brick down each pass, and the ground contact has to cancel it
// without a trace: no impact counted, no spin, no sound, no puff or fragment.
TEST_F(Behaviour, RestingBrickStaysAtRest) {
  RestingBrick(200);
  for (int frame = 0; frame < 3; ++frame) {
    UpdateObjects();
    const ObjectRecord& brick = ObjectTable[0];
    EXPECT_EQ(brick.height, 0.0f);
    EXPECT_EQ(brick.velHeight, 0.0f);
    EXPECT_EQ(brick.velX, 0.0f);
    EXPECT_EQ(brick.hits, 0);
    EXPECT_EQ(brick.rotation, 0.0f);
  }
  // The ground contact gives back 0.2 * 0.6, below the bounce threshold.
  EXPECT_LT(MulD(-SubD(0, 0.2), 0.6), 0.5f);
  EXPECT_NEAR(MulD(-SubD(0, 0.2), 0.6), 0.12f, 1e-7);
  EXPECT_TRUE(recordedSounds.empty());
  EXPECT_FALSE(RoundStats.anyMoving);
  EXPECT_EQ(CountActive(), 1);
}

TEST_F(Behaviour, GroundContactStopsOnlyASlideSlowerThanHalfAPixel) {
  // The ground keeps 0.9 of the slide; 0.555555582 keeps exactly 0.5, which slides on.
  const float exactlyHalf = 0.555555582f;
  // The cases rest on this rounding. The next float nearer zero must then end below 0.5 and stop,
  // which pins the comparison to a single float step.
  ASSERT_EQ(MulD(exactlyHalf, 0.9), 0.5f);
  struct Case {
    int32_t kind;
    float velX;
    float slideAfter;
  };
  const Case cases[] = {
      {Brick, exactlyHalf, 0.5f},
      {Brick, -exactlyHalf, -0.5f},
      {Brick, std::nextafter(exactlyHalf, 0.0f), 0.0f},
      {Brick, -std::nextafter(exactlyHalf, 0.0f), 0.0f},
      {Fragment, exactlyHalf, 0.5f},
      {Fragment, -exactlyHalf, -0.5f},
      {Fragment, std::nextafter(exactlyHalf, 0.0f), 0.0f},
      {Fragment, -std::nextafter(exactlyHalf, 0.0f), 0.0f},
  };
  for (const Case& c : cases) {
    ClearWorld();
    ResetObjects();
    int32_t slot = SpawnObject(200, 0, 0, c.kind, 0, 0);
    // An object not yet launched would get its velocity from its power of 0, which would wipe out
    // the slide set on the next line.
    ObjectTable[slot].launched = true;
    ObjectTable[slot].velX = c.velX;
    UpdateObjects();
    EXPECT_EQ(ObjectTable[slot].height, 0.0f);
    EXPECT_EQ(ObjectTable[slot].velX, c.slideAfter) << "kind " << c.kind << " sliding at " << c.velX;
  }
}

// Unlike a resting brick, a fragment on the ground counts a hit in each pass. Starting from 3, the
// first five passes turn it by 0.10 down to 0.02; the other five must leave the angle alone,
// though 8 - hits goes negative from 9 hits on and would turn it back.
TEST_F(Behaviour, RestingFragmentCountsAContactEveryFrame) {
  int32_t slot = SpawnObject(300, 0, 0, Fragment, 0, 0);
  ObjectTable[slot].launched = true;
  ObjectTable[slot].hits = 3;
  for (int frame = 1; frame <= 10; ++frame) {
    float before = ObjectTable[slot].rotation;
    int32_t hitsBefore = ObjectTable[slot].hits;
    UpdateObjects();
    EXPECT_EQ(ObjectTable[slot].hits, hitsBefore + 1);
    EXPECT_EQ(ObjectTable[slot].height, 0.0f);
    // The spin goes on on the ground until eight contacts.
    if (hitsBefore < 8) {
      EXPECT_EQ(ObjectTable[slot].rotation, before - MulD(8 - hitsBefore, 0.02));
    } else {
      EXPECT_EQ(ObjectTable[slot].rotation, before);
    }
  }
  EXPECT_TRUE(recordedSounds.empty());
}

TEST_F(Behaviour, BrickBreaksAtItsSeventhImpact) {
  // Six impacts already; this bounce is the seventh.
  int32_t slot = SpawnObject(200, 1, 0, Brick, 0, 0);
  ObjectRecord& brick = ObjectTable[slot];
  brick.launched = true;
  brick.hits = 6;
  // Gravity makes this -3.2, which carries the brick from height 1 through the ground within the
  // one pass.
  brick.velHeight = -3;
  SeedRandom(1);
  RunFrame();
  EXPECT_FALSE(ObjectTable[slot].active);
  // Freeing the slot leaves the record readable, so the final count can still be checked.
  EXPECT_EQ(ObjectTable[slot].hits, 7);
  EXPECT_EQ(recordedSounds, std::vector<int32_t>{3});
  // Puff, fragment, then the two breaking fragments, all above the brick's slot.
  EXPECT_EQ(ObjectTable[1].kind, Puff);
  EXPECT_EQ(ObjectTable[2].kind, Fragment);
  EXPECT_EQ(ObjectTable[3].kind, Fragment);
  EXPECT_EQ(ObjectTable[4].kind, Fragment);
  EXPECT_EQ(CountActive(), 4);
  ASSERT_FALSE(recordedSprites.empty());
  const SpriteCall& broken = recordedSprites.front();
  EXPECT_EQ(broken.srcLeft, 225);
  EXPECT_EQ(broken.srcTop, 1);
  EXPECT_EQ(broken.srcWidth, 30);
  // The broken brick is drawn one last time, along with its puff and three fragments.
  EXPECT_EQ(recordedSprites.size(), 5u);
}

// Replays the random draws of a breaking impact. The pass must draw the sound, then three fragment
// headings, then the puff's rotation; one draw more, fewer or out of turn shifts all that follow.
TEST_F(Behaviour, FragmentHeadingsAreDrawnInSpawnOrder) {
  int32_t target = RestingBrick(200);
  // Out of the target's reach until its own move of 4.
  int32_t slot = SpawnObject(183, 3, 0, Brick, 0, 0);
  ObjectRecord& brick = ObjectTable[slot];
  brick.launched = true;
  brick.hits = 6;
  // The bricks start 17 apart and collide below 14, so the target in slot 0 finds nothing when it
  // steps. The move of 4 then brings them to 13.
  brick.velX = 4;
  brick.srcWidth = 30;
  brick.srcHeight = 30;
  SeedRandom(1);
  UpdateObjects();
  // Later sounds are fragments bouncing off the ground.
  ASSERT_FALSE(recordedSounds.empty());
  // Seeding again restarts the sequence the pass used. From here each NextRandom call stands for
  // one draw of the pass, so the checks must keep their order.
  SeedRandom(1);
  int32_t sound = NextRandom() % 3;
  EXPECT_EQ(recordedSounds[0], sound);
  int32_t puff = 2;
  EXPECT_EQ(ObjectTable[puff].kind, Puff);
  for (int32_t fragment = 3; fragment <= 5; ++fragment) {
    EXPECT_EQ(ObjectTable[fragment].kind, Fragment);
    EXPECT_EQ(ObjectTable[fragment].heading, DivD(NextRandom() % 3600, 10.0)) << "fragment " << fragment;
  }
  // The puff takes its rotation when it steps, after the brick's step has spawned everything.
  EXPECT_EQ(ObjectTable[puff].rotation, static_cast<float>(NextRandom() % 63));
  EXPECT_FALSE(ObjectTable[slot].active);
  // The struck brick gets one and a half times the striker's speed of 4.
  EXPECT_EQ(ObjectTable[target].velX, 6.0f);
}

TEST_F(Behaviour, SpawnAboveStepsNowSpawnBelowWaits) {
  // A brick in slot 2 bounces: its puff goes to slot 0 (free), its fragment to slot 3.
  SpawnObject(0, 0, 0, Thrower, 0, 0);
  SpawnObject(0, 0, 0, Thrower, 0, 0);
  int32_t slot = SpawnObject(200, 1, 0, Brick, 0, 0);
  ObjectTable[slot].launched = true;
  ObjectTable[slot].velHeight = -3;
  // Freed only now, since the brick itself would have taken slot 0 had it been free earlier.
  FreeObject(0);
  RunFrame();
  ASSERT_EQ(ObjectTable[0].kind, Puff);
  EXPECT_FALSE(ObjectTable[0].launched);
  EXPECT_EQ(ObjectTable[0].scaleX, 1.0f);
  ASSERT_EQ(ObjectTable[3].kind, Fragment);
  EXPECT_TRUE(ObjectTable[3].launched);
  // The thrower in slot 1, the brick and the fragment. The puff landed in a slot the pass had
  // already gone by, so it is neither stepped nor counted.
  EXPECT_EQ(DrawList.count, 3);
  EXPECT_EQ(recordedSprites.size(), 3u);
  for (const SpriteCall& call : recordedSprites) {
    EXPECT_NE(call.srcTop, 33) << "the puff below must not be drawn yet";
  }

  ClearRecordedCalls();
  RunFrame();
  EXPECT_TRUE(ObjectTable[0].launched);
  EXPECT_EQ(ObjectTable[0].scaleX, AddD(1.0f, 0.05));
  EXPECT_EQ(recordedSprites.back().srcTop, 33);
}

TEST_F(Behaviour, PuffAboveTheBrickIsDrawnInTheSameFrame) {
  int32_t slot = SpawnObject(200, 1, 0, Brick, 0, 0);
  ObjectTable[slot].launched = true;
  ObjectTable[slot].velHeight = -3;
  RunFrame();
  ASSERT_EQ(ObjectTable[1].kind, Puff);
  EXPECT_EQ(ObjectTable[1].scaleX, 1.05f);
  EXPECT_EQ(ObjectTable[1].colour, 0xFFFFFFFFu);
  EXPECT_EQ(recordedSprites.back().srcTop, 33);
}

// The alpha drawn falls by 10 a frame from 255 to 15 in the last one. The puff is freed in that
// frame but still drawn, so 25 sprites appear in all.
TEST_F(Behaviour, PuffGrowsAndFadesOverTwentyFiveFrames) {
  SpawnObject(100, 10, 0, Puff, 0, 1.0f);
  SeedRandom(1);
  float scale = 1.0f;
  for (int32_t frame = 0; frame < 25; ++frame) {
    ClearRecordedCalls();
    RunFrame();
    // Added up step by step like the puff's own scale, because the comparisons below are exact and
    // 1 + 0.05 * n may round differently.
    scale = AddD(scale, 0.05);
    ASSERT_EQ(recordedSprites.size(), 1u) << "frame " << frame;
    const SpriteCall& call = recordedSprites[0];
    EXPECT_EQ(call.colour >> 24, static_cast<uint32_t>(255 - 10 * frame));
    EXPECT_EQ(call.colour & 0x00FFFFFFu, 0x00FFFFFFu);
    EXPECT_EQ(call.scaleX, scale);
    EXPECT_EQ(call.scaleY, scale);
    EXPECT_EQ(call.angle, 41.0f - 0.0f * frame) << "41 % 63 from the first draw";
    EXPECT_EQ(ObjectTable[0].depth, 1.0f);
    EXPECT_EQ(ObjectTable[0].active, frame < 24);
  }
  EXPECT_NEAR(scale, 2.25f, 1e-5);
  ClearRecordedCalls();
  RunFrame();
  EXPECT_TRUE(recordedSprites.empty());
}

// The fragment leaves on the left and is freed during its own step, yet that frame still draws it;
// only the next one leaves it out.
TEST_F(Behaviour, ObjectThatFreesItselfIsDrawnOnceMore) {
  int32_t slot = SpawnObject(-60, 50, 0, Fragment, 0, 0);
  ObjectTable[slot].launched = true;
  ObjectTable[slot].velX = -5;
  RunFrame();
  EXPECT_FALSE(ObjectTable[slot].active);
  ASSERT_EQ(recordedSprites.size(), 1u);
  EXPECT_EQ(recordedSprites[0].srcLeft, 225);
  ClearRecordedCalls();
  RunFrame();
  EXPECT_TRUE(recordedSprites.empty());
  EXPECT_EQ(DrawList.count, 0);
}

TEST_F(Behaviour, RecordsFollowBricksAndFragments) {
  int32_t slot = SpawnObject(48, 40, 0, Brick, 24, 315.12106f);
  for (int frame = 0; frame < 20; ++frame) {
    // Read before the pass, because the records take the position an object has before it moves,
    // cut to a whole number.
    float x = ObjectTable[slot].x;
    UpdateObjects();
    EXPECT_EQ(RoundStats.furthestX, static_cast<int32_t>(x));
    // The first frame has no velocity yet, so the camera does not follow it.
    EXPECT_EQ(RoundStats.flightFrontX, frame == 0 ? 0 : static_cast<int32_t>(x));
  }
  EXPECT_TRUE(RoundStats.anyMoving);

  // Records never fall and ignore the thrower and puffs.
  ClearWorld();
  RoundStats.furthestX = 500;
  RoundStats.flightFrontX = 400;
  SpawnObject(0, 0, 0, Thrower, 0, 0);
  // The puff stands beyond both records, so counting it would raise them; the brick at 100 lies
  // behind both and must not lower them.
  SpawnObject(900, 10, 0, Puff, 0, 1);
  RestingBrick(100);
  UpdateObjects();
  EXPECT_EQ(RoundStats.furthestX, 500);
  EXPECT_EQ(RoundStats.flightFrontX, 400);
  EXPECT_FALSE(RoundStats.anyMoving);
}

// No step exists for kind 9, so nothing moves it, and its sprite size has to be set by hand.
TEST_F(Behaviour, UnknownKindHasNoStepButIsDrawn) {
  int32_t slot = SpawnObject(10, 10, 0, 9, 0, 0);
  ObjectTable[slot].srcWidth = 8;
  ObjectTable[slot].srcHeight = 8;
  RunFrame();
  EXPECT_EQ(ObjectTable[slot].x, 10.0f);
  EXPECT_EQ(recordedSprites.size(), 1u);
}

}  // namespace
