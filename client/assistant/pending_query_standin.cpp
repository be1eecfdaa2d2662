// Least form of the assistant's note of a pending party invitation until the assistant's run
// state lands: the invitation is left to the player. Weak, so the real definition replaces it.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK void Assist_NotePendingQuery(std::int32_t, std::int32_t) {}
