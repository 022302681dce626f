#include "world/draw_order.h"

#include "gfx/sprites.h"
#include "world/float32.h"

DrawListRecord DrawList;
ScrollOffsetRecord ScrollOffset;

namespace {

// The search for the smallest waiting key starts here; deeper objects never get placed.
constexpr int32_t kDeepestKey = 1024;
constexpr int32_t kMaxPasses = 1024;
constexpr float kGroundLineY = 220.0f;

int32_t DepthKey(const ObjectRecord& object) { return TruncateToInt32(object.depth); }

void DrawObject(const ObjectRecord& object) {
  float halfWidth = MulD(MulD(object.srcWidth, object.scaleX), 0.5);
  float halfHeight = MulD(MulD(object.srcHeight, object.scaleY), 0.5);
  float left = SubD(object.x - halfWidth, ScrollOffset.x);
  float top = SubD(object.depth - halfHeight, ScrollOffset.y);
  top = top - object.height + kGroundLineY;
  DrawSprite(left, top, object.scaleX, object.scaleY, halfWidth, halfHeight, object.rotation, object.textureSlot,
             object.colour, object.srcLeft, object.srcTop, object.srcWidth, object.srcHeight);
}

}  // namespace

void BuildDrawList() {
  int32_t placed = 0;
  int32_t passes = 0;
  while (placed < DrawList.count) {
    passes = passes + 1;
    if (passes > kMaxPasses) {
      return;
    }
    int32_t key = kDeepestKey;
    // drawPlaced first: it rules out the free slots without the key.
    for (const ObjectRecord& object : ObjectTable) {
      if (!object.drawPlaced && DepthKey(object) < key) {
        key = DepthKey(object);
      }
    }
    for (int32_t slot = 0; slot < kObjectSlotCount; ++slot) {
      ObjectRecord& object = ObjectTable[slot];
      if (!object.drawPlaced && DepthKey(object) == key) {
        object.drawPlaced = true;
        DrawList.entries[placed] = slot;
        placed = placed + 1;
      }
    }
  }
}

void DrawObjects() {
  BuildDrawList();
  for (int32_t entry = 0; entry < DrawList.count; ++entry) {
    int32_t slot = DrawList.entries[entry];
    if (slot == -1) {
      continue;
    }
    DrawObject(ObjectTable[slot]);
  }
}
