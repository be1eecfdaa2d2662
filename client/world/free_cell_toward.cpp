// The free cell next to a target cell on the side the mover comes from: the clicks and the
// follow order walk there when the target cell itself is taken. Also the next step of a walk
// toward a cell, which the minimap's walk asks for.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "client/world/character_creation.h"
#include "client/world/character_motion.h"
#include "client/world/walk_grid.h"
#include "client/world/walk_grid_state.h"
#include "client/world/world_services.h"

namespace {

constexpr std::uint32_t kCellTaken = 0x104000;

bool Free(std::int32_t col, std::int32_t row, std::int32_t width) {
  if (Path_GetCell(col, row) & kCellTaken) return false;
  if (Path_GetCell(col - 1, row) & kCellTaken) return false;
  return width != 3 || !(Path_GetCell(col + 1, row) & kCellTaken);
}

// Octant of the mover seen from the target: 1 right, then clockwise (y grows downward).
std::int32_t Octant(std::int32_t dx, std::int32_t dy) {
  if (dx == 0) return dy > 0 ? 3 : 7;
  if (dy == 0) return dx > 0 ? 1 : 5;
  const double slope = std::fabs(static_cast<double>(dy) / dx);
  if (slope >= 2.4142) return dy > 0 ? 3 : 7;
  if (slope < 0.4142) return dx > 0 ? 1 : 5;
  if (dx > 0) return dy > 0 ? 2 : 8;
  return dy > 0 ? 4 : 6;
}

// One search pattern around (c, r); true with the first free cell found.
bool Pattern(std::int32_t p, std::int32_t c, std::int32_t r, std::int32_t width, std::int32_t* outC,
             std::int32_t* outR) {
  auto test = [&](std::int32_t col, std::int32_t row) {
    if (!Free(col, row, width)) return false;
    *outC = col;
    *outR = row;
    return true;
  };
  for (std::int32_t i = 1; i <= 3; ++i) {
    switch (p) {
      case 1:
      case 5:
      case 3:
      case 7: {
        const bool horizontal = p == 1 || p == 5;
        const std::int32_t sign = (p == 1 || p == 3) ? 1 : -1;
        for (std::int32_t k = 0; k < i; ++k)
          for (std::int32_t s : {-1, 1}) {
            if (k == 0 && s == 1) continue;
            const std::int32_t off = k * s;
            if (horizontal ? test(c + sign * i, r + off) : test(c + off, r + sign * i)) return true;
          }
        break;
      }
      case 2:
        if (test(c + i, r + i)) return true;
        break;
      case 4:
        if (test(c - i, r + i)) return true;
        break;
      case 6:
        if (test(c - i, r - i)) return true;
        break;
      case 8:
        if (test(c + i, r - i)) return true;
        break;
      default:
        return false;
    }
  }
  return false;
}

constexpr std::int32_t kOrder[8][8] = {
    {1, 2, 8, 3, 7, 4, 6, 5}, {2, 1, 3, 8, 4, 7, 5, 6}, {3, 2, 4, 1, 5, 8, 6, 7}, {4, 5, 3, 6, 2, 7, 1, 8},
    {5, 6, 4, 7, 3, 8, 2, 1}, {6, 5, 7, 4, 8, 3, 1, 2}, {7, 6, 8, 5, 1, 4, 2, 3}, {8, 1, 7, 2, 6, 3, 5, 4},
};

}  // namespace

std::int32_t Path_FindFreeCellToward(SceneObject* mover, std::int32_t col, std::int32_t row, std::uint32_t extraMask) {
  if (mover == nullptr || World_GetCharacterFields(mover) == nullptr) return -1;
  // The route search that follows walks with the caller's extra mask; the cell test here
  // looks at walls and blocked cells only.
  path_detail::g_search.walkMask = extraMask | path::kWalkMask;
  const std::int32_t mc = World_PosX(mover) >> 6, mr = World_PosY(mover) >> 6;
  const std::int32_t width = World_FootprintWidth(World_GetCharacterInfo(mover));
  const std::int32_t dx = mc - col, dy = mr - row;
  if (dx == 0 && dy == 0) return -1;
  std::int32_t octant = Octant(dx, dy);
  // An axis octant leans to the diagonal on the side the mover lies when not exactly aligned.
  switch (octant) {
    case 1:
      if (dy != 0) octant = row < mr ? 2 : 8;
      break;
    case 3:
      if (dx != 0) octant = col < mc ? 2 : 4;
      break;
    case 5:
      if (dy != 0) octant = row < mr ? 4 : 6;
      break;
    case 7:
      if (dx != 0) octant = col < mc ? 8 : 6;
      break;
    default:
      break;
  }
  std::int32_t outC = 0, outR = 0;
  for (std::int32_t p : kOrder[octant - 1]) {
    if (!Pattern(p, col, row, width, &outC, &outR)) continue;
    // A cell farther from the target than the mover itself is no help.
    if (std::abs(outC - col) > std::abs(dx) || std::abs(outR - row) > std::abs(dy)) return -1;
    return outC << 16 | (outR & 0xFFFF);
  }
  return -1;
}

// The end of the route's first straight leg: the route is searched from the walker's cell with
// line-of-sight smoothing, and its last point is the one nearest the walker.
std::int32_t Path_NextStepDirection(SceneObject* object, std::int32_t col, std::int32_t row, std::uint32_t extraMask) {
  if (object == nullptr) return -1;
  const std::int32_t n = Path_FindRoute(World_PosX(object) >> path::kCellShift, World_PosY(object) >> path::kCellShift,
                                        col, row, 0, extraMask, 1);
  if (n <= 0) return -1;
  const PathPoint step = Path_GetRoute().points[n - 1];
  return (step.col << 16) | (step.row & 0xFFFF);
}
