// Least forms of the set, general-set, extra, blessing and equipment-book tables, two small
// rules and the card lookup by character (see effect_tables_standin.h). Weak, so the real
// definitions replace them wherever they are linked.

#include "client/tables/effect_tables_standin.h"

#include <algorithm>
#include <map>

#include "client/tables/card_table.h"
#include "engine/platform/neighbour_calls.h"
#include "engine/platform/platform.h"

namespace {

// One sparse table of records by code, readable for codes 1..max.
template <typename R>
struct Table {
  // The order of the members matters: Tables fills them by position, as limit, empty map and, for
  // the extras, a lowest code of 0.
  std::int32_t max;
  std::map<std::int32_t, R> records;
  std::int32_t min = 1;
  // The pointer leads into the map and stays good while other codes are put in. Putting the same
  // code again changes the record behind it, and clearing the tables ends its life.
  const R* Get(std::int32_t code) const {
    if (code < min || code > max) return nullptr;
    const auto it = records.find(code);
    return it != records.end() ? &it->second : nullptr;
  }
  // A code outside min to max is dropped without a sign to the caller; an accepted one replaces
  // any record already under that code.
  void Put(std::int32_t code, const R& r) {
    if (code >= min && code <= max) records[code] = r;
  }
};

struct Tables {
  Table<SetItemRecord> sets{500, {}};
  Table<SetEffectRecord> setEffects{1000, {}};
  Table<GeneralSetRecord> generalSets{6400, {}};
  // The one table whose code 0 is usable, hence the explicit lower limit.
  Table<ExtraRecord> extras{100, {}, 0};
  Table<BlessRecord> blessings{4000, {}};
  Table<EquipBookRecord> book{4000, {}};
  Table<EquipBookAchieveRecord> achievements{500, {}};
  Table<EquipBookActiveRecord> titles{4000, {}};
};

Tables& T() {
  // Built on first use, so records can be put in even while other static objects are still being
  // set up.
  static Tables t;
  return t;
}

}  // namespace

QV_WEAK const SetItemRecord* Tbl_GetSetItemRecord(std::int32_t code) { return T().sets.Get(code); }
QV_WEAK const SetEffectRecord* Tbl_GetSetEffectRecord(std::int32_t code) { return T().setEffects.Get(code); }
QV_WEAK const GeneralSetRecord* Tbl_GetSetGeneralSetRecord(std::int32_t code) { return T().generalSets.Get(code); }
QV_WEAK const BlessRecord* Tbl_GetBlessRecord(std::int32_t code) { return T().blessings.Get(code); }
QV_WEAK const EquipBookAchieveRecord* Tbl_GetEquipBookAchieveRecord(std::int32_t code) {
  return T().achievements.Get(code);
}
QV_WEAK const EquipBookActiveRecord* Tbl_GetEquipBookActiveRecord(std::int32_t code) { return T().titles.Get(code); }

QV_WEAK const ExtraRecord* Tbl_GetExtraRecord(std::int32_t code) { return T().extras.Get(code); }

QV_WEAK const EquipBookRecord* Tbl_FindEquipBook(std::int32_t group, std::int32_t rank, std::int32_t type) {
  // The map is walked in rising code order, which makes the first match the one with the lowest
  // code.
  for (const auto& [code, r] : T().book.records)
    if (r.group == group && r.rank == rank && (type == 0 || r.type == type)) return &r;
  return nullptr;
}

QV_WEAK std::int32_t Tbl_ListEquipBookAchieveOfType(std::int32_t type, std::int32_t** list) {
  if (list == nullptr) return 0;
  *list = nullptr;
  // Counts first, so that nothing is allocated when no achievement has the type. The second pass
  // cannot overrun the 500 places, because the table takes only codes 1 to 500.
  std::int32_t n = 0;
  for (const auto& [code, r] : T().achievements.records) n += r.type == type;
  if (n == 0) return 0;
  *list = static_cast<std::int32_t*>(Plat_Alloc(500 * sizeof(std::int32_t)));
  if (*list == nullptr) return -1;
  n = 0;
  for (const auto& [code, r] : T().achievements.records)
    if (r.type == type) (*list)[n++] = code;
  return n;
}

// A pair counts as seen only if kind and value both match: (33, 100) is written when `previous`
// has just (33, 80). Without `previous`, all fifteen pairs are written and the count is 30.
QV_WEAK void Tbl_DiffBonusPairs(const BonusPair16* pairs, const std::uint16_t* previous, std::uint16_t* out,
                                std::int32_t* count) {
  std::int32_t n = 0;
  for (std::int32_t i = 0; pairs != nullptr && out != nullptr && i < 15; ++i) {
    const std::uint16_t kind = pairs[i].kind, value = pairs[i].value;
    bool seen = false;
    for (std::int32_t j = 0; previous != nullptr && j < 15 && !seen; ++j)
      seen = previous[2 * j] == kind && previous[2 * j + 1] == value;
    if (seen) continue;
    out[n++] = kind;
    out[n++] = value;
  }
  if (count != nullptr) *count = n;
}

QV_WEAK std::int32_t Tbl_ScaleBySquare(std::int32_t a, std::int32_t b) {
  if (a < 3) return a;
  // Growth stops at a = 25, where s reaches 22. For a = 10 and b = 50, s is 7 and the result is 10
  // + 49 * 50 / 200 = 22, the fraction being dropped. The 64-bit type keeps a - 3 and the product
  // from overflowing.
  const std::int64_t s = std::min<std::int64_t>(static_cast<std::int64_t>(a) - 3, 22);
  return static_cast<std::int32_t>(a + s * s * b / 200);
}

QV_WEAK std::int32_t Tbl_StretchAbove20(std::int32_t a) {
  // The result jumps at the limit, 20 giving 20 and 21 giving 29, and then rises by 4 a step.
  return a <= 20 ? a : static_cast<std::int32_t>(4 * static_cast<std::int64_t>(a) - 55);
}

QV_WEAK const CardCollectionRecord* Tbl_FindCardByNpc(std::int32_t npcId) {
  const CardCollectionRecord* last = nullptr;
  for (std::int32_t sequence = 1; sequence <= 1500; ++sequence) {
    last = Tbl_FindCardByCode(sequence);
    if (last == nullptr) return nullptr;  // no table
    // The sequence must match too, so a record that does not carry the number asked for is passed
    // over.
    if (last->sequence == sequence && last->npcId == npcId) return last;
  }
  // The record of the last lookup, 1500, comes back when nothing matched, so a caller that needs a
  // true match must compare npcId itself.
  return last;
}

// The key is taken from the record itself, here and in the functions below, so a record's own code
// or id agrees with the code it is found under.
QV_WEAK void Tbl_StandinPutSetItem(const SetItemRecord& r) { T().sets.Put(r.code, r); }
QV_WEAK void Tbl_StandinPutSetEffect(const SetEffectRecord& r) { T().setEffects.Put(r.code, r); }
QV_WEAK void Tbl_StandinPutSetGeneralSet(const GeneralSetRecord& r) { T().generalSets.Put(r.code, r); }
QV_WEAK void Tbl_StandinPutExtra(const ExtraRecord& r) { T().extras.Put(r.code, r); }
QV_WEAK void Tbl_StandinPutBless(const BlessRecord& r) { T().blessings.Put(r.code, r); }
QV_WEAK void Tbl_StandinPutEquipBook(const EquipBookRecord& r) { T().book.Put(r.id, r); }
QV_WEAK void Tbl_StandinPutEquipBookAchieve(const EquipBookAchieveRecord& r) { T().achievements.Put(r.id, r); }
QV_WEAK void Tbl_StandinPutEquipBookActive(const EquipBookActiveRecord& r) { T().titles.Put(r.id, r); }

QV_WEAK void Tbl_StandinClearEffectTables() { T() = Tables{}; }
