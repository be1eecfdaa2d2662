// Least forms of the world's character services that the game-state record calls, until the
// character objects and overlays land: no objects, no markers, no dizzy effect. Weak, so the
// real definitions replace them wherever they are linked.

#include "client/tables/game_state_calls.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void World_AttachStageMarker(SceneObject*, std::int32_t) {}
