// Synthesis recipes and drop lists (see composite_table.h).

#include "client/tables/composite_table.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "client/tables/bonus_pairs.h"
#include "client/tables/record_accessors.h"
#include "client/tables/table_store.h"

namespace {

// Turns definition texts of synthesis recipes and drop lists into arrays indexed by code, then
// answers lookups, success percentages and dump texts from them. A load takes its count from the
// [ini] block, replaces one copy of the table with empty records and fills those the text names;
// recipes then get a second pass for values that depend on other fields. All of it sits in one
// shared state, where the text's name picks the copy to fill. Lookups return pointers into these
// arrays, so a pointer must not be kept across a reload or a clear.
const FieldDesc kCompositeFields[] = {
    TBL_INT(CompositeRecord, code, "code", 0),
    TBL_INT(CompositeRecord, name, "name", 0),
    TBL_INT(CompositeRecord, compName, "comp_name", 0),
    TBL_LIST(CompositeRecord, items, "item", FieldKind::kList),
    TBL_INT(CompositeRecord, result, "result", 0),
    TBL_INT(CompositeRecord, amount, "amount", 0),
    TBL_INT(CompositeRecord, addMagic, "add_magic", 0),
    TBL_OR(CompositeRecord, type, "type"),
    TBL_OR(CompositeRecord, type2, "type2"),
    TBL_INT(CompositeRecord, additionalType, "additionalType", 0),
    TBL_INT(CompositeRecord, failRatio, "fail_ratio", 20),
    TBL_INT(CompositeRecord, equipItemLevel, "equip_item_level", 0),
    TBL_INT(CompositeRecord, equipItemMinLevel, "equip_item_min_level", 0),
    TBL_RANGE(CompositeRecord, bless, "bless", 0),
    TBL_RANGE(CompositeRecord, randomAttr, "random_attr", 0),
    TBL_RANGE(CompositeRecord, fixBroken, "fix_broken", 0),
    TBL_INT(CompositeRecord, addEquipTimes, "add_equip_times", 0),
    TBL_INT(CompositeRecord, clearEquipTimes, "clear_equip_times", 0),
    TBL_INT(CompositeRecord, dismount, "dismount", 0),
};

// What a dump shows besides the keys: the computed fields.
const FieldDesc kCompositeTableComputedFields[] = {
    TBL_INT(CompositeRecord, addMagicLevel, "add_magic_level", 0),
    TBL_INT(CompositeRecord, addMagicRatio, "add_magic_ratio", 0),
};

// The named keys of the pairs, in their order.
constexpr std::pair<const char*, std::int32_t> kNamedBonus[] = {
    {"add_hit", 27}, {"add_miss", 28},           {"add_attack_speed", 29},   {"sub_cast_delay", 31},
    {"no_stop_cast", 32}, {"add_kill", 30},      {"add_hp", 33},             {"add_mp", 34},
    {"add_attackx2_ratio", 47}, {"reduce_super_dmg", 62}, {"reduce_gen_magic_dmg", 63},
};

// Needs the plain keys already in the record, since it branches on addMagic, dismount, bless and
// type.
void CompositeRules(CompositeRecord& r, BlockRef block) {
  if (r.addMagic != 0) {
    // Both values are cut to 8 bits, so 300 in the text is stored as 44. A missing key gives 1,
    // while a recipe without addMagic keeps 0 in both.
    r.addMagicLevel = static_cast<std::uint8_t>(block.Int("add_magic_level", 1));
    r.addMagicRatio = static_cast<std::uint8_t>(block.Int("add_magic_ratio", 1));
  }
  if (r.dismount != 0) r.bless = 0;
  // Has to follow the dismount line. With bless 10, type 4062 and dismount 1, bless is already 0
  // here and the type stays 4062; without the dismount it becomes 4046.
  if (r.bless != 0 && r.type == 4062) r.type = 4046;

  // The builder writes into r.bonus, which has six slots, so the order of the calls below decides
  // where a bonus lands.
  BonusPairBuilder b(r.bonus);
  b.AddAttributes(block, kAddAttributeKeys);
  b.AddAttributeLines(block, "magic_attack_type", 8, 16);
  b.AddAttributeLines(block, "magic_defense_type", 17, 25);
  for (const auto& [key, kind] : kNamedBonus) b.AddNamed(block, key, kind);
  b.AddAttributeLines(block, "skill_attack_type", 48, 0);
  b.AddAntiFunction(block, "anti_function", 40);
}

// One copy of a table: records 0..count once loaded, zero-filled where no block fills them.
template <class R>
struct CountedArray {
  std::vector<R> records;
  bool loaded() const { return !records.empty(); }
  // One more than count because the code equal to count is valid too. Even count 0 makes one
  // record, which is what lets loaded() tell a loaded copy from an untouched one.
  void Allocate(std::int32_t count) { records.assign(static_cast<std::size_t>(count) + 1, R{}); }
};

struct CompositeState {
  ClassicPair<CountedArray<CompositeRecord>> composite{"Composite_Table_Classic.txt"};
  ClassicPair<CountedArray<DropRecord>> drop{"DropItem_ClientClassic.txt"};
  std::int32_t compositeCount = 0;
  std::int32_t dropCount = 0;
};
CompositeState& CS() {
  static CompositeState s;
  return s;
}

// count = [ini] max + 1 (capped), 0 without an [ini] block.
std::int32_t CountFromIni(const DefTextScope& text, std::int32_t cap) {
  const BlockRef ini = text.First("ini");
  if (!ini) return 0;
  // Widened to 64 bits so that adding 1 to the largest 32-bit max cannot overflow. With the recipe
  // cap of 640, max 99 gives 100, max 700 gives 640 and a negative max gives 0.
  const std::int64_t count = static_cast<std::int64_t>(ini.Int("max", 0)) + 1;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(count, 0, cap));
}

// Every code 0..count of a loaded copy is a record; an empty one where no block filled it.
template <class R>
const R* CountedGet(const CountedArray<R>& table, std::int32_t count, std::int32_t code) {
  // Both bounds are needed because the two copies share a count. If one copy was loaded with count
  // 100 and the other later with count 50, code 80 is refused in both; loaded the other way round,
  // code 80 passes the count but lies beyond the 51 records of the smaller copy.
  if (code < 0 || code > count || static_cast<std::size_t>(code) >= table.records.size()) return nullptr;
  return &table.records[static_cast<std::size_t>(code)];
}

}  // namespace

void Tbl_LoadCompositeTable(const char* path) {
  DefTextScope text(path);
  Tbl_ApplyCompositeText(text, path);
}

void Tbl_ApplyCompositeText(const DefTextScope& text, const char* name) {
  if (!text.ok()) return;
  const std::int32_t count = CountFromIni(text, kCompositeMaxCount);
  CountedArray<CompositeRecord>& table = CS().composite.For(name);
  table.Allocate(count);
  CS().compositeCount = count;
  for (BlockRef block : text.Blocks("composite")) {
    // Without this test a block lacking a code would read as code 0 and overwrite that recipe.
    if (block.Value("code") == nullptr) continue;
    const std::int32_t code = block.Int("code", 0);
    if (code < 0 || code > count) continue;
    CompositeRecord& r = table.records[static_cast<std::size_t>(code)];
    // Starting from an empty recipe makes a second block with the same code replace the first one
    // whole, bonus pairs included.
    r = CompositeRecord{};
    Tbl_ApplyFields(block, kCompositeFields, &r, sizeof r);
    CompositeRules(r, block);
  }
}

void Tbl_LoadDropTable(const char* path, std::int32_t mode) {
  (void)mode;
  DefTextScope text(path);
  Tbl_ApplyDropText(text, path);
}

void Tbl_ApplyDropText(const DefTextScope& text, const char* name) {
  if (!text.ok()) return;
  // Drop lists have no cap of their own: a hard one keeps a hostile max from a huge array.
  const std::int32_t count = CountFromIni(text, kDropMaxCount);
  CountedArray<DropRecord>& table = CS().drop.For(name);
  table.Allocate(count);
  CS().dropCount = count;
  const BlockRef block = text.First("drop");
  // The copy has been emptied and counted by now, so a text without a drop block leaves a loaded
  // table of empty lists.
  if (!block) return;
  block.ForEach("drop", [&](const char* value, std::int32_t) {
    std::int32_t v[1 + 2 * kDropPairs] = {};
    const std::int32_t n = Tbl_SplitIntList(value, v, 1 + 2 * kDropPairs);
    // A usable line has an odd number of values, the id plus whole pairs; an even number means
    // half a pair, and the line is ignored.
    if (n == 0 || n % 2 == 0) return;
    const std::int32_t id = v[0];
    if (id < 0 || id > count) return;
    DropRecord& r = table.records[static_cast<std::size_t>(id)];
    // For "7, 1001, 5000, 1002, 300" n is 5: i = 1 and 2 fill pairs[0] with (1001, 5000), i = 3
    // and 4 fill pairs[1] with (1002, 300).
    for (std::int32_t i = 1; i < n; ++i) r.pairs[(i - 1) / 2][(i - 1) % 2] = v[i];
  });
}

// Drops both copies of both tables and sets the counts to 0, so every lookup returns null until
// the next load.
void Tbl_ClearCompositeTables() { CS() = CompositeState{}; }

const CompositeRecord* Tbl_GetCompositeRecord(std::int32_t code) {
  return CountedGet(CS().composite.Current(), CS().compositeCount, code);
}
std::int32_t Tbl_GetCompositeCount() { return CS().compositeCount; }

const DropRecord* Tbl_GetDropRecord(std::int32_t code) { return CountedGet(CS().drop.Current(), CS().dropCount, code); }
std::int32_t Tbl_GetDropCount() { return CS().dropCount; }

std::int32_t Tbl_GetCompositeSuccess(std::int32_t code, const std::uint8_t* skillTables, const void* item) {
  const CompositeRecord* r = Tbl_GetCompositeRecord(code);
  // Only a code outside the table gives 0 directly; a code no block filled still has a record and
  // is computed with failRatio 0 and bless 0.
  return r == nullptr ? 0 : Tbl_CompositeSuccessOf(r->failRatio, r->bless, skillTables, item);
}

namespace {
// A record no block filled: nothing to describe (dumps count the records blocks filled).
template <class R>
bool Unfilled(const R* r) {
  // Compares with an all-default record, so a drop line holding nothing but its id also counts as
  // unfilled.
  static const R kNone{};
  return r == nullptr || std::memcmp(r, &kNone, sizeof(R)) == 0;
}
}  // namespace

std::string Tbl_DescribeCompositeRecord(std::int32_t code) {
  const CompositeRecord* r = Tbl_GetCompositeRecord(code);
  if (Unfilled(r)) return "";
  std::string pairs;
  // Kind 0 marks an unused slot. The test looks at the kind alone, so a bonus whose value is 0 is
  // still shown.
  for (const auto& p : r->bonus)
    if (p[0] != 0) pairs += "(" + std::to_string(p[0]) + "," + std::to_string(p[1]) + ")";
  return Tbl_FormatFields(kCompositeFields, r, sizeof *r) + " " + Tbl_FormatFields(kCompositeTableComputedFields, r, sizeof *r) +
         " bonus=" + pairs;
}

std::string Tbl_DescribeDropRecord(std::int32_t code) {
  const DropRecord* r = Tbl_GetDropRecord(code);
  if (Unfilled(r)) return "";
  std::string s;
  for (const auto& p : r->pairs) {
    if (p[0] == 0 && p[1] == 0) continue;
    s += (s.empty() ? "" : " ") + std::to_string(p[0]) + ":" + std::to_string(p[1]);
  }
  return "pairs=" + s;
}
