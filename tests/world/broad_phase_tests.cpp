// The collision scan's broad phase against the scan of every slot: on random
// tables (bricks, fragments, puffs and throwers; free slots between them;
// positions, sizes and scales of every sign, huge, infinite and NaN) it must
// offer every partner the exact test finds, and whole passes of
// UpdateObjects must leave the same table, sounds and random state with the
// index as without it.
#include "world/broad_phase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "tests/world/world_fixture.h"
#include "world/collision.h"

namespace {

class BroadPhase : public WorldTest {
 protected:
  void TearDown() override {
    broadphase::Stop();
    broadphase::SetEnabled(true);
    WorldTest::TearDown();
  }
};

// Mostly ordinary values, sometimes the ones that break arithmetic.
float AwkwardFloat(std::mt19937& random, float low, float high) {
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  const float awkward[] = {kInfinity, -kInfinity, std::numeric_limits<float>::quiet_NaN(), 3e38f, -3e38f, 0.0f, -0.0f};
  if (random() % 40 == 0) return awkward[random() % std::size(awkward)];
  return std::uniform_real_distribution<float>(low, high)(random);
}

// A table of `count` objects scattered over a stretch `width` pixels long,
// crowded enough that many overlap, with free slots among them.
void RandomTable(std::mt19937& random, int count, float width) {
  ClearWorld();
  for (int i = 0; i < count; ++i) {
    int32_t kinds[] = {Brick, Brick, Fragment, Fragment, Puff, Thrower};
    int32_t kind = kinds[random() % std::size(kinds)];
    float height = random() % 3 == 0 ? 0.0f : AwkwardFloat(random, -5, 120);
    // Drawn one by one, as the order of a call's arguments is the compiler's.
    float heading = std::uniform_real_distribution<float>(0, 360)(random);
    auto power = static_cast<int32_t>(random() % 12);
    float x = AwkwardFloat(random, -80, width);
    int32_t slot = SpawnObject(x, height, 0, kind, power, heading);
    if (slot == kObjectSlotCount) break;
    ObjectRecord& object = ObjectTable[slot];
    object.launched = random() % 4 != 0;
    object.srcWidth = random() % 20 == 0 ? -static_cast<int32_t>(random() % 40) : static_cast<int32_t>(random() % 48);
    object.srcHeight = static_cast<int32_t>(random() % 48);
    if (random() % 6 == 0) object.scaleX = AwkwardFloat(random, -3, 3);
    if (random() % 6 == 0) object.scaleY = AwkwardFloat(random, -3, 3);
    object.velX = AwkwardFloat(random, -12, 12);
    object.velHeight = AwkwardFloat(random, -12, 12);
    object.hits = static_cast<int32_t>(random() % 9);
  }
  for (int i = 0; i < count / 8; ++i) FreeObject(static_cast<int32_t>(random() % count));
}

// The partners the exact test finds for `self`, in slot order.
std::vector<int32_t> OverlappingPartners(int32_t self) {
  const ObjectRecord& caller = ObjectTable[self];
  float halfWidth = CollisionHalfWidth(caller), halfHeight = CollisionHalfHeight(caller);
  float left = caller.x - halfWidth, right = caller.x + halfWidth;
  float bottom = caller.height - halfHeight, top = caller.height + halfHeight;
  std::vector<int32_t> found;
  for (int32_t slot = 0; slot < kObjectSlotCount; ++slot) {
    const ObjectRecord& other = ObjectTable[slot];
    if (slot == self || !other.active) continue;
    if (other.kind != Brick && !(other.kind == Fragment && caller.height == 0.0f)) continue;
    float otherHalfWidth = CollisionHalfWidth(other), otherHalfHeight = CollisionHalfHeight(other);
    if (left < other.x + otherHalfWidth && right > other.x - otherHalfWidth &&
        bottom < other.height + otherHalfHeight && top > other.height - otherHalfHeight) {
      found.push_back(slot);
    }
  }
  return found;
}

bool Offered(const SlotSet& candidates, int32_t slot) { return (candidates.words[slot / 64] >> (slot % 64)) & 1; }

TEST_F(BroadPhase, OffersEveryPartnerTheExactTestFinds) {
  std::mt19937 random(1);
  struct Crowd {
    int count;
    float width;
  };
  const Crowd crowds[] = {{10, 100}, {60, 300}, {300, 2000}, {1024, 16000}, {1024, 40000}};
  for (const Crowd& crowd : crowds) {
    for (int round = 0; round < 8; ++round) {
      RandomTable(random, crowd.count, crowd.width);
      broadphase::Start(ActiveSlots());
      int tested = 0;
      for (int32_t self = 0; self < kObjectSlotCount; ++self) {
        const ObjectRecord& caller = ObjectTable[self];
        if (!caller.active) continue;
        float halfWidth = CollisionHalfWidth(caller);
        SlotSet candidates;
        if (!broadphase::Find(caller.x - halfWidth, caller.x + halfWidth, &candidates)) {
          // Only an extent that is not finite (or spans every bin) is refused.
          continue;
        }
        ++tested;
        for (int32_t partner : OverlappingPartners(self)) {
          ASSERT_TRUE(Offered(candidates, partner))
              << "slot " << partner << " for " << self << " among " << crowd.count;
        }
      }
      broadphase::Stop();
      EXPECT_GT(tested, 0);
    }
  }
}

TEST_F(BroadPhase, FindsNothingWithoutAnIndexOrForAnExtentNotFinite) {
  RestingBrick(100);
  SlotSet candidates;
  EXPECT_FALSE(broadphase::Find(90, 110, &candidates));
  broadphase::Start(ActiveSlots());
  EXPECT_TRUE(broadphase::Find(90, 110, &candidates));
  EXPECT_TRUE(Offered(candidates, 0));
  EXPECT_FALSE(broadphase::Find(std::numeric_limits<float>::quiet_NaN(), 110, &candidates));
  EXPECT_FALSE(broadphase::Find(90, std::numeric_limits<float>::infinity(), &candidates));
  broadphase::Stop();
  EXPECT_FALSE(broadphase::Find(90, 110, &candidates));
  broadphase::SetEnabled(false);
  broadphase::Start(ActiveSlots());
  EXPECT_FALSE(broadphase::Find(90, 110, &candidates));
}

// What a pass leaves behind, byte for byte.
struct WorldState {
  std::vector<uint8_t> table;
  std::vector<int32_t> sounds;
  uint32_t random;
  RoundStatsRecord stats;

  static WorldState Now() {
    WorldState state;
    const auto* bytes = reinterpret_cast<const uint8_t*>(ObjectTable);
    state.table.assign(bytes, bytes + sizeof ObjectTable);
    state.sounds = recordedSounds;
    state.random = randomState;
    state.stats = RoundStats;
    return state;
  }
  bool operator==(const WorldState& other) const {
    return table == other.table && sounds == other.sounds && random == other.random &&
           stats.furthestX == other.stats.furthestX && stats.flightFrontX == other.stats.flightFrontX &&
           stats.anyMoving == other.stats.anyMoving;
  }
};

// Runs `frames` passes from the table as it is, with the index on or off.
std::vector<WorldState> RunPasses(const std::vector<uint8_t>& start, uint32_t seed, int frames, bool indexed) {
  std::memcpy(ObjectTable, start.data(), sizeof ObjectTable);
  SeedRandom(seed);
  RoundStats = RoundStatsRecord{};
  ClearRecordedCalls();
  broadphase::SetEnabled(indexed);
  std::vector<WorldState> states;
  for (int frame = 0; frame < frames; ++frame) {
    UpdateObjects();
    states.push_back(WorldState::Now());
  }
  return states;
}

TEST_F(BroadPhase, PassesLeaveTheSameWorldAsTheFullScan) {
  std::mt19937 random(2);
  struct Crowd {
    int count;
    float width;
    int frames;
  };
  // Crowds of flying bricks and fragments that knock each other, break and
  // spawn fragments into free slots below and above the one stepping.
  const Crowd crowds[] = {{12, 120, 400}, {80, 400, 300}, {400, 3000, 120}, {1024, 15000, 40}};
  for (const Crowd& crowd : crowds) {
    for (int round = 0; round < 4; ++round) {
      RandomTable(random, crowd.count, crowd.width);
      const auto* bytes = reinterpret_cast<const uint8_t*>(ObjectTable);
      std::vector<uint8_t> start(bytes, bytes + sizeof ObjectTable);
      uint32_t seed = static_cast<uint32_t>(random());
      std::vector<WorldState> scanned = RunPasses(start, seed, crowd.frames, false);
      std::vector<WorldState> indexed = RunPasses(start, seed, crowd.frames, true);
      for (int frame = 0; frame < crowd.frames; ++frame) {
        ASSERT_TRUE(indexed[frame] == scanned[frame]) << "frame " << frame << " of " << crowd.count << " objects";
      }
      // The crowds must really collide for the comparison to mean something:
      // sounds 0 to 2 are impacts on another object, 3 a bounce.
      const std::vector<int32_t>& sounds = scanned.back().sounds;
      EXPECT_TRUE(std::any_of(sounds.begin(), sounds.end(), [](int32_t sound) { return sound < 3; }))
          << crowd.count << " objects";
    }
  }
}

}  // namespace
