// Least forms of the soul-card window's pick mode until that window lands: it never waits for
// a card from the bag. Weak, so the real window replaces them wherever it is linked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK bool Win_SoulCard_InPickMode() { return false; }
QV_WEAK void Win_SoulCard_AddMaterial(std::int32_t) {}
