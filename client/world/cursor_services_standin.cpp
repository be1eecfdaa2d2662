// Least forms of what the world pointer's clicks read from neighbouring parts until they land:
// the hot keys do nothing, no skill is armed on the cursor, nothing is dragged and there is no
// minimap walk target. Weak, so the owners' definitions replace them wherever they are linked.

#include <cstdint>

#include "client/world/world_cursor.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void Key_HandleHotKeys(std::int32_t, SceneObject*, std::int32_t, std::int32_t) {}
QV_WEAK void Key_ForgetHotKeySkill() {}
QV_WEAK std::int32_t Hud_GetCursorSkill(std::int32_t* level) {
  if (level) *level = 0;
  return 0;
}
QV_WEAK void Hud_ClearCursorSkill() {}
QV_WEAK std::int32_t Hud_IsDragging() { return 0; }
QV_WEAK void Hud_DropDrag() {}
QV_WEAK void Minimap_ClearWalkTarget() {}
QV_WEAK void Minimap_Tick() {}
