// Walk grid cells, footprints, stand tests and the free-cell searches around a point.

#include "client/world/walk_grid.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/world/walk_grid_state.h"
#include "engine/resource/level_files.h"

namespace path_detail {
// Holds the installed walk grid and answers questions about it: cell reads and writes, footprints,
// stand tests, direction codes and searches for a free cell near a point. Cell access goes through
// one bounds-checked lookup; reads outside the grid give a wall and writes there are dropped, so
// the tests need no edge checks of their own. A grid must be installed first, from the caller's
// cells or as a copy of the level's. Path_CanEnter also depends on the shared search state, whose
// mask, width and start cell must be set before it is asked. A fixed pool lends out route buffers.
SearchState g_search;
}  // namespace path_detail

using path_detail::g_search;

namespace {

// A borrowed view of row-major cells. Null cells go with a width and height of 0, so the bounds
// test alone already refuses every index.
struct Grid {
  std::uint32_t* cells = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
};
Grid g_grid;
// After Path_SetGridFromLevel the grid points into this vector, so any resize must be followed by
// a new Path_SetGrid.
std::vector<std::uint32_t> g_levelCopy;  // the grid made from the level's cells, when used

// used[i] is non-zero while buffers[i] is lent out.
struct RoutePool {
  PathRoute buffers[path::kRouteBufferCount];
  std::uint8_t used[path::kRouteBufferCount];
};
RoutePool g_pool{};

// Neighbour arithmetic runs in 64 bits so that columns near the i32 limits cannot wrap.
std::uint32_t* CellAt(std::int64_t col, std::int64_t row) {
  if (g_grid.cells == nullptr || col < 0 || row < 0 || col >= g_grid.width || row >= g_grid.height)
    return nullptr;
  return g_grid.cells + (std::size_t(row) * std::size_t(g_grid.width) + std::size_t(col));
}

std::uint32_t Cell(std::int64_t col, std::int64_t row) {
  const std::uint32_t* c = CellAt(col, row);
  return c ? *c : path::kWall;
}

// Footprint columns of a width mode: (first, count), count 0 for modes that mark nothing.
std::int32_t FootprintCells(std::int32_t widthMode) {
  // Only the count is returned; the callers themselves start one column left of the character's
  // cell.
  if (widthMode == 1 || widthMode == 2) return 2;
  if (widthMode == 3) return 3;
  return 0;
}

// Serves rows as well as columns. The 5 added pixels move the last five of a cell into the next:
// 58 gives 0, 59 gives 1.
std::int32_t FootprintCol(std::int32_t x) { return static_cast<std::int32_t>((std::int64_t(x) + 5) / 64); }

}  // namespace

void Path_AllocSearchBuffers() { Path_ResetRouteBuffers(); }

void Path_SetGrid(std::uint32_t* cells, std::int32_t width, std::int32_t height) {
  if (cells == nullptr || width <= 0 || height <= 0) {
    g_grid = Grid{};
    return;
  }
  g_grid = Grid{cells, width, height};
}

std::int32_t Path_SetGridFromLevel() {
  std::int32_t w = -1, h = -1, cellBytes = 0;
  const std::uint8_t* cells = Gfx_GetWorldCells(&w, &h, &cellBytes);
  if (cells == nullptr || w <= 0 || h <= 0 || cellBytes <= 0) {
    g_levelCopy.clear();
    Path_SetGrid(nullptr, 0, 0);
    return 0;
  }
  const std::size_t n = std::size_t(w) * std::size_t(h);
  // Narrower cells are widened with zero bits, and of wider ones only the first four bytes are
  // kept.
  const std::size_t take = cellBytes < 4 ? std::size_t(cellBytes) : 4u;
  g_levelCopy.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* p = cells + i * std::size_t(cellBytes);
    std::uint32_t v = 0;
    // Built byte by byte so the result does not depend on the machine's byte order: bytes 0x34,
    // 0x12 give 0x1234.
    for (std::size_t b = 0; b < take; ++b) v |= std::uint32_t(p[b]) << (8 * b);
    g_levelCopy[i] = v;
  }
  // Installed again even for a level of the same size, because assign may have moved the storage.
  Path_SetGrid(g_levelCopy.data(), w, h);
  return static_cast<std::int32_t>(n);
}

std::int32_t Path_GetGridWidth() { return g_grid.cells != nullptr ? g_grid.width : 0; }
std::int32_t Path_GetGridHeight() { return g_grid.cells != nullptr ? g_grid.height : 0; }

std::uint32_t Path_GetCell(std::int32_t col, std::int32_t row) {
  const std::uint32_t* c = CellAt(col, row);
  return c ? *c : path::kWall;
}

std::uint32_t Path_GetCellFlags(std::int32_t x, std::int32_t y) {
  if (x < 0 || y < 0) return path::kWall;
  return Path_GetCell(x >> path::kCellShift, y >> path::kCellShift);
}

void Path_SetCellBits(std::int32_t col, std::int32_t row, std::uint32_t bits) {
  if (std::uint32_t* c = CellAt(col, row)) *c |= bits;
}

void Path_ClearCellBits(std::int32_t col, std::int32_t row, std::uint32_t bits) {
  // Terrain bits are taken out of the request first, so clearing 0x4FFF removes only 0x4000.
  if (std::uint32_t* c = CellAt(col, row)) *c &= ~(bits & ~path::kTerrain);
}

void Path_ReplaceCellUpperBits(std::int32_t col, std::int32_t row, std::uint32_t bits) {
  // Everything above the terrain is replaced, walls included: cell 0x4123 with bits 0x100FFF
  // becomes 0x100123.
  if (std::uint32_t* c = CellAt(col, row)) *c = (bits & ~path::kTerrain) | (*c & path::kTerrain);
}

void Path_SetCellBitsAtPixel(std::int32_t x, std::int32_t y, std::uint32_t bits) {
  // The shift rounds down, so pixel -1 gives column -1, which is outside the grid, and not column
  // 0.
  Path_SetCellBits(x >> path::kCellShift, y >> path::kCellShift, bits);
}
void Path_ClearCellBitsAtPixel(std::int32_t x, std::int32_t y, std::uint32_t bits) {
  Path_ClearCellBits(x >> path::kCellShift, y >> path::kCellShift, bits);
}
void Path_ReplaceCellUpperBitsAtPixel(std::int32_t x, std::int32_t y, std::uint32_t bits) {
  Path_ReplaceCellUpperBits(x >> path::kCellShift, y >> path::kCellShift, bits);
}

std::uint32_t Path_FootprintBit(std::int32_t kind) {
  if (kind == 0) return 4;
  // Kind 1 gives 0x10000 and kind 7 gives 0x400000, the same bit that kinds below 0 or above 10
  // fall back to.
  if (kind >= 1 && kind <= 10) return std::uint32_t(1) << (kind + 15);
  return std::uint32_t(1) << 22;
}

void Path_PlaceFootprint(std::int32_t x, std::int32_t y, std::int32_t kind, std::int32_t widthMode) {
  const std::int32_t n = FootprintCells(widthMode);
  const std::int32_t col = FootprintCol(x), row = FootprintCol(y);
  const std::uint32_t bit = Path_FootprintBit(kind);
  // At x = 200 the column is 205 / 64 = 3, so modes 1 and 2 mark columns 2 and 3, and mode 3 marks
  // 2 to 4.
  for (std::int32_t i = 0; i < n; ++i)
    if (std::uint32_t* c = CellAt(std::int64_t(col) - 1 + i, row)) *c |= bit;
}

void Path_RemoveFootprint(std::int32_t x, std::int32_t y, std::int32_t kind, std::int32_t widthMode) {
  (void)kind;
  const std::int32_t n = FootprintCells(widthMode);
  const std::int32_t col = FootprintCol(x), row = FootprintCol(y);
  // Pass the position and width mode used for placing, or other cells are cleared. A cell holds
  // bits and no counts, so marks that another character left in it go too.
  for (std::int32_t i = 0; i < n; ++i)
    if (std::uint32_t* c = CellAt(std::int64_t(col) - 1 + i, row)) *c &= ~path::kFootprints;
}

bool Path_IsCellFree(std::int32_t col, std::int32_t row, std::int32_t widthMode) {
  // Tests the fixed walk mask only, so footprints do not make a cell occupied here; Path_CanEnter
  // uses the current search's mask instead.
  if (Cell(col, row) & path::kWalkMask) return false;
  if (Cell(std::int64_t(col) - 1, row) & path::kWalkMask) return false;
  if (widthMode == 3 && (Cell(std::int64_t(col) + 1, row) & path::kWalkMask)) return false;
  return true;
}

bool Path_CanEnter(std::int32_t col32, std::int32_t row32, std::int32_t direction) {
  const std::uint32_t mask = g_search.walkMask;
  auto blocked = [mask](std::int64_t c, std::int64_t r) { return (Cell(c, r) & mask) != 0; };
  const std::int64_t col = col32, row = row32;
  // The start cell is let through even when its own bits match the mask, so a mark where the
  // walker already stands does not stop the search.
  const bool start = col32 == g_search.startCol && row32 == g_search.startRow;
  const bool wide = g_search.widthMode == 3;
  switch (direction) {
    case kDirEast:
    case kDirSouth:
    case kDirWest:
    case kDirNorth:
      if (start) return true;
      if (blocked(col - 1, row) || blocked(col, row)) return false;
      return !(wide && blocked(col + 1, row));
    case kDirSouthEast:
    case kDirNorthEast: {
      // side is the row the step comes from. Going south-east into (10, 10) from (9, 9), a narrow
      // walker needs (9, 10), (8, 10) and (10, 9) free as well, so it cannot cut a corner. A wide
      // one already covers (10, 9) and is tested at (11, 10) and (11, 9) instead.
      const std::int64_t side = direction == kDirSouthEast ? row - 1 : row + 1;
      if (blocked(col - 1, row) || blocked(col - 2, row)) return false;
      if (wide ? (blocked(col + 1, row) || blocked(col + 1, side)) : blocked(col, side)) return false;
      break;
    }
    case kDirSouthWest:
    case kDirNorthWest: {
      const std::int64_t side = direction == kDirSouthWest ? row - 1 : row + 1;
      // The mirrored case: going south-west into (10, 10) from (11, 9) needs (9, 10), (11, 10) and
      // (9, 9) free, then (10, 9) for a narrow walker or (12, 10) for a wide one.
      if (blocked(col - 1, row) || blocked(col + 1, row) || blocked(col - 1, side)) return false;
      if (wide ? blocked(col + 2, row) : blocked(col, side)) return false;
      break;
    }
    default:
      break;
  }
  // Diagonal steps into the start cell skip only this test of the cell itself; its neighbours were
  // still checked above.
  return start || !blocked(col, row);
}

std::int32_t Path_DirectionBetween(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  const std::int64_t dx = std::int64_t(x2) - x1, dy = std::int64_t(y2) - y1;
  if (dx == 0 && dy == 0) return kDirNone;
  if (dx == 0) return dy < 0 ? kDirNorth : kDirSouth;
  if (dy == 0) return dx < 0 ? kDirWest : kDirEast;
  // The limits are the tangents of 67.5 and 22.5 degrees, which cut the circle into eight equal
  // sectors. A step of (5, 2) has slope 0.4 and counts as east, (2, 1) has 0.5 and counts as
  // south-east. dx is not 0 here, so the division is sound.
  const double s = std::abs(double(dy) / double(dx));
  if (s >= 2.4142) return dy < 0 ? kDirNorth : kDirSouth;
  if (s < 0.4142) return dx < 0 ? kDirWest : kDirEast;
  if (dy < 0) return dx < 0 ? kDirNorthWest : kDirNorthEast;
  return dx < 0 ? kDirSouthWest : kDirSouthEast;
}

std::int32_t Path_LimitCount(std::int32_t count, std::int32_t max) {
  if (max == 0 || max > path::kMaxRoutePoints) max = path::kMaxRoutePoints;
  return std::min(count, max);
}

std::int32_t Path_FindFreeCellSpiral(std::int32_t x, std::int32_t y, std::int32_t rings,
                                     std::int32_t* outX, std::int32_t* outY, std::int32_t widthMode) {
  const std::int64_t col = x >> path::kCellShift, row = y >> path::kCellShift;
  // The same test as Path_IsCellFree, on 64-bit cell numbers.
  auto freeAt = [widthMode](std::int64_t c, std::int64_t r) {
    return (Cell(c, r) & path::kWalkMask) == 0 && (Cell(c - 1, r) & path::kWalkMask) == 0 &&
           (widthMode != 3 || (Cell(c + 1, r) & path::kWalkMask) == 0);
  };
  auto found = [&](std::int64_t c, std::int64_t r) {
    if (outX) *outX = static_cast<std::int32_t>(c * 64 + 32);
    if (outY) *outY = static_cast<std::int32_t>(r * 64 + 32);
    return 1;
  };
  // The point's own cell is tested whatever rings is, even 0 or negative.
  if (freeAt(col, row)) return found(col, row);
  // Cells outside the grid are never free, so each ring is scanned only where it meets the grid
  // (the order of the cells found is unchanged) and the rings stop once they pass the grid.
  const std::int64_t w = g_grid.width, h = g_grid.height;
  // From any point, rings beyond this distance lie wholly outside the grid, so a huge rings value
  // still ends soon.
  const std::int64_t last = std::max(std::abs(col) + w, std::abs(row) + h) + 1;
  // The bound is exclusive: rings = 3 looks at most 2 cells away. Within a ring the top row comes
  // first, then the sides from top to bottom with left before right, then the bottom row; the
  // first free cell wins, even if another in the ring is closer in pixels.
  for (std::int64_t d = 1; d < rings && d <= last; ++d) {
    const std::int64_t c0 = std::max<std::int64_t>(col - d, 0), c1 = std::min<std::int64_t>(col + d, w);
    if (row - d >= 0 && row - d < h)
      for (std::int64_t c = c0; c <= c1; ++c)
        if (freeAt(c, row - d)) return found(c, row - d);
    const std::int64_t r0 = std::max<std::int64_t>(row - d + 1, 0), r1 = std::min<std::int64_t>(row + d - 1, h);
    const bool sides = (col - d >= 0 && col - d <= w) || (col + d >= 0 && col + d <= w);
    for (std::int64_t r = r0; sides && r <= r1; ++r) {
      if (freeAt(col - d, r)) return found(col - d, r);
      if (freeAt(col + d, r)) return found(col + d, r);
    }
    if (row + d >= 0 && row + d < h)
      for (std::int64_t c = c0; c <= c1; ++c)
        if (freeAt(c, row + d)) return found(c, row + d);
  }
  return 0;
}

namespace {
bool WithinRange64(std::int64_t dx, std::int64_t dy, std::int64_t r) {
  // The limit holds per axis whatever r is, and keeps the sum of squares at 3200000000 or less.
  if (dx < -40000 || dx > 40000 || dy < -40000 || dy > 40000) return false;
  return dx * dx + dy * dy <= r * r;
}
}  // namespace

bool Path_IsWithinRange(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                        std::int32_t r) {
  return WithinRange64(std::int64_t(x1) - x2, std::int64_t(y1) - y2, r);
}

bool Path_IsWithinCells(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                        std::int32_t cells) {
  // Anything below 3 cells counts as 3, so the reach is at least 192 pixels.
  return Path_IsWithinRange(x1, y1, x2, y2, std::max(cells, 3) * 64);
}

std::int32_t Path_InReach(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t range) {
  return Path_IsWithinCells(x1, y1, x2, y2, range) ? 1 : 0;
}

namespace {
bool StandFree64(std::int64_t x, std::int64_t y, std::int32_t widthMode, std::uint32_t mask) {
  const std::int64_t col = x >> path::kCellShift, row = y >> path::kCellShift;
  auto bad = [&](std::int64_t c) { return (Cell(c, row) & mask) != 0; };
  if (bad(col) || bad(col - 1)) return false;
  if (widthMode == 3 && bad(col + 1)) return false;
  if (widthMode == 4 && bad(col + 4)) return false;
  return true;
}
}  // namespace

bool Path_IsStandFree(std::int32_t x, std::int32_t y, std::int32_t widthMode, std::uint32_t mask) {
  return StandFree64(x, y, widthMode, mask);
}

std::int32_t Path_FindReachableCellNear(std::int32_t x, std::int32_t y, std::int32_t fromX,
                                        std::int32_t fromY, std::int32_t radiusCells,
                                        std::int32_t widthMode, std::int32_t* out) {
  // Stands beyond 40000 pixels never pass the range test, so a larger radius finds nothing
  // more; the bound keeps a wild radius from scanning forever.
  const std::int64_t cells = std::clamp<std::int64_t>(radiusCells, 3, 40000 / 64 + 2);
  // A radius of 1 is raised to 3 and gives 160 pixels.
  const std::int64_t r = cells * 64 - 32;
  const std::int64_t sx = std::int64_t(x) & ~std::int64_t(63), sy = std::int64_t(y) & ~std::int64_t(63);
  bool have = false;
  std::int64_t best = 0, bx = 0, by = 0;
  // The 32 cancels the one taken off r, so the candidates are multiples of 64, the top left pixel
  // of each cell. For y = 200 and radius 3, sy is 192 and py runs from 64 to 448. This square is
  // larger than the circle, and the range test trims it.
  for (std::int64_t py = sy - r + 32; py <= sy + r + 96; py += 64) {
    for (std::int64_t px = sx - r + 32; px <= sx + r + 96; px += 64) {
      if (!WithinRange64(px - x, py - y, r)) continue;
      if (!StandFree64(px, py, widthMode, path::kStandMask)) continue;
      const std::int64_t dx = px - fromX, dy = py - fromY;
      const std::int64_t d2 = dx * dx + dy * dy;
      // Range is measured from (x, y) but candidates are ranked by distance to (fromX, fromY). On
      // a tie the earlier one stays, which is the upper, then the left.
      if (!have || d2 < best) {
        have = true;
        best = d2;
        bx = px;
        by = py;
      }
    }
  }
  // out is left untouched when nothing is found.
  if (!have) return 0;
  if (out) {
    out[0] = static_cast<std::int32_t>(bx);
    out[1] = static_cast<std::int32_t>(by);
  }
  return 1;
}

PathRoute* Path_TakeRouteBuffer() {
  for (int i = 0; i < path::kRouteBufferCount; ++i) {
    if (!g_pool.used[i]) {
      g_pool.used[i] = 1;
      // The route still holds what its last user wrote, and the slot stays taken until it is
      // returned or the pool is reset.
      return &g_pool.buffers[i];
    }
  }
  return nullptr;
}

void Path_ReturnRouteBuffer(PathRoute* buffer) {
  for (int i = 0; i < path::kRouteBufferCount; ++i)
    if (buffer == &g_pool.buffers[i]) g_pool.used[i] = 0;
}

// Buffers still held are freed too and may be lent again, so pointers taken before a reset must no
// longer be used.
void Path_ResetRouteBuffers() { std::memset(g_pool.used, 0, sizeof g_pool.used); }
