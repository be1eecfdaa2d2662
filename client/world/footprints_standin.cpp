// Least form of the walk-grid rectangle mark until the footprint helpers land: the cells whose
// centres lie inside the rectangle get the bits. Weak, so the real definition replaces it.

#include <cstdint>

#include "client/world/walk_grid.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void Path_MarkRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint32_t bits) {
  if (x2 - x1 > (1 << 20) || y2 - y1 > (1 << 20)) return;
  for (std::int32_t row = y1 >> 6; row <= (y2 >> 6); ++row) {
    for (std::int32_t col = x1 >> 6; col <= (x2 >> 6); ++col) {
      const std::int32_t cx = col * 64 + 32, cy = row * 64 + 32;
      if (cx >= x1 && cx < x2 && cy >= y1 && cy < y2) Path_SetCellBits(col, row, bits);
    }
  }
}
