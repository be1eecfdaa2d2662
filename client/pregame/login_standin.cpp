// Least form of the login window until the pre-game screens land: it opens nothing, but
// registers (no window) with the scene runner so that the login scene runs, and leaves the
// boot's splash on screen as the start screen; its callbacks and state do nothing. Weak, so
// the real definitions replace them wherever they are linked.

#include "client/pregame/login.h"
#include "client/world/scene_runner.h"
#include "engine/draw/draw.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void Login_ShowLoginWindow() {
  World_SetLoginWindow(nullptr, 1);
  Gfx_SetDrawListOption(0x87654321u);  // pixels no draw covers keep what was there
}
QV_WEAK void Login_ButtonCallback2(SceneObject*, std::int32_t, std::int32_t) {}
QV_WEAK void Login_ButtonCallback(SceneObject*, std::int32_t, std::int32_t) {}
QV_WEAK std::int32_t Login_GetWindowState(SceneObject*) { return 0; }
QV_WEAK void Login_SetWindowState(SceneObject*, std::int32_t) {}
QV_WEAK SceneObject* Login_GetLinePopup(SceneObject*) { return nullptr; }
QV_WEAK void Login_SetAccountAndPassword(SceneObject*, const char*, const char*) {}
