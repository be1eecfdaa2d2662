// Least form of the shell's pre-game session data until the shell's own Part lands: the slots
// and the second-password state as plain module values. Weak, so the real ones replace them.

#include <cstring>

#include "client/pregame/char_select.h"
#include "client/shell/pregame_session.h"
#include "engine/platform/neighbour_calls.h"

std::int32_t World_GetSelectedCharSlot();

namespace {
CharSelectSlot g_slots[kCharSelectSlots];
std::int32_t g_secPassState = 0;
}  // namespace

QV_WEAK CharSelectSlot* App_GetCharSelectSlots() { return g_slots; }

QV_WEAK std::uint8_t* App_GetSelectedCharacter() {
  const std::int32_t s = World_GetSelectedCharSlot();
  return s >= 0 && s < kCharSelectSlots ? App_GetCharSelectSlots()[s].record : nullptr;
}

QV_WEAK std::uint32_t App_GetSelectedCharId() {
  const std::int32_t s = World_GetSelectedCharSlot();
  return s >= 0 && s < kCharSelectSlots ? App_GetCharSelectSlots()[s].characterId : 0;
}

QV_WEAK void App_SetSecPassState(std::int32_t value) { g_secPassState = value; }
QV_WEAK std::int32_t App_GetSecPassState() { return g_secPassState; }
