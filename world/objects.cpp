#include "world/objects.h"

ObjectRecord ObjectTable[kObjectSlotCount];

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
