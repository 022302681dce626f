/*
 * Owns the object table and hands out its slots. The active flag alone decides whether a slot is
 * taken: SpawnObject scans from slot 0 for a clear one, and FreeObject clears it and leaves the
 * rest of the record as it was. ActiveSlots copies the flags into a SlotSet, a snapshot that later
 * spawns and frees do not change.
 */
#include "world/objects.h"

#include <bit>

ObjectRecord ObjectTable[kObjectSlotCount];

int32_t SlotSet::Next(int32_t from) const {
  for (int32_t word = from / 64; word < kObjectSlotCount / 64; ++word) {
    uint64_t bits = words[word];
    // Drops the slots below `from` in its own word only: from 70 starts in word 1 and clears bits
    // 0 to 5. A `from` of kObjectSlotCount skips the loop, so stepping with Next(slot + 1) ends
    // cleanly after the last slot.
    if (word == from / 64) bits &= ~uint64_t{0} << (from % 64);
    if (bits != 0) return word * 64 + std::countr_zero(bits);
  }
  return kObjectSlotCount;
}

SlotSet ActiveSlots() {
  // Zeroed first, because Add only sets bits.
  SlotSet active{};
  for (int32_t slot = 0; slot < kObjectSlotCount; ++slot) {
    if (ObjectTable[slot].active) active.Add(slot);
  }
  return active;
}

void ResetObjects() {
  for (int32_t slot = 0; slot < kObjectSlotCount; ++slot) {
    FreeObject(slot);
  }
}

int32_t SpawnObject(float x, float height, float depth, int32_t kind, int32_t power, float heading) {
  for (int32_t slot = 0; slot < kObjectSlotCount; ++slot) {
    ObjectRecord& object = ObjectTable[slot];
    if (object.active) {
      continue;
    }
    object.kind = kind;
    object.active = true;
    object.x = x;
    object.height = height;
    object.depth = depth;
    object.velX = 0;
    object.velHeight = 0;
    object.rotation = 0;
    object.state = 0;
    object.timer = 0;
    object.textureSlot = 0;
    object.scaleX = 1.0f;
    object.scaleY = 1.0f;
    object.launched = false;
    object.hits = power;
    object.heading = heading;
    return slot;
  }
  return kObjectSlotCount;
}

void FreeObject(int32_t slot) { ObjectTable[slot].active = false; }

void SetObjectSprite(int32_t slot, float x, float height, float depth, float scaleX, float scaleY, float rotation,
                     int32_t textureSlot, uint32_t colour, int32_t srcLeft, int32_t srcTop, int32_t srcWidth,
                     int32_t srcHeight) {
  ObjectRecord& object = ObjectTable[slot];
  object.x = x;
  object.height = height;
  object.depth = depth;
  object.scaleX = scaleX;
  object.scaleY = scaleY;
  object.rotation = rotation;
  object.textureSlot = textureSlot;
  object.colour = colour;
  object.srcLeft = srcLeft;
  object.srcTop = srcTop;
  object.srcWidth = srcWidth;
  object.srcHeight = srcHeight;
}
