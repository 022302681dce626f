#include "world/collision.h"

#include <bit>

#include "world/broad_phase.h"
#include "world/float32.h"
#include "world/objects.h"

namespace {

// MulD of a whole number of pixels and a scale. Where the double product is
// itself a float (every brick and fragment: scale 1), MulD gives exactly that
// float, so the scan takes it without the call.
inline float ScaledHalf(int32_t half, float scale) {
  double product = static_cast<double>(half) * static_cast<double>(scale);
  float nearest = static_cast<float>(product);
  return static_cast<double>(nearest) == product ? nearest : MulD(half, scale);
}

bool IsPartner(const ObjectRecord& self, const ObjectRecord& other) {
  if (other.kind == Brick) {
    return true;
  }
  return other.kind == Fragment && self.height == 0.0f;
}

// The caller's box, worked out once per call.
struct Box {
  float left;
  float right;
  float bottom;
  float top;
};

Box BoxOf(const ObjectRecord& object) {
  float halfWidth = CollisionHalfWidth(object);
  float halfHeight = CollisionHalfHeight(object);
  return {object.x - halfWidth, object.x + halfWidth, object.height - halfHeight, object.height + halfHeight};
}

// Strict on all four sides: boxes that only touch do not overlap. Across the
// table most partners are apart in x, so the height is looked at only after.
bool Overlaps(const Box& self, const ObjectRecord& other) {
  float halfWidth = CollisionHalfWidth(other);
  if (!(self.left < other.x + halfWidth && self.right > other.x - halfWidth)) return false;
  float halfHeight = CollisionHalfHeight(other);
  return self.bottom < other.height + halfHeight && self.top > other.height - halfHeight;
}

// The first partner in slot order whose box overlaps the caller's, among
// `candidates` (every slot when null); kObjectSlotCount for none.
int32_t FirstPartner(int32_t self, const Box& box, const SlotSet* candidates) {
  const ObjectRecord& caller = ObjectTable[self];
  auto overlapping = [&](int32_t slot) {
    const ObjectRecord& partner = ObjectTable[slot];
    return slot != self && partner.active && IsPartner(caller, partner) && Overlaps(box, partner);
  };
  if (!candidates) {
    for (int32_t slot = 0; slot < kObjectSlotCount; ++slot) {
      if (overlapping(slot)) return slot;
    }
    return kObjectSlotCount;
  }
  for (int word = 0; word < kObjectSlotCount / 64; ++word) {
    for (uint64_t bits = candidates->words[word]; bits != 0; bits &= bits - 1) {
      int32_t slot = word * 64 + std::countr_zero(bits);
      if (overlapping(slot)) return slot;
    }
  }
  return kObjectSlotCount;
}

}  // namespace

float CollisionHalfWidth(const ObjectRecord& object) { return ScaledHalf(object.srcWidth >> 2, object.scaleX); }
float CollisionHalfHeight(const ObjectRecord& object) { return ScaledHalf(object.srcHeight >> 2, object.scaleY); }

bool TestBrickCollision(int32_t self) {
  ObjectRecord& caller = ObjectTable[self];
  Box box = BoxOf(caller);
  // The broad phase, while UpdateObjects keeps it, offers the partners whose
  // x extent can meet the caller's; the same exact test picks among them.
  SlotSet candidates;
  bool found = broadphase::Find(box.left, box.right, &candidates);
  int32_t slot = FirstPartner(self, box, found ? &candidates : nullptr);
  if (slot != kObjectSlotCount) {
    ObjectRecord& partner = ObjectTable[slot];
    caller.x = caller.x - caller.velX;
    caller.height = caller.height - caller.velHeight;
    int32_t taken = TruncateToInt32(partner.velX);
    partner.velX = MulD(caller.velX, 1.5);
    caller.velX = static_cast<float>(taken);
    taken = TruncateToInt32(partner.velHeight);
    partner.velHeight = caller.velHeight;
    caller.velHeight = static_cast<float>(taken);
    return true;
  }
  return false;
}
