// Least form of opening a menu by id until the menu registry lands: nothing opens (the
// registry's refusal). Weak, so the real definition replaces it wherever it is linked.

#include "client/world/scene_calls.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK SceneObject* Menu_Open(std::int32_t, void*) { return nullptr; }
