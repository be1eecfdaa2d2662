// Walk grid: cell bits, footprints, the step rules, the route search as a case table, and the
// searches for free cells near a point.

#include "client/world/walk_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kW = 100, kH = 100;

class WalkGridTest : public ::testing::Test {
 public:
  void SetUp() override {
    cells_.assign(std::size_t(kW) * kH, 0);
    Path_SetGrid(cells_.data(), kW, kH);
    Path_AllocSearchBuffers();
  }
  void TearDown() override {
    Path_SetGrid(nullptr, 0, 0);
    Path_ResetRouteBuffers();
  }
  std::uint32_t& At(std::int32_t c, std::int32_t r) { return cells_[std::size_t(r) * kW + c]; }
  void Block(std::int32_t c, std::int32_t r) { At(c, r) |= path::kBlocked; }
  std::vector<std::uint32_t> cells_;
};

TEST_F(WalkGridTest, CellReadsAndWritesKeepTheTerrainBits) {
  At(3, 4) = 0x123;
  EXPECT_EQ(Path_GetCell(3, 4), 0x123u);
  EXPECT_EQ(Path_GetCellFlags(3 * 64 + 63, 4 * 64), 0x123u);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {kW * 64, 0}, {INT_MIN, INT_MAX}})
    EXPECT_EQ(Path_GetCellFlags(x, y), path::kWall) << x << "," << y;
  EXPECT_EQ(Path_GetCell(kW, 0), path::kWall);
  EXPECT_EQ(Path_GetCell(INT_MIN, INT_MIN), path::kWall);

  Path_SetCellBits(3, 4, 0x104000);
  EXPECT_EQ(Path_GetCell(3, 4), 0x104123u);
  Path_ClearCellBits(3, 4, 0x100FFF);  // the terrain part of the bits is ignored
  EXPECT_EQ(Path_GetCell(3, 4), 0x4123u);
  Path_ReplaceCellUpperBits(3, 4, 0x20FFF);
  EXPECT_EQ(Path_GetCell(3, 4), 0x20123u);
  Path_SetCellBitsAtPixel(3 * 64 + 10, 4 * 64 + 10, 0x4000);
  Path_ClearCellBitsAtPixel(3 * 64, 4 * 64, 0x20000);
  EXPECT_EQ(Path_GetCell(3, 4), 0x4123u);
  Path_ReplaceCellUpperBitsAtPixel(3 * 64, 4 * 64, 0);
  EXPECT_EQ(Path_GetCell(3, 4), 0x123u);
  // Writes outside the grid change nothing and do not crash.
  Path_SetCellBits(-1, 0, 0xFFFFFFFF);
  Path_SetCellBits(kW, kH - 1, 0xFFFFFFFF);
  Path_SetCellBitsAtPixel(INT_MIN, INT_MIN, 0xFFFFFFFF);
  for (std::uint32_t c : cells_) EXPECT_EQ(c & ~0x123u, 0u);
}

TEST_F(WalkGridTest, FootprintsByKindAndWidth) {
  struct Case {
    const char* name;
    std::int32_t kind, width;
    std::vector<std::int32_t> cols;  // cells of row 3 that get the bit
    std::uint32_t bit;
  };
  const Case cases[] = {
      {"kind 1 width 1", 1, 1, {4, 5}, 0x10000},
      {"kind 7 width 2", 7, 2, {4, 5}, 0x400000},
      {"kind 3 width 3", 3, 3, {4, 5, 6}, 0x40000},
      {"kind 0 is the value 4", 0, 1, {4, 5}, 4},
      {"other kinds use bit 22", 40, 1, {4, 5}, 0x400000},
      {"width 0 marks nothing", 1, 0, {}, 0x10000},
      {"width 4 marks nothing", 1, 4, {}, 0x10000},
  };
  for (const Case& c : cases) {
    SetUp();
    At(4, 3) = 0x4000 | 0x7;
    const std::int32_t x = 5 * 64 - 5, y = 3 * 64 + 58;  // +5 lands in cell (5, 3)
    Path_PlaceFootprint(x, y, c.kind, c.width);
    for (std::int32_t col = 3; col <= 7; ++col) {
      const bool marked = std::find(c.cols.begin(), c.cols.end(), col) != c.cols.end();
      EXPECT_EQ((Path_GetCell(col, 3) & c.bit) != 0, marked) << c.name << " col " << col;
    }
    Path_RemoveFootprint(x, y, c.kind, c.width);
    EXPECT_EQ(Path_GetCell(4, 3) & 0x7F0000u, 0u) << c.name;
    EXPECT_EQ(Path_GetCell(4, 3) & 0x4FFFu, 0x4007u | (c.bit == 4 && !c.cols.empty() ? 4u : 0u)) << c.name;
  }
  EXPECT_EQ(Path_FootprintBit(10), 1u << 25);
  // A footprint at the grid's edge marks only the cells inside.
  Path_PlaceFootprint(0, 0, 2, 3);
  EXPECT_EQ(Path_GetCell(0, 0), 0x20000u);
  EXPECT_EQ(Path_GetCell(1, 0), 0x20000u);
  Path_PlaceFootprint(INT_MAX, INT_MAX, 2, 3);
  Path_PlaceFootprint(INT_MIN, INT_MIN, 2, 3);
}

TEST_F(WalkGridTest, DirectionBetweenCells) {
  struct Case {
    std::int32_t dx, dy, dir;
  };
  const Case cases[] = {
      {0, 0, 0},   {0, -3, 7},  {0, 3, 3},   {-3, 0, 5},  {3, 0, 1},   {1, 1, 2},  {-1, 1, 4},
      {-1, -1, 6}, {1, -1, 8},  {2, 5, 3},   {2, 4, 2},   {5, 2, 1},   {5, 1, 1},  {-5, -2, 5}, {-5, -3, 6},
      {-5, -1, 5}, {-2, -5, 7}, {12, 5, 2},  {-12, 5, 4}, {1, 3, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Path_DirectionBetween(10, 10, 10 + c.dx, 10 + c.dy), c.dir) << c.dx << "," << c.dy;
  EXPECT_EQ(Path_DirectionBetween(INT_MIN, INT_MAX, INT_MAX, INT_MIN), 8);  // no overflow
}

TEST_F(WalkGridTest, StepRulesByWidthAndDirection) {
  struct Case {
    const char* name;
    std::int32_t width, direction;
    std::vector<std::pair<int, int>> blocked;  // offsets from the stepped-into cell
    bool atStart;
    bool allowed;
  };
  const Case cases[] = {
      {"straight open", 1, 1, {}, false, true},
      {"straight left cell", 1, 3, {{-1, 0}}, false, false},
      {"straight right cell ignored at width 1", 1, 5, {{1, 0}}, false, true},
      {"straight right cell at width 3", 3, 7, {{1, 0}}, false, false},
      {"straight into a blocked start", 3, 1, {{0, 0}, {-1, 0}, {1, 0}}, true, true},
      {"se sweeps two left", 1, 2, {{-2, 0}}, false, false},
      {"se sweeps the cell above", 1, 2, {{0, -1}}, false, false},
      {"ne sweeps the cell below", 2, 8, {{0, 1}}, false, false},
      {"sw sweeps right and up-left", 1, 4, {{1, 0}}, false, false},
      {"sw sweeps up-left", 1, 4, {{-1, -1}}, false, false},
      {"nw sweeps down", 1, 6, {{0, 1}}, false, false},
      {"diagonal centre blocked", 1, 2, {{0, 0}}, false, false},
      {"diagonal into blocked start centre", 1, 2, {{0, 0}}, true, true},
      {"diagonal into start still sweeps", 1, 2, {{-2, 0}}, true, false},
      {"width 3 se sweeps right-up", 3, 2, {{1, -1}}, false, false},
      {"width 3 se ignores above", 3, 2, {{0, -1}}, false, true},
      {"width 3 sw sweeps two right", 3, 4, {{2, 0}}, false, false},
      {"width 3 nw sweeps down-left", 3, 6, {{-1, 1}}, false, false},
      {"direction 0 tests the centre only", 1, 0, {{-1, 0}, {1, 0}}, false, true},
      {"direction 0 centre blocked", 3, 0, {{0, 0}}, false, false},
      {"unknown direction is direction 0", 1, 99, {{-1, 0}}, false, true},
  };
  for (const Case& c : cases) {
    SetUp();
    const int col = 20, row = 20;
    for (auto [dc, dr] : c.blocked) Block(col + dc, row + dr);
    // A search from far away sets the mask, width and start; then test the one step.
    const int sc = c.atStart ? col : 50, sr = c.atStart ? row : 50;
    Path_FindRoute(sc, sr, sc, sr, 0, 0, c.width);
    EXPECT_EQ(Path_CanEnter(col, row, c.direction), c.allowed) << c.name;
  }
}

// Serpentine rows: walls on the odd rows below the start, each open by a two-cell gap at
// alternating ends, so every wall costs two corners.
void Serpentine(std::vector<std::uint32_t>& cells, int startRow, int walls) {
  for (int k = 0; k < walls; ++k) {
    const int row = startRow + 1 + 2 * k;
    for (int c = 0; c < kW; ++c) cells[std::size_t(row) * kW + c] |= path::kBlocked;
    const int gap = (k % 2 == 0) ? 69 : 31;
    cells[std::size_t(row) * kW + gap] &= ~path::kBlocked;
    cells[std::size_t(row) * kW + gap - 1] &= ~path::kBlocked;
  }
}

TEST_F(WalkGridTest, RouteSearchCases) {
  struct Case {
    const char* name;
    std::function<void(WalkGridTest&)> setup;
    std::int32_t sc, sr, tc, tr, mode;
    std::uint32_t extra;
    std::int32_t width;
    std::int32_t expected;                 // route length; -n: at least n
    std::vector<PathPoint> first;          // leading points to check
  };
  auto none = [](WalkGridTest&) {};
  auto gapWithSomeone = [](WalkGridTest& t) {
    for (int c = 0; c < kW; ++c) t.Block(c, 30);
    t.At(40, 30) &= ~path::kBlocked;
    t.At(41, 30) &= ~path::kBlocked;
    Path_PlaceFootprint(41 * 64, 30 * 64, 1, 1);  // kind 1 on cells 40 and 41
  };
  const Case cases[] = {
      {"blocked target", [](WalkGridTest& t) { t.Block(45, 40); }, 40, 40, 45, 40, 0, 0, 1, 0, {}},
      {"target is the start", none, 40, 40, 40, 40, 0, 0, 1, 0, {}},
      {"target outside the grid", none, 1, 1, -3, 1, 0, 0, 1, 0, {}},
      {"straight walk is one point", none, 40, 40, 55, 40, 0, 0, 1, 1, {{55, 40}}},
      {"diagonal walk is one point", none, 40, 40, 52, 52, 0, 0, 1, 1, {{52, 52}}},
      {"30 cells away is reached", none, 40, 40, 70, 40, 0, 0, 1, 1, {{70, 40}}},
      {"31 cells away is out of reach", none, 40, 40, 71, 40, 0, 0, 1, 0, {}},
      {"31 rows away is out of reach", none, 40, 40, 40, 9, 0, 0, 1, 0, {}},
      {"walled off target", [](WalkGridTest& t) {
         for (int c = 48; c <= 52; ++c) { t.Block(c, 38); t.Block(c, 42); }
         for (int r = 38; r <= 42; ++r) { t.Block(47, r); t.Block(52, r); }
       }, 40, 40, 50, 40, 0, 0, 1, 0, {}},
      {"step mode records every step", none, 40, 40, 44, 40, 1, 0, 1, 4, {{44, 40}, {43, 40}, {42, 40}, {41, 40}}},
      {"four directions: 30 steps fit", none, 40, 40, 55, 55, -1, 0, 1, 30, {{55, 55}}},
      {"too many points: 31 steps", none, 40, 40, 56, 55, -1, 0, 1, 0, {}},
      {"around a wall: corner then target", [](WalkGridTest& t) {
         for (int r = 30; r <= 45; ++r) t.Block(45, r);
       }, 40, 40, 50, 40, 0, 0, 1, 3, {{50, 40}, {47, 46}, {44, 46}}},
      {"too many corners", [](WalkGridTest& t) { Serpentine(t.cells_, 40, 15); }, 50, 40, 50, 70, 0, 0, 1, 0, {}},
      {"ten walls still fit", [](WalkGridTest& t) { Serpentine(t.cells_, 40, 10); }, 50, 40, 50, 61, 0, 0, 1, -19, {{50, 61}}},
      {"a few corners fit", [](WalkGridTest& t) { Serpentine(t.cells_, 40, 4); }, 50, 40, 50, 49, 0, 0, 1, 9,
       {{50, 49}, {31, 48}, {31, 46}, {69, 46}, {69, 44}, {31, 44}, {31, 42}, {69, 42}, {69, 40}}},
      // The corner sits on the diagonal out of the start: the search takes eight directions.
      {"mask 0 walks through a footprint", gapWithSomeone, 40, 25, 40, 35, 0, 0, 1, 2, {{40, 35}, {41, 26}}},
      {"soldier mask avoids a footprint", gapWithSomeone, 40, 25, 40, 35, 0, path::kSoldierMask, 1, 0, {}},
      {"soldier mask lets kind 8 pass", [](WalkGridTest&) {
         Path_PlaceFootprint(45 * 64, 40 * 64, 8, 1);  // kind 8 is not in the soldier mask
       }, 40, 40, 50, 40, 0, path::kSoldierMask, 1, 1, {{50, 40}}},
  };
  for (const Case& c : cases) {
    SetUp();
    c.setup(*this);
    const std::int32_t n = Path_FindRoute(c.sc, c.sr, c.tc, c.tr, c.mode, c.extra, c.width);
    if (c.expected < 0) {
      EXPECT_GE(n, -c.expected) << c.name;
    } else {
      EXPECT_EQ(n, c.expected) << c.name;
    }
    for (std::size_t k = 0; k < c.first.size() && std::int32_t(k) < n; ++k) {
      EXPECT_EQ(Path_GetRoute().points[k].col, c.first[k].col) << c.name << " point " << k;
      EXPECT_EQ(Path_GetRoute().points[k].row, c.first[k].row) << c.name << " point " << k;
    }
  }
}

// On random obstacle fields every leg of a smoothed route (target first, start last) is a
// clear straight line, and every point is free for the walker.
TEST_F(WalkGridTest, SmoothedRoutesAreClearLegs) {
  std::mt19937 rng(31);
  int found = 0;
  for (int trial = 0; trial < 200; ++trial) {
    SetUp();
    for (auto& c : cells_)
      if (rng() % 100 < 18) c |= path::kBlocked;
    const int sc = 50, sr = 50;
    At(sc, sr) = 0;
    At(sc - 1, sr) = 0;
    const int tc = 50 + int(rng() % 41) - 20, tr = 50 + int(rng() % 41) - 20;
    const int width = 1 + int(rng() % 3);
    const std::int32_t n = Path_FindRoute(sc, sr, tc, tr, 0, 0, width);
    if (n == 0) continue;
    ++found;
    const PathRoute& r = Path_GetRoute();
    EXPECT_EQ(r.points[0].col, tc);
    EXPECT_EQ(r.points[0].row, tr);
    for (int k = 0; k < n; ++k) {
      EXPECT_TRUE(Path_IsCellFree(r.points[k].col, r.points[k].row, width));
      const PathPoint next = k + 1 < n ? r.points[k + 1] : PathPoint{sc, sr};
      EXPECT_TRUE(Path_LineClear(r.points[k].col, r.points[k].row, next.col, next.row))
          << "trial " << trial << " leg " << k;
    }
  }
  EXPECT_GT(found, 50);
}

TEST_F(WalkGridTest, TrimDropsPointsBlockedForTheWidth) {
  Block(19, 12);  // the target's left neighbour: its centre alone is free
  Block(31, 12);
  PathPoint route[3] = {{20, 12}, {18, 12}, {12, 12}};
  EXPECT_EQ(Path_TrimRoute(3, route, 1), 2);
  EXPECT_EQ(route[0].col, 18);
  EXPECT_EQ(route[1].col, 12);
  PathPoint wide[2] = {{30, 12}, {25, 12}};  // width 3 also needs the right neighbour
  EXPECT_EQ(Path_TrimRoute(2, wide, 3), 1);
  EXPECT_EQ(wide[0].col, 25);
  PathPoint blocked[1] = {{20, 12}};
  EXPECT_EQ(Path_TrimRoute(1, blocked, 1), 0);
  EXPECT_EQ(Path_TrimRoute(5, nullptr, 1), 0);
}

TEST_F(WalkGridTest, LimitCount) {
  EXPECT_EQ(Path_LimitCount(12, 5), 5);
  EXPECT_EQ(Path_LimitCount(12, 0), 12);
  EXPECT_EQ(Path_LimitCount(40, 0), 30);
  EXPECT_EQ(Path_LimitCount(40, 31), 30);
  EXPECT_EQ(Path_LimitCount(3, 30), 3);
}

TEST_F(WalkGridTest, SpiralScansRingsInOrder) {
  std::int32_t x = 0, y = 0;
  EXPECT_EQ(Path_FindFreeCellSpiral(10 * 64 + 5, 10 * 64 + 5, 3, &x, &y, 1), 1);
  EXPECT_EQ(x, 10 * 64 + 32);
  EXPECT_EQ(y, 10 * 64 + 32);
  // Block the 3 x 3 block round (10, 10) and the cells left of it: ring 1 is all blocked for
  // width 1 (each needs its left neighbour too), ring 2's first free cell is on the top row.
  for (int r = 9; r <= 11; ++r)
    for (int c = 8; c <= 11; ++c) Block(c, r);
  for (int c = 7; c <= 10; ++c) Block(c, 8);  // top row of ring 2 from col 8 to 10 (and 7)
  EXPECT_EQ(Path_FindFreeCellSpiral(10 * 64, 10 * 64, 2, &x, &y, 1), 0);
  EXPECT_EQ(Path_FindFreeCellSpiral(10 * 64, 10 * 64, 3, &x, &y, 1), 1);
  EXPECT_EQ(x, 12 * 64 + 32);  // (11, 8) is free but its left neighbour is not
  EXPECT_EQ(y, 8 * 64 + 32);
  Block(12, 8);
  // The rows between hold nothing free, so the bottom row's first free cell from the left.
  EXPECT_EQ(Path_FindFreeCellSpiral(10 * 64, 10 * 64, 3, &x, &y, 1), 1);
  EXPECT_EQ(x, 8 * 64 + 32);
  EXPECT_EQ(y, 12 * 64 + 32);
  // Outside the grid: found once the rings reach it, none within too few rings, and a point
  // far outside ends without scanning forever.
  EXPECT_EQ(Path_FindFreeCellSpiral(-50 * 64, 20 * 64, 60, &x, &y, 1), 1);
  EXPECT_EQ(x, 1 * 64 + 32);
  EXPECT_EQ(Path_FindFreeCellSpiral(-5000 * 64, 0, 100, &x, &y, 1), 0);
  EXPECT_EQ(Path_FindFreeCellSpiral(INT_MAX, INT_MIN, 1000, &x, &y, 1), 0);
}

TEST_F(WalkGridTest, RangeTests) {
  EXPECT_TRUE(Path_IsWithinRange(0, 0, 30, 40, 50));
  EXPECT_FALSE(Path_IsWithinRange(0, 0, 30, 40, 49));
  EXPECT_FALSE(Path_IsWithinRange(0, 0, 40001, 0, INT_MAX));
  EXPECT_TRUE(Path_IsWithinRange(0, 0, 40000, 40000, 60000));  // no overflow in the squares
  EXPECT_FALSE(Path_IsWithinRange(INT_MIN, 0, INT_MAX, 0, INT_MAX));
  EXPECT_TRUE(Path_IsWithinCells(0, 0, 192, 0, 1));  // at least 3 cells
  EXPECT_FALSE(Path_IsWithinCells(0, 0, 193, 0, 1));
  EXPECT_TRUE(Path_IsWithinCells(0, 0, 320, 0, 5));
  EXPECT_EQ(Path_InReach(0, 0, 192, 0, 0), 1);
  EXPECT_EQ(Path_InReach(0, 0, 0, 193, 2), 0);
  EXPECT_EQ(Path_InReach(0, 0, 256, 0, 4), 1);
}

TEST_F(WalkGridTest, StandsAndReachableCells) {
  EXPECT_TRUE(Path_IsStandFree(10 * 64 + 3, 10 * 64 + 60, 1, path::kStandMask));
  At(9, 10) = 0x10000;
  EXPECT_FALSE(Path_IsStandFree(10 * 64, 10 * 64, 1, path::kStandMask));
  EXPECT_TRUE(Path_IsStandFree(10 * 64, 10 * 64, 1, path::kWall));
  At(14, 10) = path::kWall;
  EXPECT_FALSE(Path_IsStandFree(10 * 64, 10 * 64, 4, path::kWall));  // mode 4: four tiles right
  EXPECT_TRUE(Path_IsStandFree(10 * 64, 10 * 64, 3, path::kWall));

  SetUp();
  std::int32_t out[2] = {0, 0};
  // Open ground: the stand nearest to the walker, within the circle round the point.
  ASSERT_EQ(Path_FindReachableCellNear(20 * 64, 20 * 64, 0, 20 * 64, 3, 1, out), 1);
  // Stands are tile starts 64 apart; the leftmost within 160 pixels on the walker's row.
  EXPECT_EQ(out[0], 18 * 64);
  EXPECT_EQ(out[1], 20 * 64);
  // Everything round the point walled: none.
  for (auto& c : cells_) c = path::kWall;
  EXPECT_EQ(Path_FindReachableCellNear(20 * 64, 20 * 64, 0, 0, 5, 1, out), 0);
  // A wild radius is bounded by the range test's 40000-pixel limit.
  EXPECT_EQ(Path_FindReachableCellNear(INT_MAX, INT_MIN, 0, 0, INT_MAX, 3, out), 0);
}

TEST_F(WalkGridTest, RouteBufferPool) {
  std::vector<PathRoute*> taken;
  for (int i = 0; i < path::kRouteBufferCount; ++i) {
    taken.push_back(Path_TakeRouteBuffer());
    ASSERT_NE(taken.back(), nullptr);
  }
  EXPECT_EQ(Path_TakeRouteBuffer(), nullptr);
  PathRoute outside{};
  Path_ReturnRouteBuffer(&outside);
  Path_ReturnRouteBuffer(nullptr);
  EXPECT_EQ(Path_TakeRouteBuffer(), nullptr);
  Path_ReturnRouteBuffer(taken[7]);
  EXPECT_EQ(Path_TakeRouteBuffer(), taken[7]);
  Path_AllocSearchBuffers();  // a later call frees the slots
  EXPECT_EQ(Path_TakeRouteBuffer(), taken[0]);
}

TEST_F(WalkGridTest, NoGridReadsAsWalls) {
  Path_SetGrid(nullptr, 0, 0);
  EXPECT_EQ(Path_GetCell(0, 0), path::kWall);
  EXPECT_EQ(Path_FindRoute(1, 1, 2, 1, 0, 0, 1), 0);
  Path_SetGrid(cells_.data(), -1, 5);
  EXPECT_EQ(Path_GetCell(0, 0), path::kWall);
  EXPECT_EQ(Path_SetGridFromLevel(), 0);  // no level loaded
  EXPECT_EQ(Path_GetCell(0, 0), path::kWall);
}

}  // namespace
