// Shared data of the pre-game screens (see pregame_session.h).

#include "client/pregame/pregame_session.h"

#include <cstring>

namespace {

struct Session {
  std::int32_t secPassState = 0;
  std::int32_t selectedSlot = 0;
  CharSelectSlot slots[kCharSelectSlots] = {};
};
Session& S() {
  static Session s;
  return s;
}

}  // namespace

void CharSel_SetSecPassState(std::int32_t value) { S().secPassState = value; }
std::int32_t CharSel_GetSecPassState() { return S().secPassState; }

CharSelectSlot* CharSel_GetSlot(std::int32_t slot) {
  return slot >= 0 && slot < kCharSelectSlots ? &S().slots[slot] : nullptr;
}
void CharSel_ClearSlot(std::int32_t slot) {
  if (CharSelectSlot* s = CharSel_GetSlot(slot)) std::memset(s, 0, sizeof *s);
}
std::int32_t CharSel_GetSelectedSlot() { return S().selectedSlot; }
void CharSel_SetSelectedSlot(std::int32_t slot) { S().selectedSlot = slot; }
