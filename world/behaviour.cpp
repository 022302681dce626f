#include "world/behaviour.h"

#include "audio/sound.h"
#include "world/broad_phase.h"
#include "world/collision.h"
#include "world/draw_order.h"
#include "world/float32.h"
#include "world/geometry.h"
#include "world/random.h"

RoundStatsRecord RoundStats;

namespace {

constexpr int32_t kBreakingImpacts = 7;
constexpr float kLeftEdge = -64.0f;
constexpr int32_t kHitSoundCount = 3;
constexpr int32_t kBounceSound = 3;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

bool IsMoving(const ObjectRecord& object) { return object.velX != 0 || object.velHeight != 0 || object.height > 0; }

// The motion flag and the two distances, from the values the previous frame left.
void RecordMotion(const ObjectRecord& object) {
  if (IsMoving(object)) {
    RoundStats.anyMoving = true;
  }
  if (static_cast<float>(RoundStats.flightFrontX) < object.x && object.velX != 0 && object.velHeight != 0 &&
      object.height > 0) {
    RoundStats.flightFrontX = TruncateToInt32(object.x);
  }
  if (static_cast<float>(RoundStats.furthestX) < object.x) {
    RoundStats.furthestX = TruncateToInt32(object.x);
  }
}

// Slows with every counted contact and stops at eight.
void Spin(ObjectRecord& object) { object.rotation = object.rotation - MulD(WrappingSub(8, object.hits), 0.02); }

void Move(ObjectRecord& object) {
  object.velHeight = SubD(object.velHeight, 0.2);
  object.x = object.x + object.velX;
  object.height = object.height + object.velHeight;
}

// The slots UpdateObjects has still to step, in slot order (null outside a pass).
SlotSet* toStep = nullptr;

// Spawned during a pass, an object is in the collision index at once (a
// fragment is a partner for the slots stepped after it), and stepped in the
// same pass when its slot comes after the one stepping.
void Spawned(int32_t slot) {
  if (slot == kObjectSlotCount) return;
  broadphase::Update(slot);
  if (toStep) toStep->Add(slot);
}

void SpawnPuff(const ObjectRecord& at) { Spawned(SpawnObject(at.x, at.height, at.depth, Puff, 0, 1.0f)); }

void SpawnFragment(const ObjectRecord& at) {
  float heading = DivD(NextRandom() % 3600, 10.0);
  Spawned(SpawnObject(at.x, at.height, at.depth, Fragment, 8, heading));
}

void SpawnImpactDebris(const ObjectRecord& brick) {
  SpawnPuff(brick);
  SpawnFragment(brick);
}

// The last two fragments of a brick at its breaking impact.
bool BreakIfWorn(const ObjectRecord& brick) {
  if (brick.hits < kBreakingImpacts) {
    return false;
  }
  SpawnFragment(brick);
  SpawnFragment(brick);
  return true;
}

}  // namespace

void LaunchObject(ObjectRecord& object) {
  StepAlongHeading(object.heading, object.velX, object.velHeight, MulD(object.hits, 0.5));
  object.velHeight = -object.velHeight;
  object.velHeight = MulD(object.velHeight, 1.2);
  object.hits = 0;
  object.launched = true;
  object.timer = 0;
}

void StepThrower(int32_t slot) {
  ObjectRecord& thrower = ObjectTable[slot];
  thrower.timer = (thrower.timer + 1) % 8;
  thrower.x = 62.0f;
  thrower.height = 18.0f;
  int32_t srcLeft;
  switch (thrower.state) {
    case Ready:
      srcLeft = 0;
      break;
    case Winding:
      srcLeft = 48 + 48 * (thrower.timer / 4);
      break;
    case Released:
      srcLeft = 144;
      break;
    default:
      return;
  }
  SetObjectSprite(slot, thrower.x, thrower.height, thrower.depth, 1.0f, 1.0f, 0.0f, 0, kOpaqueWhite, srcLeft, 176, 48,
                  48);
}

void StepBrick(int32_t slot) {
  ObjectRecord& brick = ObjectTable[slot];
  RecordMotion(brick);
  if (!brick.launched) {
    LaunchObject(brick);
  }
  if (brick.hits < 8 && brick.height > 0) {
    Spin(brick);
  }
  Move(brick);
  bool leaves = brick.x < kLeftEdge;
  if (TestBrickCollision(slot)) {
    PlaySoundEffect(NextRandom() % kHitSoundCount);
    brick.velHeight = brick.velHeight * 3.0f;
    SpawnImpactDebris(brick);
    brick.hits = brick.hits + 1;
    leaves = BreakIfWorn(brick) || leaves;
  } else if (brick.height < 0) {
    brick.height = 0;
    brick.velX = MulD(brick.velX, 0.9);
    brick.velHeight = MulD(-brick.velHeight, 0.6);
    if (-0.5f < brick.velX && brick.velX < 0.5f) {
      brick.velX = 0;
    }
    if (brick.velHeight < 0.5f) {
      brick.velHeight = 0;
    } else {
      PlaySoundEffect(kBounceSound);
      brick.hits = brick.hits + 1;
      SpawnImpactDebris(brick);
    }
    leaves = BreakIfWorn(brick) || leaves;
  }
  SetObjectSprite(slot, brick.x, brick.height, brick.depth, brick.scaleX, brick.scaleY, brick.rotation, 0, kOpaqueWhite,
                  32 * brick.hits + 1, 1, 30, 30);
  if (leaves) {
    FreeObject(slot);
  }
}

void StepFragment(int32_t slot) {
  ObjectRecord& fragment = ObjectTable[slot];
  RecordMotion(fragment);
  if (!fragment.launched) {
    LaunchObject(fragment);
  }
  fragment.timer = fragment.timer + 1;
  if (fragment.timer >= 8) {
    if (TestBrickCollision(slot) && IsMoving(fragment)) {
      PlaySoundEffect(NextRandom() % kHitSoundCount);
    }
    fragment.timer = 0;
  }
  if (fragment.hits < 8) {
    Spin(fragment);
  }
  Move(fragment);
  bool leaves = fragment.x < kLeftEdge;
  if (fragment.height < 0) {
    fragment.height = 0;
    fragment.velX = MulD(fragment.velX, 0.9);
    fragment.velHeight = MulD(-fragment.velHeight, 0.9);
    if (-0.5f < fragment.velX && fragment.velX < 0.5f) {
      fragment.velX = 0;
    }
    if (fragment.velHeight < 0.5f) {
      fragment.velHeight = 0;
    } else {
      PlaySoundEffect(kBounceSound);
    }
    fragment.hits = WrappingAdd(fragment.hits, 1);
  }
  SetObjectSprite(slot, fragment.x, fragment.height, fragment.depth, fragment.scaleX, fragment.scaleY,
                  fragment.rotation, 0, kOpaqueWhite, 225, 1, 14, 14);
  if (leaves) {
    FreeObject(slot);
  }
}

void StepPuff(int32_t slot) {
  ObjectRecord& puff = ObjectTable[slot];
  puff.depth = 1.0f;
  if (!puff.launched) {
    puff.rotation = static_cast<float>(NextRandom() % 63);
    puff.launched = true;
    puff.scaleX = puff.heading;
    puff.scaleY = puff.heading;
    puff.timer = 0;
  }
  puff.scaleX = AddD(puff.scaleX, 0.05);
  puff.scaleY = AddD(puff.scaleY, 0.05);
  uint32_t alpha = static_cast<uint32_t>(255 - 10 * puff.timer);
  SetObjectSprite(slot, puff.x, puff.height, puff.depth, puff.scaleX, puff.scaleY, puff.rotation, 0,
                  (alpha << 24) + 0x00FFFFFFu, 225, 33, 30, 30);
  puff.timer = puff.timer + 1;
  if (puff.timer >= 25) {
    FreeObject(slot);
  }
}

void UpdateObjects() {
  DrawList.count = 0;
  RoundStats.anyMoving = false;
  // Every slot is marked placed and out of the draw list first (no step
  // reads either), and the slots in use are noted: only they and the ones
  // spawned during the pass can be stepped, since a step frees only its own
  // slot.
  SlotSet stepping{};
  for (int32_t slot = 0; slot < kObjectSlotCount; ++slot) {
    ObjectRecord& object = ObjectTable[slot];
    object.drawPlaced = true;
    DrawList.entries[slot] = -1;
    if (object.active) stepping.Add(slot);
  }
  // Only a slot's own step moves it (and spawns report themselves), so the
  // index stays true when each slot is reported after its step.
  broadphase::Start(stepping);
  toStep = &stepping;
  for (int32_t slot = stepping.Next(0); slot < kObjectSlotCount; slot = stepping.Next(slot + 1)) {
    ObjectRecord& object = ObjectTable[slot];
    if (!object.active) {
      continue;
    }
    switch (object.kind) {
      case Thrower:
        StepThrower(slot);
        break;
      case Brick:
        StepBrick(slot);
        break;
      case Fragment:
        StepFragment(slot);
        break;
      case Puff:
        StepPuff(slot);
        break;
      default:
        break;
    }
    broadphase::Update(slot);
    // Counted even when the step freed it: it is drawn one last time.
    object.drawPlaced = false;
    DrawList.count = DrawList.count + 1;
  }
  toStep = nullptr;
  broadphase::Stop();
}
