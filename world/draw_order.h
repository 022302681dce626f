// Depth-ordered drawing of the objects the frame's update marked, relative
// to the camera.
#pragma once

#include <cstdint>

#include "world/objects.h"

struct DrawListRecord {
  int32_t entries[kObjectSlotCount];  // slot indices, -1 for none
  int32_t count;                      // objects to be drawn this frame
};

// The camera's offset in world pixels, subtracted from every world position drawn.
struct ScrollOffsetRecord {
  int32_t x;
  int32_t y;
};

extern DrawListRecord DrawList;
extern ScrollOffsetRecord ScrollOffset;

// Orders the waiting objects by whole depth, ties in slot order.
void BuildDrawList();
void DrawObjects();
