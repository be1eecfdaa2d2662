// Least form of the chat-log form the chat frame feeds, until the form lands: lines are dropped
// and the view is the status bar's own ring (so the bar keeps its scroll bar itself), the bar
// draws its own rows, and there is no pending item link. Weak, so the real form replaces it.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

struct SceneObject;

QV_WEAK std::int32_t Form_AddChatLine(const char*, std::int32_t, SceneObject*) { return 0; }
QV_WEAK std::int32_t Form_LayoutChatLines(SceneObject*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
  return 0;
}
QV_WEAK const char* Form_GetPendingItemLink(const void** item) {
  if (item) *item = nullptr;
  return nullptr;
}
