// Least form of the saved weapon-hit effect option until the options page that sets it lands:
// the effect is on at its first level. Weak, so the real definition replaces it.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t Cfg_GetWeaponHitOption() { return 1; }
