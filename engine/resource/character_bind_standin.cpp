// Least form of binding a character record to a sprite until the character sprites land:
// nothing is bound. Weak, so the real definition replaces it wherever it is linked.

#include <cstdint>

#include "engine/objects/scene_object.h"
#include "engine/platform/neighbour_calls.h"

struct WorldCharacter;

QV_WEAK void Shape_BindCharacter(SceneObject*, WorldCharacter*, std::int32_t) {}
