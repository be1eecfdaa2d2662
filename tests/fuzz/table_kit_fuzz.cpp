// Feeds arbitrary definition texts to the record-table kit: a schema'd code table with an
// [ini] capacity and every field kind, the list, range and id-text readers, the id lists (pairs
// into strings or an area, value lists), the level list, the item and magic tables (first file
// and extension) with their effect blocks, the character table (both copies) with its rules and dump,
// and the same bytes as the server's short item form
// converted into a carried item and named.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include <string_view>

#include "client/tables/carried_items.h"
#include "client/tables/character_records.h"
#include "client/tables/effect_block.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/tables/table_read.h"
#include "client/tables/table_store.h"

namespace {

#pragma pack(push, 1)
struct FuzzRecord {
  std::int32_t a;
  std::uint16_t b;
  std::int32_t range;
  std::int32_t flags;
  std::int16_t list[5];
  std::uint8_t steps[4];
  char name[15];
  std::int32_t exact[3];
  std::uint8_t pair[2];
  std::uint8_t kinds[9];
  std::uint8_t status[6];
  EffectBlock effect;
};
#pragma pack(pop)

const FieldDesc kFields[] = {
    TBL_INT(FuzzRecord, a, "a", 1),
    TBL_INT(FuzzRecord, b, "b", 0),
    TBL_RANGE(FuzzRecord, range, "r", 0),
    TBL_OR(FuzzRecord, flags, "f"),
    TBL_LIST(FuzzRecord, list, "l", FieldKind::kList),
    TBL_LIST(FuzzRecord, steps, "s", FieldKind::kRepeated),
    TBL_TEXT(FuzzRecord, name, "n"),
    TBL_LIST(FuzzRecord, exact, "x", FieldKind::kListExact),
    TBL_LIST(FuzzRecord, pair, "p", FieldKind::kExactList),
    TBL_LIST(FuzzRecord, kinds, "k", FieldKind::kKindValue),
    TBL_LIST(FuzzRecord, status, "t", FieldKind::kStatusBytes),
    TBL_EFFECT(FuzzRecord, effect),
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool once = [] {
    Tbl_SetProblemSink([](const TableProblem&) {});
    return true;
  }();
  (void)once;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  DefTextScope scope(text, "fuzz.txt");
  if (!scope.ok()) return 0;
  CodeTable<FuzzRecord> table;
  table.Apply(scope, TableShape{"x", "code", 0, true, 5000}, kFields);
  for (std::int32_t code = -1; code <= table.capacity(); ++code) {
    if (const FuzzRecord* r = table.Get(code)) (void)Tbl_FormatFields(kFields, r, sizeof *r);
  }
  for (BlockRef block : scope.Blocks("x")) {
    std::int32_t out[6];
    block.List("l", out, 3, true);
    block.List("l", out, 0);
    (void)block.Range("r", 0);
    char name[3];
    std::int32_t values[2];
    if (const char* v = block.Value("n")) Tbl_SplitNameValues(v, name, values);
  }
  IdTextPairs pairs;
  Tbl_LoadIdTextPairs("x", "t", pairs, 50);
  // The area form (any id, and ids 1..400 as the error catalogue reads them) and the id list.
  {
    std::vector<char> area(size + 64);
    std::map<std::int32_t, char*> any;
    Tbl_LoadIdTextPairs("x", "t", IdLineRules{0, false}, area.data(), area.data() + area.size(),
                        [&](std::int32_t id) { return any.count(id) != 0; },
                        [&](std::int32_t id, char* t) { any[id] = t; });
    std::vector<char*> texts(401, nullptr);
    Tbl_LoadIdTextPairs("x", "t", IdLineRules{400, false}, area.data(), area.data() + area.size(),
                        [&](std::int32_t id) { return texts[static_cast<std::size_t>(id)] != nullptr; },
                        [&](std::int32_t id, char* t) { texts[static_cast<std::size_t>(id)] = t; });
    std::vector<IdListEntry> entries;
    Tbl_LoadIdTextList("x", "t", entries, 200, [](const char* value, IdListEntry& entry) -> std::int32_t {
      if (entry.size() > 4096) return 0;
      const std::int32_t v = Tbl_ParseValue(value, -1);
      if (v == -1) return -1;
      entry.insert(entry.end(), reinterpret_cast<const std::uint8_t*>(&v), reinterpret_cast<const std::uint8_t*>(&v) + 4);
      return 4;
    });
  }
  LevelList levels;
  levels.Read(scope, "x", "e", 100);
  (void)levels.Get(levels.count() - 1, 0);

  // The item and magic tables: the text as the first file, then again as the extension.
  Tbl_ApplyItemText(scope, false);
  Tbl_ApplyItemText(scope, true);
  Tbl_ApplyMagicText(scope, false);
  Tbl_ApplyMagicText(scope, true);
  for (BlockRef block : scope.Blocks("item")) {
    const std::int32_t code = block.Int("code", 0);
    (void)Tbl_DescribeItemRecord(code);
    (void)Tbl_IsStackable(code);
  }
  for (BlockRef block : scope.Blocks("magic")) {
    const std::int32_t code = block.Int("code", 0);
    std::int32_t lo = 0, hi = 0;
    Tbl_GetMagicDamage(code, 7, 9, &lo, &hi);
    (void)Tbl_GetMagicHitDelay(code, 5);
    (void)Tbl_DescribeMagicRecord(code);
  }
  // The character table, as PLAYERS.TXT and as its classic copy (15,001 records each, so only
  // for texts that hold character blocks).
  if (scope.First("character")) {
    Tbl_ApplyCharacterText(scope, "PLAYERS.TXT");
    Tbl_ApplyCharacterText(scope, "Players_Classic.txt");
  }
  for (BlockRef block : scope.Blocks("character")) {
    const std::int32_t code = block.Int("code", 0);
    (void)Tbl_DescribeCharacterRecord(code);
    char name[16];
    Tbl_GetCharacterName(code, name, sizeof name);
  }
  Tbl_ClearCharacterTable();
  CarriedItem item;
  Tbl_ItemFromNetRecord(data, size, &item);
  (void)World_GetItemName(&item);
  (void)Tbl_GetSoulTimesLeft(&item);
  Tbl_ClearItemTable();
  Tbl_ClearMagicTable();
  return 0;
}
