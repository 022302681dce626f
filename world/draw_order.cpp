/*
 * Lists the objects whose drawPlaced is clear by whole depth, smallest first, and draws them in
 * that order. DrawObjects runs BuildDrawList, which fills DrawList.entries and sets drawPlaced on
 * what it lists, then passes the listed slots to DrawObject. DrawList.count is an input: it has to
 * be set, and drawPlaced cleared on that many objects, before the call.
 */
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

// Truncation makes depths 99.2 and 99.9 tie at 99; NaN or a depth outside the int32 range gives
// INT32_MIN and sorts first.
int32_t DepthKey(const ObjectRecord& object) { return TruncateToInt32(object.depth); }

void DrawObject(const ObjectRecord& object) {
  float halfWidth = MulD(MulD(object.srcWidth, object.scaleX), 0.5);
  float halfHeight = MulD(MulD(object.srcHeight, object.scaleY), 0.5);
  float left = SubD(object.x - halfWidth, ScrollOffset.x);
  // With depth 100, half height 16, scroll 0 and height 10, top is 84, then 84 - 10 + 220 = 294.
  float top = SubD(object.depth - halfHeight, ScrollOffset.y);
  top = top - object.height + kGroundLineY;
  DrawSprite(left, top, object.scaleX, object.scaleY, halfWidth, halfHeight, object.rotation, object.textureSlot,
             object.colour, object.srcLeft, object.srcTop, object.srcWidth, object.srcHeight);
}

}  // namespace

void BuildDrawList() {
  // The waiting objects and their keys, once: a pass looks at these only
  // (placing is the one change a pass makes to the table).
  int32_t waiting[kObjectSlotCount];
  int32_t keys[kObjectSlotCount];
  int32_t waitingCount = 0;
  for (int32_t slot = 0; slot < kObjectSlotCount; ++slot) {
    const ObjectRecord& object = ObjectTable[slot];
    if (!object.drawPlaced) {
      waiting[waitingCount] = slot;
      keys[waitingCount] = DepthKey(object);
      waitingCount = waitingCount + 1;
    }
  }
  int32_t placed = 0;
  int32_t passes = 0;
  while (placed < DrawList.count) {
    passes = passes + 1;
    // A pass that places nothing leaves placed unchanged, so without this cap a count above the
    // number of placeable objects would loop forever.
    if (passes > kMaxPasses) {
      return;
    }
    int32_t key = kDeepestKey;
    for (int32_t i = 0; i < waitingCount; ++i) {
      if (!ObjectTable[waiting[i]].drawPlaced && keys[i] < key) {
        key = keys[i];
      }
    }
    for (int32_t i = 0; i < waitingCount; ++i) {
      ObjectRecord& object = ObjectTable[waiting[i]];
      if (!object.drawPlaced && keys[i] == key) {
        object.drawPlaced = true;
        DrawList.entries[placed] = waiting[i];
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
