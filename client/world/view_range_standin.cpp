// Least form of the world's view-range test under the name the world messages call it by,
// until the world effect objects land: the engine's point-in-view test answers it. Weak, so
// the real definition replaces it.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

std::int32_t World_IsPointInView(std::int32_t x, std::int32_t y, std::int32_t kind);

QV_WEAK std::int32_t World_IsInViewRange(std::int32_t x, std::int32_t y, std::int32_t kind) {
  return World_IsPointInView(x, y, kind);
}
