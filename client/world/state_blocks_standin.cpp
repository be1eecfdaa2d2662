// Least form of the timed block's home until the state-block messages land: one zero-filled
// 38-byte block the property updates read and clear. Weak, so the owner's definition replaces it.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

namespace {
std::uint8_t g_timedBlock[38] = {};
}  // namespace

QV_WEAK std::uint8_t* World_GetTimedBlock() { return g_timedBlock; }
