// Least form of the game time setter until the game-state helpers land: nothing is derived
// from the value. Weak, so the real definition replaces it at link time.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK void State_SetGameTime(std::int32_t value, std::int32_t fromClock) {
  (void)value;
  (void)fromClock;
}
