/*
 * Exercises two lists of screen rectangles, a plain hit list and one ordered by priority, by
 * adding rectangles that carry an owning object and then asking which ones overlap a query. A Find
 * call starts a walk and remembers where it stopped, and the matching FindNext call carries on
 * from there, so the two belong together in that order and with the same arguments. Results are
 * compared by owner rather than by entry. The fixture sets both lists up before a test and frees
 * them afterwards, so no entries or used slots pass from one test to the next.
 */
#include "engine/objects/hit_rects.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/objects/scene_object.h"

namespace {

class HitRectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Obj_InitHitRects(10), 1);
    ASSERT_EQ(Obj_InitPriorityRects(4), 1);
    for (auto& o : objects) o = SceneObject{};
  }
  void TearDown() override {
    Obj_FreeHitRects();
    Obj_FreePriorityRects();
  }
  SceneObject objects[8];
};

// Collects the owners of the rectangles under one point, in the order the walk returns them. The
// four zeros are offsets added to x and y, so the query area shrinks to the single point (x, y).
// The loop runs until FindNext returns null, which leaves no remembered position behind.
std::vector<SceneObject*> HitsAt(int32_t x, int32_t y) {
  std::vector<SceneObject*> out;
  for (HitRect* e = Obj_FindHitRectAt(x, y, 0, 0, 0, 0); e; e = Obj_FindNextHitRectAt(x, y, 0, 0, 0, 0))
    out.push_back(Obj_HitRectOwner(e));
  return out;
}

TEST_F(HitRectTest, NewestRectangleIsFoundFirstThenOlderOnes) {
  SceneObject &a = objects[0], &b = objects[1], &c = objects[2];
  ASSERT_NE(Obj_PushHitRect(&a, 0, 0, 10, 10), nullptr);
  // Lies away from (5, 5) and sits between the two matching entries, so the walk has to step over
  // it to get from b to a.
  ASSERT_NE(Obj_PushHitRect(&c, 50, 50, 60, 60), nullptr);
  ASSERT_NE(Obj_PushHitRect(&b, 0, 0, 10, 10), nullptr);
  EXPECT_EQ(HitsAt(5, 5), (std::vector<SceneObject*>{&b, &a}));
  // The remembered position is spent after a failed query.
  EXPECT_EQ(Obj_FindNextHitRectAt(5, 5, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(HitsAt(100, 100), std::vector<SceneObject*>{});
}

// Borders belong to the rectangle on both sides: 10..30 by 20..40 includes column 30 and row 40,
// and a query that shares just one of those lines is a hit.
TEST_F(HitRectTest, EdgesCount) {
  Obj_PushHitRect(&objects[0], 10, 20, 30, 40);
  struct Case {
    int32_t x1, y1, x2, y2;
    bool hit;
  } cases[] = {
      {30, 20, 35, 25, true},   // touches the right edge
      {5, 20, 10, 20, true},    // touches the left edge and the top row
      {31, 20, 35, 25, false},  // one column past the right edge
      {10, 41, 30, 50, false},  // one row below
      {0, 0, 100, 100, true},   // encloses it
      {15, 40, 15, 40, true},   // the bottom row
  };
  for (const Case& c : cases) {
    // With a base point of (0, 0) the offsets are the absolute corners of the query.
    HitRect* e = Obj_FindHitRectAt(0, 0, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(e != nullptr, c.hit) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

TEST_F(HitRectTest, ObjectRectanglesUseItsPositionAndCollisionBox) {
  SceneObject& self = objects[0];
  SceneObject& other = objects[1];
  other.x = 100;
  other.y = 100;
  other.collideX1 = -5, other.collideY1 = -5, other.collideX2 = 5, other.collideY2 = 5;
  // Copies y and the collision box as well, so only x differs. The neighbour then covers 95..105
  // and self 103..113, an overlap of three columns.
  self = other;
  self.x = 108;
  ASSERT_NE(Obj_AddHitRect(&other), nullptr);
  ASSERT_NE(Obj_AddHitRect(&self), nullptr);
  // The object registered last finds itself first, then the overlapping neighbour.
  EXPECT_EQ(Obj_HitRectOwner(Obj_FindHitRect(&self)), &self);
  EXPECT_EQ(Obj_HitRectOwner(Obj_FindNextHitRect(&self)), &other);
  EXPECT_EQ(Obj_FindNextHitRect(&self), nullptr);
  // 103..113 vs 95..105: an offset query past the neighbour's right edge finds only self.
  EXPECT_EQ(Obj_HitRectOwner(Obj_FindHitRectOffset(&self, -2, 0, 0, 0)), &self);
  // The offsets apply to the position and take the place of the collision box: 108 - 2 = 106 up to
  // 108, one column past 105.
  EXPECT_EQ(Obj_FindNextHitRectOffset(&self, -2, 0, 0, 0), nullptr);
  // Corners are relative to the object: 108 + 100 and 100 + 100 put the top left corner at (208,
  // 200), the point queried next.
  ASSERT_NE(Obj_AddHitRectAt(&self, 100, 100, 101, 101), nullptr);
  EXPECT_EQ(HitsAt(208, 200), std::vector<SceneObject*>{&self});
}

TEST_F(HitRectTest, RemovingKeepsTheListAndTheNextQueryConsistent) {
  SceneObject *a = &objects[0], *b = &objects[1], *c = &objects[2];
  HitRect* ea = Obj_PushHitRect(a, 0, 0, 10, 10);
  HitRect* eb = Obj_PushHitRect(b, 0, 0, 10, 10);
  HitRect* ec = Obj_PushHitRect(c, 0, 0, 10, 10);
  Obj_RemoveHitRect(ec);
  EXPECT_EQ(HitsAt(1, 1), (std::vector<SceneObject*>{b, a}));
  // Removing the remembered position moves it on to the older neighbour.
  ASSERT_EQ(Obj_FindHitRectAt(1, 1, 0, 0, 0, 0), eb);
  Obj_RemoveHitRect(ea);
  EXPECT_EQ(Obj_FindNextHitRectAt(1, 1, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(Obj_GetHitRectCount(), 1);
  // A second removal of the same entry, or of a foreign pointer, changes nothing.
  Obj_RemoveHitRect(ea);
  Obj_RemoveHitRect(ec);
  HitRect foreign;
  Obj_RemoveHitRect(&foreign);
  Obj_RemoveHitRect(nullptr);
  EXPECT_EQ(Obj_GetHitRectCount(), 1);
  EXPECT_EQ(HitsAt(1, 1), std::vector<SceneObject*>{b});
}

TEST_F(HitRectTest, FullListRefusesUntilCleared) {
  // 10 objects + 500 slots per frame; removals do not give slots back.
  for (int i = 0; i < 510; ++i) {
    // Gives entry i the single column i in row 0. Odd entries are removed at once, so 255 of the
    // 510 stay listed although 510 slots are used.
    HitRect* e = Obj_PushHitRect(&objects[0], i, 0, i, 0);
    ASSERT_NE(e, nullptr) << i;
    if (i % 2) Obj_RemoveHitRect(e);
  }
  EXPECT_EQ(Obj_PushHitRect(&objects[1], 0, 0, 1, 1), nullptr);
  EXPECT_EQ(Obj_GetHitRectCount(), 255);
  Obj_ClearHitRects();
  // The query spans columns 0 to 1000 and would meet any entry that had survived the clear.
  EXPECT_EQ(Obj_FindHitRectAt(0, 0, 0, 0, 1000, 1000), nullptr);
  EXPECT_NE(Obj_PushHitRect(&objects[1], 0, 0, 1, 1), nullptr);
  EXPECT_EQ(Obj_HitRectOwner(Obj_FindHitRectAt(0, 0, 0, 0, 0, 0)), &objects[1]);
}

TEST_F(HitRectTest, PriorityListVisitsHighestFirstAndNewestAmongEquals) {
  SceneObject *a = &objects[0], *b = &objects[1], *c = &objects[2], *d = &objects[3];
  ASSERT_NE(Obj_AddPriorityRect(5, a, 0, 0, 10, 10), nullptr);
  ASSERT_NE(Obj_AddPriorityRect(9, b, 0, 0, 10, 10), nullptr);
  ASSERT_NE(Obj_AddPriorityRect(5, c, 0, 0, 10, 10), nullptr);
  // A negative priority is accepted and sorts behind the two entries of priority 5.
  PriorityRect* low = Obj_AddPriorityRect(-1, d, 0, 0, 10, 10);
  ASSERT_NE(low, nullptr);
  std::vector<SceneObject*> order;
  for (PriorityRect* e = Obj_FindPriorityRectAt(5, 5, 0, 0, 0, 0); e; e = Obj_FindNextPriorityRectAt(5, 5, 0, 0, 0, 0))
    order.push_back(Obj_PriorityRectOwner(e));
  EXPECT_EQ(order, (std::vector<SceneObject*>{b, c, a, d}));
  // The first match is the entry with priority 9, so b is taken out and c, the newer of the two
  // fives, moves to the front.
  Obj_RemovePriorityRect(Obj_FindPriorityRectAt(5, 5, 0, 0, 0, 0));  // b
  EXPECT_EQ(Obj_PriorityRectOwner(Obj_FindPriorityRectAt(5, 5, 0, 0, 0, 0)), c);
  EXPECT_EQ(Obj_GetPriorityRectCount(), 3);
  // 4 + 50 entries in all, the removed one included.
  int added = 4;
  while (Obj_AddPriorityRect(0, a, 100, 100, 100, 100)) ++added;
  EXPECT_EQ(added, 54);
  Obj_ClearPriorityRects();
  EXPECT_EQ(Obj_GetPriorityRectCount(), 0);
  EXPECT_EQ(Obj_FindPriorityRectAt(100, 100, 0, 0, 0, 0), nullptr);
}

TEST_F(HitRectTest, PriorityRectanglesOfObjects) {
  SceneObject& o = objects[0];
  o.x = 50;
  o.y = 60;
  o.collideX1 = -2, o.collideY1 = -3, o.collideX2 = 2, o.collideY2 = 3;
  ASSERT_NE(Obj_AddPriorityRectOfObject(1, &o), nullptr);
  // Has the higher priority, so it comes first in the list, but it covers only 0..1 and must be
  // passed over when the object at (50, 60) is queried.
  ASSERT_NE(Obj_AddPriorityRectAt(2, &objects[1], 0, 0, 1, 1), nullptr);
  EXPECT_EQ(Obj_PriorityRectOwner(Obj_FindPriorityRect(&o)), &o);
  EXPECT_EQ(Obj_FindNextPriorityRect(&o), nullptr);
  // 50 - 50 = 0 to 50 - 49 = 1, and likewise for y, which is exactly the rectangle of the other
  // entry.
  EXPECT_EQ(Obj_PriorityRectOwner(Obj_FindPriorityRectOffset(&o, -50, -60, -49, -59)), &objects[1]);
  EXPECT_EQ(Obj_FindNextPriorityRectOffset(&o, -50, -60, -49, -59), nullptr);
  // The far corner, 50 + 2 and 60 + 3, still counts as inside.
  EXPECT_EQ(Obj_PriorityRectOwner(Obj_FindPriorityRectAt(52, 63, 0, 0, 0, 0)), &o);
}

}  // namespace
