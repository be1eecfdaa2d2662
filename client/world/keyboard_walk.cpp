// The keyboard-walk counter (see keyboard_walk.h).

#include "client/world/keyboard_walk.h"

namespace {
// Holds one frame counter that is set, capped and queried here; a value of 0 or below, which a cap
// can leave, reads as not walking.
std::int32_t g_keyboardWalkCounter = 0;
}  // namespace

void Key_CapWalkCounter(std::int32_t value) {
  if (g_keyboardWalkCounter > value) g_keyboardWalkCounter = value;
}
void Key_SetWalkCounter(std::int32_t frames) { g_keyboardWalkCounter = frames > 0 ? frames : 0; }
std::int32_t Key_GetWalkCounter() { return g_keyboardWalkCounter; }
std::int32_t Key_IsWalkingByKeyboard() { return g_keyboardWalkCounter > 0 ? 1 : 0; }
