#include "world/collision.h"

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

// Half the drawn sprite, cut to whole pixels before scaling.
float HalfWidth(const ObjectRecord& object) { return ScaledHalf(object.srcWidth >> 2, object.scaleX); }
float HalfHeight(const ObjectRecord& object) { return ScaledHalf(object.srcHeight >> 2, object.scaleY); }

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
  float halfWidth = HalfWidth(object);
  float halfHeight = HalfHeight(object);
  return {object.x - halfWidth, object.x + halfWidth, object.height - halfHeight, object.height + halfHeight};
}

// Strict on all four sides: boxes that only touch do not overlap. Across the
// table most partners are apart in x, so the height is looked at only after.
bool Overlaps(const Box& self, const ObjectRecord& other) {
  float halfWidth = HalfWidth(other);
  if (!(self.left < other.x + halfWidth && self.right > other.x - halfWidth)) return false;
  float halfHeight = HalfHeight(other);
  return self.bottom < other.height + halfHeight && self.top > other.height - halfHeight;
}

}  // namespace

bool TestBrickCollision(int32_t self) {
  ObjectRecord& caller = ObjectTable[self];
  Box box = BoxOf(caller);
  for (int32_t slot = 0; slot < kObjectSlotCount; ++slot) {
    ObjectRecord& partner = ObjectTable[slot];
    if (slot == self || !partner.active || !IsPartner(caller, partner) || !Overlaps(box, partner)) {
      continue;
    }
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
