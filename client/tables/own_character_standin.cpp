// Least forms of the own-character rules and fields the descriptions read, until the game-state
// accessors land: the troop-capacity bonus of job 4 follows its rule on the record; the
// incarnation card, the damage bonus word and the stage kept for skill 19 have no known place
// in the record yet, so they are kept here (0: none) and set by whoever learns them. Weak, so
// the real definitions replace them wherever they are linked.

#include <cstdint>
#include <cstring>

#include "client/tables/game_state.h"
#include "engine/platform/neighbour_calls.h"

namespace {
struct OwnExtras {
  std::int32_t card = 0, cardActive = 0, damageBonus = 0, keptStage = 0;
};
OwnExtras g_own;

std::int32_t Read16(const OwnCharacter* r, std::size_t at, bool isSigned) {
  std::uint16_t v;
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(r) + at, sizeof v);
  return isSigned ? static_cast<std::int16_t>(v) : v;
}
}  // namespace

// Twice the troops above the leadership total (base at 1894, bonus at 1906) of a job-4 record.
QV_WEAK std::int32_t State_GetJob4Bonus(const OwnCharacter* record) {
  if (record == nullptr || reinterpret_cast<const std::uint8_t*>(record)[0] != 4) return 0;
  const std::int32_t leader = Read16(record, 1894, false) + Read16(record, 1906, true);
  const std::int32_t above = record->troopCount - leader;
  return above > 0 ? 2 * above : 0;
}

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
