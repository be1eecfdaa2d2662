/*
 * Answers the controls' questions about input and shared state by passing each to an installed
 * function, and gives zero, false or no action while that function is null.
 */
#include "engine/objects/control_input.h"

namespace {
ControlHooks g_hooks;
}  // namespace

void Ctl_SetHooks(const ControlHooks& hooks) { g_hooks = hooks; }

namespace ctl {
ControlInput FrameInput() { return g_hooks.input ? g_hooks.input() : ControlInput{}; }
std::int32_t FrameKey() { return g_hooks.frameKey ? g_hooks.frameKey() : 0; }
bool KeyboardNavigation() { return g_hooks.keyboardNavigation && g_hooks.keyboardNavigation(); }
bool SceneChanging() { return g_hooks.sceneChanging && g_hooks.sceneChanging(); }
void HoldPointer(bool held) {
  if (g_hooks.holdPointer) g_hooks.holdPointer(held);
}
}  // namespace ctl
