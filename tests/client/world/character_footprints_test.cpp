// Characters' footprints on the walk grid: kinds and widths, lifting and placing twice, and
// the scripts' walk-grid move (mark at the old base, test at the new).

#include "client/world/character_footprints.h"

#include <algorithm>

#include "client/world/walk_grid_state.h"
#include "client/world/world_services.h"
#include "tests/client/world/world_fixture.h"
#include "tests/client/world/own_soldiers.h"

namespace {

using namespace worldtest;

class Footprints : public WorldFixture {};

TEST_F(Footprints, KindsAndWidths) {
  struct Case {
    const char* name;
    std::int32_t id;
    std::uint8_t width, kind;
    std::vector<std::int32_t> cols;  // footprint columns on row 20
    std::uint32_t bit;
    bool ownSoldier = false;
  };
  const Case cases[] = {
      {"width 1: the cell and its left", kMonster, 1, 3, {29, 30}, 1u << 18},
      {"width 2: the same two cells, kind 10", kMonster, 2, 10, {29, 30}, 1u << 25},
      {"width 3: left, centre, right", kMonster, 3, 1, {29, 30, 31}, 1u << 16},
      {"the player's soldiers are kind 6", kSoldier, 1, 1, {29, 30}, 1u << 21, true},
      {"another player's soldier keeps its kind", kSoldier, 1, 2, {29, 30}, 1u << 17},
      {"kind above 10", kMonster, 1, 40, {29, 30}, 1u << 22},
      {"width 0 marks nothing", kMonster, 0, 1, {}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TearDown();
    SetUp();
    if (k.ownSoldier) worldtest::GiveOwnSoldier(0, k.id);
    SceneObject* o = Enter(Record(k.id, 30 * 64 + 10, 20 * 64, k.width, k.kind));
    ASSERT_NE(o, nullptr);
    for (std::int32_t c = 27; c <= 33; ++c) {
      const bool in = std::find(k.cols.begin(), k.cols.end(), c) != k.cols.end();
      const std::uint32_t expected = in ? (k.bit & path::kFootprints) : 0u;
      EXPECT_EQ(Cell(c, 20) & path::kFootprints, expected) << c;
    }
    // Lifting takes off the same kind's cells.
    Path_LiftCharacter(o);
    for (std::int32_t c = 27; c <= 33; ++c) EXPECT_EQ(Cell(c, 20) & path::kFootprints, 0u) << c;
  }
}

TEST_F(Footprints, LiftAndPlaceTwiceLeaveOnePlacement) {
  SceneObject* o = Enter(Record(kMonster, 30 * 64, 20 * 64, 3, 2));
  ASSERT_NE(o, nullptr);
  Path_SetCellBits(30, 20, path::kBlocked | 0x5);
  const std::uint32_t placed = Cell(30, 20);
  Path_PlaceCharacter(o);
  Path_PlaceCharacter(o);
  EXPECT_EQ(Cell(30, 20), placed);
  Path_LiftCharacter(o);
  Path_LiftCharacter(o);
  EXPECT_EQ(Cell(30, 20), (placed & ~path::kFootprints));  // the blocked and terrain bits stay
  Path_PlaceCharacter(nullptr);
  Path_LiftCharacter(nullptr);
}

TEST_F(Footprints, ScriptMoveMarksTheBasePosition) {
  SceneObject* o = Enter(Record(kMonster, 30 * 64, 20 * 64, 1, 4));
  ASSERT_NE(o, nullptr);
  const std::uint32_t bit = Path_FootprintBit(4);
  Path_SetCellBits(30, 20, Path_FootprintBit(5));  // another character's bit is left alone
  Path_MarkCharacter(o);
  EXPECT_EQ(Cell(30, 20) & path::kFootprints, Path_FootprintBit(5));
  EXPECT_EQ(Path_TestCharacter(o), 1);
  EXPECT_EQ(Cell(30, 20) & bit, bit);
  EXPECT_EQ(Cell(29, 20) & bit, bit);
  // A width outside 1 to 3 marks nothing and answers the width.
  Info(o)->sizeCells = 7;
  EXPECT_EQ(Path_TestCharacter(o), 7);
  EXPECT_EQ(Path_TestCharacter(nullptr), 0);
}

}  // namespace

namespace {

using namespace worldtest;
class FootprintRects : public WorldFixture {};

TEST_F(FootprintRects, CellsWhoseCentresLieInside) {
  struct Case {
    const char* name;
    std::int32_t x, y, left, top, right, bottom;
    std::vector<std::pair<std::int32_t, std::int32_t>> cells;
  };
  const Case cases[] = {
      {"128 x 64 at a tile corner", 640, 640, 0, 0, 128, 64, {{10, 10}, {11, 10}}},
      {"offsets from the object", 640, 640, -64, -64, 0, 0, {{9, 9}}},
      {"a rectangle missing every centre", 640, 640, 0, 0, 20, 20, {}},
      {"the default clip rectangle marks nothing", 0, 0, 0, 0, 1024, 768, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TearDown();
    SetUp();
    Path_MarkRect(0, k.x, k.y, k.left, k.top, k.right, k.bottom);
    for (std::int32_t r = 7; r <= 13; ++r)
      for (std::int32_t c = 7; c <= 13; ++c) {
        const bool in = std::find(k.cells.begin(), k.cells.end(), std::make_pair(c, r)) != k.cells.end();
        EXPECT_EQ((Cell(c, r) & path::kWall) != 0, in) << c << "," << r;
      }
  }
  Path_MarkRect(0x100000, 640, 640, 0, 0, 64, 64);
  EXPECT_EQ(Cell(10, 10) & 0x104000u, 0x100000u) << "given bits are set instead of the wall bit";
}

TEST_F(FootprintRects, SnapToFootprint) {
  struct Case {
    std::int32_t kind, outX, outY;
  };
  for (const Case k : {Case{1, 640, 672}, Case{2, 640, 672}, Case{3, 672, 672}, Case{0, -1, -1}, Case{4, -1, -1}}) {
    std::int32_t out[2] = {-1, -1};
    Path_SnapToFootprint(700, 650, k.kind, out);
    EXPECT_EQ(out[0], k.outX) << k.kind;
    EXPECT_EQ(out[1], k.outY) << k.kind;
  }
}

}  // namespace

namespace {

using namespace worldtest;

class FreeCells : public WorldFixture {};

// A wide character needs the cell, its left and its right neighbour free; a narrow one only
// the first two. The caller's extra mask is what the route search after it walks with.
TEST_F(FreeCells, WideMoversNeedThreeFreeCellsAndTheMaskIsKept) {
  Block(32, 40);
  Info(own_)->sizeCells = 1;
  EXPECT_EQ(Path_FindFreeCellToward(own_, 30, 40, 0x6F0000), 31 << 16 | 40);
  EXPECT_EQ(path_detail::g_search.walkMask, 0x6F0000u | 0x104000u);
  Info(own_)->sizeCells = 3;
  // (31, 40) has a blocked right neighbour; the next free stand lies a row off, farther from
  // the target's row than the mover.
  EXPECT_EQ(Path_FindFreeCellToward(own_, 30, 40, 0), -1);
  EXPECT_EQ(path_detail::g_search.walkMask, 0x104000u);
}

// The next step of a walk toward a cell: the target when the way is clear, the first corner
// around a wall, nothing when the cell cannot be reached.
TEST_F(FreeCells, NextStepIsTheEndOfTheFirstStraightLeg) {
  EXPECT_EQ(Path_NextStepDirection(own_, 55, 40, 0), 55 << 16 | 40);
  for (int r = 30; r <= 45; ++r) Block(45, r);
  EXPECT_EQ(Path_NextStepDirection(own_, 50, 40, 0), 44 << 16 | 46);
  Block(50, 40);
  EXPECT_EQ(Path_NextStepDirection(own_, 50, 40, 0), -1);
  EXPECT_EQ(Path_NextStepDirection(own_, 71, 40, 0), -1) << "31 cells away";
  EXPECT_EQ(Path_NextStepDirection(nullptr, 41, 40, 0), -1);
}

}  // namespace
