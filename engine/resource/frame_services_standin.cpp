// Least forms of the character draw counter and the level-event walk until the character
// sprites and the level files land: no count, no events. Weak, so the real definitions
// replace them wherever they are linked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK void Shape_ResetDrawCounter() {}
QV_WEAK std::int32_t Res_ForEachLevelEvent(std::int32_t, void (*)(const void*)) { return 0; }
