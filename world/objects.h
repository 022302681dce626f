// The object table: every thrower, brick, fragment and dust puff of the round
// is one record in a fixed table of 1024 slots, addressed by slot index.
#pragma once

#include <cstdint>

constexpr int32_t kObjectSlotCount = 1024;

enum ObjectKind : int32_t {
  Thrower = 0,
  Brick = 1,
  Fragment = 2,
  Puff = 3,
};

struct ObjectRecord {
  float x;
  float height;
  float depth;
  float scaleX;
  float scaleY;
  float rotation;
  int32_t textureSlot;
  uint32_t colour;
  int32_t srcLeft;
  int32_t srcTop;
  int32_t srcHeight;
  int32_t srcWidth;
  bool drawPlaced;
  float velX;
  float velHeight;
  int32_t kind;
  int32_t state;
  int32_t timer;
  bool launched;
  int32_t hits;
  float heading;
  bool active;
};

extern ObjectRecord ObjectTable[kObjectSlotCount];

// Slots of the table as bits, in slot order.
struct SlotSet {
  uint64_t words[kObjectSlotCount / 64];

  void Add(int32_t slot) { words[slot / 64] |= uint64_t{1} << (slot % 64); }
  bool Has(int32_t slot) const { return (words[slot / 64] >> (slot % 64)) & 1; }
  // The lowest slot of the set from `from` on; kObjectSlotCount for none.
  int32_t Next(int32_t from) const;
};

// The slots in use now.
SlotSet ActiveSlots();

void ResetObjects();
// Takes the lowest free slot and returns its index, or kObjectSlotCount with
// nothing changed when the table is full. The sprite fields and drawPlaced
// keep the slot's previous values until the object's first update.
int32_t SpawnObject(float x, float height, float depth, int32_t kind, int32_t power, float heading);
void FreeObject(int32_t slot);
// Width before height, as DrawSprite takes them.
void SetObjectSprite(int32_t slot, float x, float height, float depth, float scaleX, float scaleY, float rotation,
                     int32_t textureSlot, uint32_t colour, int32_t srcLeft, int32_t srcTop, int32_t srcWidth,
                     int32_t srcHeight);
