// Least forms of the character, item, magic and cooldown lookups the world's orders read,
// until those tables land: unknown characters and items, no cooldowns, and magic records only
// where a test put one (Tbl_StandinSetMagic). Weak, so the real definitions replace them
// wherever they are linked.

#include <cstdint>
#include <map>

#include "client/tables/order_tables_standin.h"
#include "engine/platform/neighbour_calls.h"

namespace {
struct MagicFields {
  std::int32_t targetType, selectType, range;
  std::int32_t effectRange = 0;
};
std::map<std::int32_t, MagicFields>& Magic() {
  static std::map<std::int32_t, MagicFields> m;
  return m;
}
const MagicFields* Find(std::int32_t skill) {
  auto it = Magic().find(skill);
  return it == Magic().end() ? nullptr : &it->second;
}
}  // namespace

QV_WEAK std::int32_t Tbl_UseMagicCooldown(std::int32_t, std::int32_t, std::int32_t) { return 0; }
QV_WEAK std::uint32_t Tbl_GetItemType(std::int32_t) { return 0; }
QV_WEAK std::int32_t Tbl_GetCharacterKind(std::int32_t) { return 0; }
QV_WEAK std::int32_t Tbl_GetCharacterCnpcFlag(std::int32_t) { return -1; }
QV_WEAK std::int32_t Tbl_GetMagicTargetType(std::int32_t skill) {
  const MagicFields* m = Find(skill);
  return m ? m->targetType : -1;
}
QV_WEAK std::int32_t Tbl_GetMagicSelectType(std::int32_t skill) {
  const MagicFields* m = Find(skill);
  return m ? m->selectType : -1;
}
QV_WEAK std::int32_t Tbl_GetMagicAttackRange(std::int32_t skill) {
  const MagicFields* m = Find(skill);
  return m ? m->range : -1;
}

QV_WEAK std::int32_t Tbl_GetMagicEffectRange(std::int32_t skill) {
  const MagicFields* m = Find(skill);
  return m ? m->effectRange : 0;
}

void Tbl_StandinSetMagicEffectRange(std::int32_t skill, std::int32_t effectRange) { Magic()[skill].effectRange = effectRange; }

void Tbl_StandinSetMagic(std::int32_t skill, std::int32_t targetType, std::int32_t selectType, std::int32_t range) {
  MagicFields& m = Magic()[skill];  // a set area size stays
  m.targetType = targetType;
  m.selectType = selectType;
  m.range = range;
}
void Tbl_StandinClearMagic() { Magic().clear(); }
