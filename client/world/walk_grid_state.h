#pragma once
// The state one route search shares between the grid tests and the search itself (the walk
// mask, the walker's width and the start cell that Path_CanEnter reads). Internal to the walk
// grid module.

#include <cstdint>

#include "client/world/walk_grid.h"

namespace path_detail {
struct SearchState {
  std::uint32_t walkMask = path::kWalkMask;
  std::int32_t widthMode = 1;
  std::int32_t startCol = -1;
  std::int32_t startRow = -1;
};
extern SearchState g_search;
}  // namespace path_detail
