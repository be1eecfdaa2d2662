// Least forms of the character objects, their movement and the player's orders, until those
// modules land: an object is a plain scene object bound to a world-character slot and entered
// in the world character table, a walk or position fix moves it at once with its footprint,
// and orders are only remembered. Weak, so the real definitions replace them wherever they
// are linked.

#include <cstdint>

#include "client/tables/game_state.h"
#include "client/tables/magic_table.h"
#include "client/world/character_footprints.h"
#include "client/world/character_table.h"
#include "client/world/player_view_standin.h"
#include "client/world/presence_neighbours.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/neighbour_calls.h"


QV_WEAK void World_AttachEffect(SceneObject*, std::int32_t, std::int32_t, std::int32_t) {}

QV_WEAK std::int32_t World_GetAttackSpeed(SceneObject*) { return 10; }

