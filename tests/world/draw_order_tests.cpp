/*
 * Checks the order and the placement in which objects are drawn, mostly without an update pass.
 * MarkForDrawing puts the table and DrawList into the state an update leaves, then BuildDrawList
 * orders the waiting slots, or DrawObjects orders and draws them in one call. ListedSlots and the
 * recorded sprites show the result.
 */
#include <vector>

#include "tests/world/world_fixture.h"

namespace {

using DrawOrder = WorldTest;

// Marks slots as the update does: every slot placed, then the listed ones waiting.
void MarkForDrawing(const std::vector<int32_t>& slots) {
  // Slots left unplaced would compete for the list, as an untouched record has a depth that sorts
  // like a real one.
  for (ObjectRecord& object : ObjectTable) {
    object.drawPlaced = true;
  }
  for (int32_t& entry : DrawList.entries) {
    entry = -1;
  }
  for (int32_t slot : slots) {
    ObjectTable[slot].drawPlaced = false;
  }
  DrawList.count = static_cast<int32_t>(slots.size());
}

std::vector<int32_t> ListedSlots() {
  std::vector<int32_t> slots;
  for (int32_t entry = 0; entry < DrawList.count; ++entry) {
    // An entry keeps its -1 when a slot was counted but never placed, as happens to an object that
    // is too deep.
    if (DrawList.entries[entry] != -1) {
      slots.push_back(DrawList.entries[entry]);
    }
  }
  return slots;
}

// Depths are cut toward zero before they are compared: 0.9 and -0.9 both become 0 and fall back on
// slot order, while -1.5 becomes -1 and comes first.
TEST_F(DrawOrder, ByWholeDepthThenSlot) {
  struct Case {
    std::vector<std::pair<int32_t, float>> depths;  // slot, depth
    std::vector<int32_t> order;
  };
  const Case cases[] = {
      {{{2, 1.0f}, {3, 0.0f}, {7, 0.0f}}, {3, 7, 2}},
      {{{4, 0.9f}, {5, -0.9f}, {9, -1.5f}}, {9, 4, 5}},
      {{{1, 1024.0f}, {6, 3.0f}}, {6, 1}},
  };
  for (const Case& c : cases) {
    ClearWorld();
    std::vector<int32_t> slots;
    for (auto [slot, depth] : c.depths) {
      ObjectTable[slot].depth = depth;
      slots.push_back(slot);
    }
    MarkForDrawing(slots);
    BuildDrawList();
    EXPECT_EQ(ListedSlots(), c.order);
  }
}

// Both slots are counted, but depth 2000 is past the last one looked at, so slot 3 is still
// waiting afterwards. A depth of 1024 is still placed.
TEST_F(DrawOrder, TooDeepIsNeverDrawn) {
  ObjectTable[3].depth = 2000.0f;
  ObjectTable[4].depth = 0.0f;
  MarkForDrawing({3, 4});
  DrawObjects();
  EXPECT_EQ(ListedSlots(), std::vector<int32_t>{4});
  EXPECT_FALSE(ObjectTable[3].drawPlaced);
  EXPECT_EQ(recordedSprites.size(), 1u);
}

TEST_F(DrawOrder, UpdateThenDrawFollowsTheKeys) {
  SpawnObject(0, 0, 0, Thrower, 0, 0);
  RestingBrick(100);
  SpawnObject(150, 0, 0, Puff, 0, 1.0f);
  RestingBrick(120);
  RunFrame();
  // The puff in slot 2 has depth 1 and comes after the brick in slot 3, whose depth is 0.
  EXPECT_EQ(ListedSlots(), (std::vector<int32_t>{0, 1, 3, 2}));
  ASSERT_EQ(recordedSprites.size(), 4u);
  EXPECT_EQ(recordedSprites[3].srcTop, 33);
}

// Left is x - 15 - scroll.x and top is 220 - 15 - height - scroll.y, 15 being half the sprite: 100
// - 15 - 40 = 45 in the second case.
TEST_F(DrawOrder, BrickPlacement) {
  struct Case {
    ScrollOffsetRecord scroll;
    float x;
    float height;
    float left;
    float top;
  };
  const Case cases[] = {
      {{0, 0}, 100, 0, 85, 205},
      {{40, 0}, 100, 0, 45, 205},
      {{0, 0}, 100, 30, 85, 175},
      {{0, 5}, 100, 0, 85, 200},
  };
  for (const Case& c : cases) {
    ClearWorld();
    ScrollOffset = c.scroll;
    int32_t slot = RestingBrick(c.x);
    ObjectRecord& brick = ObjectTable[slot];
    brick.height = c.height;
    brick.colour = 0xFFFFFFFF;
    brick.srcLeft = 1;
    brick.srcTop = 1;
    brick.rotation = 0.25f;
    MarkForDrawing({slot});
    DrawObjects();
    ASSERT_EQ(recordedSprites.size(), 1u);
    const SpriteCall& call = recordedSprites[0];
    EXPECT_EQ(call.x, c.left);
    EXPECT_EQ(call.y, c.top);
    EXPECT_EQ(call.centreX, 15.0f);
    EXPECT_EQ(call.centreY, 15.0f);
    EXPECT_EQ(call.angle, 0.25f);
    EXPECT_EQ(call.scaleX, 1.0f);
    EXPECT_EQ(call.srcLeft, 1);
    EXPECT_EQ(call.srcWidth, 30);
    EXPECT_EQ(call.srcHeight, 30);
    EXPECT_EQ(call.colour, 0xFFFFFFFFu);
    // Adding the scroll back to the sprite's centre must return the object's x.
    EXPECT_EQ(call.x + call.centreX + static_cast<float>(c.scroll.x), c.x);
  }
}

// The scaled size is 30 * 2.25 = 67.5, so the corner lies 33.75 from the centre, at 66.25 across.
// The depth of 1 also moves the sprite down by one: 1 - 33.75 + 220 = 187.25.
TEST_F(DrawOrder, LargePuffKeepsItsCentre) {
  ObjectRecord& puff = ObjectTable[0];
  puff.x = 100;
  puff.depth = 1;
  puff.scaleX = 2.25f;
  puff.scaleY = 2.25f;
  puff.srcWidth = 30;
  puff.srcHeight = 30;
  MarkForDrawing({0});
  DrawObjects();
  const SpriteCall& call = recordedSprites.at(0);
  EXPECT_EQ(call.centreX * 2, 67.5f);
  EXPECT_EQ(call.x, 100 - 33.75f);
  EXPECT_EQ(call.y, 1 - 33.75f + 220);
  EXPECT_EQ(call.x + call.centreX, 100.0f);
}

TEST_F(DrawOrder, NothingCountedNothingDrawn) {
  DrawObjects();
  EXPECT_TRUE(recordedSprites.empty());
}

}  // namespace
