// Least form of the full-screen picture menu until the menu framework's own Part lands: no
// picture is shown. Weak, so the real one replaces it.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

struct SceneObject;

QV_WEAK SceneObject* Menu_ShowPictureStretched(const char*, std::int32_t, std::int32_t) { return nullptr; }
