// Least forms of the own-character fields the descriptions read, until the game-state
// accessors land: the incarnation card, the damage bonus word and the stage kept for skill 19 have no known place
// in the record yet, so they are kept here (0: none) and set by whoever learns them. Weak, so
// the real definitions replace them wherever they are linked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

namespace {
struct OwnExtras {
  std::int32_t card = 0, cardActive = 0, damageBonus = 0, keptStage = 0;
};
OwnExtras g_own;
}  // namespace

QV_WEAK std::int32_t State_GetOwnIncarnationCard(std::int32_t* active) {
  if (active != nullptr) *active = g_own.cardActive;
  return g_own.card;
}
QV_WEAK std::int32_t State_GetOwnDamageBonus() { return g_own.damageBonus; }
QV_WEAK std::int32_t State_GetOwnSkill19Stage() { return g_own.keptStage; }

QV_WEAK void State_StandinSetOwnExtras(std::int32_t card, std::int32_t cardActive, std::int32_t damageBonus,
                                       std::int32_t keptStage) {
  g_own = OwnExtras{card, cardActive, damageBonus, keptStage};
}
