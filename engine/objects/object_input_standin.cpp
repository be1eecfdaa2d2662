// Least form of switching an object's input until the object helpers land: nothing changes.
// Weak, so the real definition replaces it wherever it is linked.

#include <cstdint>

#include "engine/objects/scene_object.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void Obj_SetActive(SceneObject*, std::int32_t) {}
