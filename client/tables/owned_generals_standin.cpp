// Least form of the own character's owned-generals bit set until its place in the game state is
// known: 800 bytes of this module, all clear (no general owned) until the generals' messages
// fill them. Weak, so the real definition replaces it wherever it is linked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

namespace {
std::uint8_t g_ownedGenerals[800];
}  // namespace

QV_WEAK std::uint8_t* State_GetOwnedGeneralBits() { return g_ownedGenerals; }
