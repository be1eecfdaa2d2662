// Least forms of the game-data lookups the script natives use until the record tables land:
// no magic, stage or shuffle table is loaded; character records are what the test hook placed. Weak, so the real definitions replace them wherever they are linked.

#include <cstdint>
#include <unordered_map>

#include "client/tables/records_standin.h"
#include "client/tables/game_state.h"
#include "engine/platform/neighbour_calls.h"


namespace {
std::unordered_map<std::int32_t, CharacterRecord>& Characters() {
  static std::unordered_map<std::int32_t, CharacterRecord> m;
  return m;
}
}  // namespace

void Tbl_StandinSetCharacterRecord(std::int32_t code, const CharacterRecord* record) {
  if (record) Characters()[code] = *record; else Characters().erase(code);
}
void Tbl_StandinClearRecords() {
  Characters().clear();
}

QV_WEAK std::int32_t Native_GetMagicCastAct(std::int32_t) { return 0; }
QV_WEAK std::int32_t Tbl_IsNpcId(std::int32_t id) { return static_cast<std::uint32_t>(id) > 100000000u ? 1 : 0; }
QV_WEAK std::int32_t Tbl_GetShuffleEntry(std::int32_t, std::int32_t) { return 0; }
QV_WEAK const CharacterRecord* Tbl_GetCharacterRecord(std::int32_t code) {
  if (code < 1 || code > 15000) return nullptr;
  auto it = Characters().find(code);
  return it == Characters().end() ? nullptr : &it->second;
}
QV_WEAK std::int32_t Tbl_GetMountHeight(const WorldCharacter* record) {
  if (!record || record->mountItem == 0) return 0;
  const ItemRecord* item = Tbl_GetItemRecord(record->mountItem);
  return item ? item->horseHeight : 0;
}
// 55 for no record; a rider: its height adjustment + 108; on foot: the character record's
// height (108 without one), scaled by the type's percentage and capped at 300.
QV_WEAK std::int32_t Tbl_GetCharacterDrawHeight(const WorldCharacter* record) {
  if (!record) return 55;
  std::int32_t h = 108;
  if (record->mountItem != 0) {
    h = 108 - Tbl_GetMountHeight(record);
  } else if (record->bodyCode != 0 && record->officerCode == 0) {
    const CharacterRecord* c = Tbl_GetCharacterRecord(record->bodyCode);
    if (c && c->height) h = c->height;
  }
  if (const CharacterRecord* t = Tbl_GetCharacterRecord(record->scaleCode); t && t->percentage) {
    h = h * t->percentage / 100;
    if (h > 300) h = 300;
  }
  return h;
}
