// Least stand-ins for the world services the character sprites call until the world scene
// lands; weak, so the real definitions replace them wherever they are linked.

#include <cstdint>

#include "engine/objects/character_sprites.h"
#include "engine/platform/neighbour_calls.h"

// No attack target.
QV_WEAK std::int32_t World_IsAttackTargetValid() { return 0; }
