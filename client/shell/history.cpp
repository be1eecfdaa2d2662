/*
 * Keeps a map of entries by id, each with raw numbers and their ready-made text, and works out
 * which sprite shapes an item shows when worn. The setters go through App_GetHistoryEntry, which
 * creates what it doesn't find, then write the numbers and rebuild the texts in the entry's fixed
 * buffers. The item half is separate: Item_EquipShapeRow turns type bits into a table row, and
 * Item_ResolveEquipShapes looks up that row's shapes and writes them into the item record. The map
 * and a borrowed pointer to the effect bits live in one static state reached through H().
 */
#include "client/shell/history.h"

#include <cstdio>
#include <cstring>

#include "client/tables/soldier_tables.h"
#include "client/tables/stage_table.h"
#include "client/world/character_creation.h"
#include "client/world/player_view.h"
#include "engine/objects/character_sprites.h"
#include "engine/objects/object_pool.h"
#include "engine/objects/shape_scripts.h"
#include "engine/platform/platform.h"


namespace {

struct HistoryState {
  CHistoryRecord record;
  const std::int32_t* effectBits = nullptr;
};

HistoryState& H() {
  static HistoryState s;
  return s;
}

// "name value" into a 16-byte field; a long name is cut before a whole character so the
// value and the terminator always fit.
void MakeLabel(char* field, std::size_t size, const char* name, std::int32_t value) {
  // Nine digits and the blank take 10 of the 15 usable bytes in a 16-byte field, so a large
  // positive value still leaves 5 for the name.
  if (value > 999999999) value = 999999999;
  char number[16];
  std::snprintf(number, sizeof number, " %d", value);
  const std::size_t numberLength = std::strlen(number);
  std::memset(field, 0, size);
  const std::size_t room = size - 1 > numberLength ? size - 1 - numberLength : 0;
  std::size_t n = 0;
  const std::size_t nameLength = std::strlen(name);
  while (n < nameLength) {
    const unsigned char c = static_cast<unsigned char>(name[n]);
    // A byte from 0x81 to 0xFE starts a two-byte character, which is kept or dropped as a pair.
    // With value 1234 in a 16-byte field the number takes 5 bytes and room is 10: five such
    // characters fit and a sixth is left out whole.
    const std::size_t step = c >= 0x81 && c <= 0xFE && n + 1 < nameLength ? 2 : 1;
    if (n + step > room) break;
    n += step;
  }
  std::memcpy(field, name, n);
  std::size_t k = numberLength < size - 1 - n ? numberLength : size - 1 - n;
  std::memcpy(field + n, number, k);
}

}  // namespace

CHistoryRecord& App_GetHistoryRecord() { return H().record; }

// Even a plain read adds an entry for an unknown id. Map nodes don't move, so the pointer stays
// valid while other ids are added, until App_ResetHistory removes this one.
HistoryEntry* App_GetHistoryEntry(std::int32_t id) {
  auto& entries = H().record.entries;
  auto it = entries.find(id);
  if (it == entries.end()) {
    HistoryEntry e;
    std::memset(&e, 0, sizeof e);
    it = entries.emplace(id, e).first;
  }
  return &it->second;
}

void App_SetHistoryValue(std::int32_t id, std::int32_t value) {
  HistoryEntry* e = App_GetHistoryEntry(id);
  e->value = value;
  char text[40] = {};
  Plat_FormatInteger(static_cast<std::uint32_t>(value), text, 10, 9, 0);
  std::memset(e->valueText, 0, sizeof e->valueText);
  // At most 9 characters are copied into the zeroed 10-byte field, so the last byte stays the
  // terminator.
  std::memcpy(e->valueText, text, ::strnlen(text, sizeof e->valueText - 1));
}

void App_SetHistoryEntry(std::int32_t id, std::int32_t first, std::int32_t second) {
  HistoryEntry* e = App_GetHistoryEntry(id);
  e->firstValue = first;
  e->secondValue = second;
  // Both labels are cleared before the checks below, so each early return leaves the new numbers
  // stored with blank labels.
  std::memset(e->firstLabel, 0, sizeof e->firstLabel);
  std::memset(e->secondLabel, 0, sizeof e->secondLabel);

  SceneObject* player = Obj_FromHandle(World_GetPlayerHandle());
  if (!player) return;
  const auto* character = reinterpret_cast<const std::uint8_t*>(World_GetCharacterInfo(player));
  if (!character || character[33] == 0) return;
  const std::int32_t stage = World_GetStageCode();
  const StageRecord* record = Tbl_GetStageRecord(stage);
  if (!record || record->stageMode != 5) return;

  // The labels describe the current stage whatever id they are kept under.
  const char* name1 = Tbl_GetStageForceName(stage, 1);
  if (name1 && *name1) {
    e->firstColour = Tbl_GetStageForceColor(stage, record->warKind, 1);
    MakeLabel(e->firstLabel, sizeof e->firstLabel, name1, first);
  }
  const char* name2 = Tbl_GetStageForceName(stage, 2);
  if (name2 && *name2) {
    e->secondColour = Tbl_GetStageForceColor(stage, record->warKind, 2);
    MakeLabel(e->secondLabel, sizeof e->secondLabel, name2, second);
  }
}

void App_ResetHistory(std::int32_t x) {
  if (x) H().record.entries.clear();
  else H().record.entries.erase(0);
}

// Only the pointer is kept: the array must outlive its use here and hold 65000 words.
void App_SetItemEffectBitsArray(const std::int32_t* bits) { H().effectBits = bits; }

std::int32_t App_GetItemEffectBits(std::int32_t itemCode) {
  if (!H().effectBits || itemCode < 1 || itemCode > 65000) return 0;
  return H().effectBits[itemCode - 1];
}

EquipShapeRow Item_EquipShapeRow(std::uint32_t type, std::uint32_t type2) {
  std::uint32_t flags = type;
  // The mask 0x1FDF takes the low 13 bits of type2 except 0x20.
  if (type2 & 0x2000000u) flags |= type2 & 0x1FDFu;
  if (type2 & 0x400000u) flags |= 0x200u;
  struct Row {
    std::uint32_t bits;
    EquipShapeRow shape;
  };
  // The first row sharing a bit with the flags wins, so order is priority: flags 0x201 give row 0,
  // not row 5.
  static const Row kRows[] = {
      {0x1, {0, {509, 510}, {523, 524}, 0, false}},
      {0x2, {1, {503, 504}, {517, 518}, 1, false}},
      {0x4, {2, {505, 506}, {519, 520}, 1, false}},
      {0x8, {3, {511, 512}, {525, 526}, 1, false}},
      {0xC0, {4, {515, 516}, {529, 530}, 0, false}},
      {0x200, {5, {513, 514}, {527, 528}, 1, false}},
      {0x800, {6, {500, 501}, {0, 0}, 0, true}},
  };
  for (const Row& r : kRows) {
    if (flags & r.bits) return r.shape;
  }
  return EquipShapeRow{-1, {0, 0}, {0, 0}, 0, false};
}

void Item_ResolveEquipShapes(ItemRecord* item) {
  if (!item) return;
  const EquipShapeRow row = Item_EquipShapeRow(item->type, item->type2);
  ItemEquipShapes& e = item->equip;
  e.result[0] = 0;
  e.result[1] = 0;
  // With no matching row only the two result bytes have been reset; the shape groups keep what
  // they held.
  if (row.row < 0) return;
  if (row.numbered)
    e.numberedShape = static_cast<std::uint32_t>(Shape_FindNumbered(item->code, item->wid));
  // The sprite lookup answers its four shapes and no result word, so the two result bytes
  // stay 0.
  auto lookup = [&](const std::int32_t pair[2], std::uint32_t group[4]) {
    std::int32_t shapes[4] = {};
    Shape_GetCharacterShapes(pair[0], pair[1], row.actionFlag, item->code, item->wid, &shapes[0], &shapes[1],
                             &shapes[2], &shapes[3]);
    for (int i = 0; i < 4; ++i) group[i] = static_cast<std::uint32_t>(shapes[i]);
  };
  lookup(row.first, e.group1);
  // Row 6 has no second pair, so group2 is left untouched for it.
  if (row.second[0]) lookup(row.second, e.group2);
}

void Tbl_ResolveItemSprites(ItemRecord* item) { Item_ResolveEquipShapes(item); }
