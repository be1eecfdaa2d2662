// Mode shops, equipment sets, set effects and set names (see set_tables.h).

#include "client/tables/set_tables.h"

#include <cstring>
#include <new>
#include <vector>

#include "client/tables/item_table.h"
#include "client/tables/table_store.h"
#include "engine/platform/errors.h"

namespace {


// Fills the shop, set, effect and name tables from block texts and answers lookups by code. Each
// load function opens its text and passes it to the matching apply function, where a field list
// reads the plain values and, except for names, a post step works out what a list can't express.
// Everything lands in the single state behind St(), which the lookups, counts and dumps read back.
// Item records have to exist before the set items are applied, because that step writes the set
// code into them.
const FieldDesc kModeShopFields[] = {
    TBL_INT(ModeShopRecord, code, "code", 0),         TBL_INT(ModeShopRecord, type, "type", 0),   TBL_INT(ModeShopRecord, itemId, "item_id", 0),
    TBL_INT(ModeShopRecord, itemNumber, "item_number", 1), TBL_INT(ModeShopRecord, cost, "cost", 0), TBL_OR(ModeShopRecord, itemAttr, "item_attr"),
    TBL_INT(ModeShopRecord, itemQuota, "item_quota", -1),
};

const FieldDesc kSetItemFields[] = {
    TBL_INT(SetItemRecord, code, "code", 0),
    TBL_INT(SetItemRecord, name, "name", 0),
};
// The position of a key here is its index in SetItemRecord::items, for reading and for the dump,
// so item_weapon is 0 and item_horse 10. Reordering the keys would move pieces to other slots.
constexpr const char* kPieceKeys[kSetPieceKinds] = {"item_weapon", "item_armor",    "item_shield", "item_glove",
                                                    "item_p",      "item_underwear", "item_head",  "item_foot",
                                                    "item_other1", "item_other2",   "item_horse"};

// A refused block leaves its slot empty: code 0 reads as no record.
struct ModeShopPost {
  // True just for the plain item table: a quota given in its text is then replaced by -1, though
  // Tbl_SetModeShopQuota can set one later.
  bool normalItemTable;
  void operator()(ModeShopRecord& r, BlockRef, std::int32_t) const {
    if (r.type == 0 || r.itemId == 0) r = ModeShopRecord{};
    else if (normalItemTable) r.itemQuota = -1;
  }
};

// Reaches beyond its own record: each piece with an item record gets this set's code. An item
// named by two sets keeps the code of the one handled last.
struct SetItemPost {
  void operator()(SetItemRecord& r, BlockRef block, std::int32_t code) const {
    r.pieceCount = 0;
    for (int i = 0; i < kSetPieceKinds; ++i) {
      // The test for an empty piece comes after the cut to 16 bits, so 65536 would be stored as 0
      // and not counted.
      r.items[i] = static_cast<std::uint16_t>(block.Int(kPieceKeys[i], 0));
      if (r.items[i] == 0) continue;
      // Counts filled slots, not distinct items: one code in two slots counts twice, and a code
      // without an item record still counts.
      ++r.pieceCount;
      if (ItemRecord* item = Tbl_GetMutableItemRecord(r.items[i])) item->setCode = static_cast<std::uint16_t>(code);
    }
    for (int n = 2; n <= 11; ++n) {
      const std::string key = "eff_" + std::to_string(n);
      // Wearing starts to matter at two pieces, hence the shift: eff_2 goes to index 0 and eff_11
      // to index 9, the last of the ten.
      r.effects[n - 2] = static_cast<std::uint16_t>(block.Int(key.c_str(), 0));
    }
  }
};

// The bonuses are gathered as 32-bit pairs in a scratch array, and are stored in the record's
// 16-bit pairs once the whole family has been added.
struct SetEffectPost {
  void operator()(SetEffectRecord& r, BlockRef block, std::int32_t) const {
    std::int32_t built[kSetEffectPairs][2];
    BonusPairBuilder b(built, false);
    Tbl_AddSetFamilyBonuses(b, block, true);
    Tbl_StorePairs16(built, r.pairs);
  }
};

struct SetState {
  ClassicPair<CodeTable<ModeShopRecord>> itemShop{"ItemModeShopClassic.txt"};
  ClassicPair<CodeTable<ModeShopRecord>> scoreShop{"ScoreModeShopClassic.txt"};
  CodeTable<SetItemRecord> setItems;
  CodeTable<SetEffectRecord> setEffects;
  std::vector<std::int32_t> setNames = std::vector<std::int32_t>(kSetNameInitialRoom, 0);
};
SetState& St() {
  static SetState s;
  return s;
}

// Capacity counts slot 0, which no lookup accepts, so 501 slots serve codes 1 to 500.
TableShape SetTablesFixed(const char* block, std::int32_t slots) {
  TableShape shape{block};
  shape.capacity = slots;
  return shape;
}

// The bound 5000 is kModeShopSlots - 1 and has to change together with it. The code test turns a
// slot emptied by ModeShopPost into null.
const ModeShopRecord* ShopGet(const CodeTable<ModeShopRecord>& table, std::int32_t code) {
  if (code < 1 || code > 5000) return nullptr;
  const ModeShopRecord* r = table.Get(code);
  return r != nullptr && r->code != 0 ? r : nullptr;
}

// Asks ShopGet for each code, so that blocks refused by ModeShopPost are left out of the count.
std::int32_t CountShop(const CodeTable<ModeShopRecord>& table) {
  std::int32_t n = 0;
  for (std::int32_t c = 1; c < table.capacity(); ++c) n += ShopGet(table, c) != nullptr ? 1 : 0;
  return n;
}

}  // namespace

// The order of the calls is the order of the pairs, so moving a line changes the stored records.
// SetEffectPost passes withSkill as true.
void Tbl_AddSetFamilyBonuses(BonusPairBuilder& b, BlockRef block, bool withSkill) {
  static constexpr struct {
    const char* key;
    std::int32_t kind;
  } kNamed[] = {{"add_hp", 33},           {"add_mp", 34},           {"add_hit", 27},
                {"add_miss", 28},         {"add_attack_speed", 29}, {"sub_cast_delay", 31},
                {"no_stop_cast", 32},     {"add_attackx2_ratio", 47}, {"reduce_super_dmg", 62},
                {"reduce_gen_magic_dmg", 63}, {"add_attack_power", 56}, {"add_defense", 57},
                {"add_magic_power", 58}};
  for (const auto& n : kNamed) b.AddValue(block, n.key, n.kind);
  // Both numbers of a leech line share one value: 3,9 becomes 0x0309, which is 3 * 256 + 9 = 777.
  b.AddLeech(block, "leech_hp", 59);
  b.AddLeech(block, "leech_mp", 60);
  b.AddLeech(block, "leech_st", 61);
  if (withSkill) {
    b.AddValue(block, "add_skill", 64);
    b.AddValue(block, "add_skill_level", 65);
    b.AddValue(block, "plr_set_wid", 66);
  }
  b.AddAttributes(block, kAddAttributeKeys);
  b.AddAttributeLines(block, "magic_attack_type", 8, 16);
  b.AddAttributeLines(block, "magic_defense_type", 17, 25);
  b.AddAttributeLines(block, "skill_attack_type", 48, 0);
  // 40 is the kind of the lowest mask bit and each higher bit adds one, so mask 4 with value 5
  // gives (42, 5).
  b.AddAntiFunctionMask(block, "anti_function", 40);
}

void Tbl_LoadItemShopTable(const char* path) {
  DefTextScope text(path);
  Tbl_ApplyItemShopText(text, path);
}

void Tbl_ApplyItemShopText(const DefTextScope& text, const char* name) {
  if (!text.ok()) return;
  const char* n = name != nullptr ? name : "";
  CodeTable<ModeShopRecord>* table = &St().itemShop.normal();
  bool normalItem = false;
  // The match is case-sensitive and may sit anywhere in the path. A null or unknown name falls
  // through to the plain item table.
  if (std::strstr(n, "ScoreModeShop.txt") != nullptr) table = &St().scoreShop.normal();
  else if (std::strstr(n, "ScoreModeShopClassic.txt") != nullptr) table = &St().scoreShop.classic();
  else if (std::strstr(n, "ItemModeShopClassic.txt") != nullptr) table = &St().itemShop.classic();
  else normalItem = true;
  table->Apply(text, SetTablesFixed("item_shop", kModeShopSlots), kModeShopFields, ModeShopPost{normalItem});
}

void Tbl_LoadSetItemTable(const char* path) {
  DefTextScope text(path);
  Tbl_ApplySetItemText(text);
}
void Tbl_ApplySetItemText(const DefTextScope& text) {
  St().setItems.Apply(text, SetTablesFixed("set_item", kSetItemSlots), kSetItemFields, SetItemPost{});
}

void Tbl_LoadSetEffectTable(const char* path) {
  DefTextScope text(path);
  Tbl_ApplySetEffectText(text);
}
void Tbl_ApplySetEffectText(const DefTextScope& text) {
  static const FieldDesc kFields[] = {TBL_INT(SetEffectRecord, code, "code", 0)};
  St().setEffects.Apply(text, SetTablesFixed("set_effect", kSetEffectSlots), kFields, SetEffectPost{});
}

void Tbl_LoadSetNameTable(const char* path) {
  DefTextScope text(path);
  Tbl_ApplySetNameText(text);
}
void Tbl_ApplySetNameText(const DefTextScope& text) {
  if (!text.ok()) return;
  std::vector<std::int32_t>& names = St().setNames;
  try {
    // A readable text replaces the earlier names completely, while one that failed to open has
    // already returned and leaves them alone.
    names.assign(kSetNameInitialRoom, 0);
    for (BlockRef block : text.Blocks("set_name")) {
      const std::int32_t id = block.Int("id", 0);
      // Ids beyond any table are skipped rather than grown to.
      if (id <= 0 || id > kTblMaxCapacity) continue;
      // Grows with ten spare entries: id 50 still fits the initial room, id 51 makes it 61.
      if (id > static_cast<std::int32_t>(names.size())) names.resize(static_cast<std::size_t>(id) + 10, 0);
      const std::int32_t value = block.Int("set_name", 0);
      // A zero never erases: for a repeated id the last non-zero text id stays.
      if (value != 0) names[static_cast<std::size_t>(id - 1)] = value;
    }
  } catch (const std::bad_alloc&) {
    Plat_FatalError("Load server set name memory error !");
  }
}

// Puts back the 50 zeroed name entries too. Record pointers obtained earlier must not be used
// afterwards.
void Tbl_ClearSetTables() { St() = SetState{}; }
// SetItemPost does not run here, so the caller fills pieceCount and no item learns its set code.
bool Tbl_PutSetItemRecord(const SetItemRecord& record) { return St().setItems.Put(record.code, record); }
bool Tbl_PutSetEffectRecord(const SetEffectRecord& record) { return St().setEffects.Put(record.code, record); }

const ModeShopRecord* Tbl_GetItemShopRecord(std::int32_t code) { return ShopGet(St().itemShop.Current(), code); }
const ModeShopRecord* Tbl_GetScoreShopRecord(std::int32_t code) { return ShopGet(St().scoreShop.Current(), code); }

void Tbl_SetModeShopQuota(bool score, std::int32_t code, std::int32_t quota) {
  // The module's own tables: the const view Current() hands out is of a non-const object.
  auto& table = const_cast<CodeTable<ModeShopRecord>&>(score ? St().scoreShop.Current() : St().itemShop.Current());
  // An empty or out-of-range code is ignored, so a quota can't bring an entry into being.
  if (ShopGet(table, code) == nullptr) return;
  if (ModeShopRecord* r = table.Mutable(code)) r->itemQuota = quota;
}

const SetItemRecord* Tbl_GetSetItemRecord(std::int32_t code) {
  if (code < 1 || code > 500) return nullptr;
  const SetItemRecord* r = St().setItems.Get(code);
  return r != nullptr && r->code != 0 ? r : nullptr;
}

const SetEffectRecord* Tbl_GetSetEffectRecord(std::int32_t code) {
  if (code < 1 || code > 1000) return nullptr;
  const SetEffectRecord* r = St().setEffects.Get(code);
  return r != nullptr && r->code != 0 ? r : nullptr;
}

std::int32_t Tbl_GetSetNameId(std::int32_t n) {
  const std::vector<std::int32_t>& names = St().setNames;
  return n >= 1 && n <= static_cast<std::int32_t>(names.size()) ? names[static_cast<std::size_t>(n - 1)] : 0;
}
// The size of the array, not the number of names: 50 before a load.
std::int32_t Tbl_GetSetNameRoom() { return static_cast<std::int32_t>(St().setNames.size()); }

std::int32_t Tbl_CountSetItems() { return St().setItems.count(); }
std::int32_t Tbl_CountSetEffects() { return St().setEffects.count(); }
std::int32_t Tbl_CountItemShop() { return CountShop(St().itemShop.Current()); }
std::int32_t Tbl_CountScoreShop() { return CountShop(St().scoreShop.Current()); }

// Pairs of kind 0 are skipped without ending the walk, so later ones still show, as in "(33,40)
// (59,777)".
std::string Tbl_DescribePairs16(const BonusPair16* pairs, std::int32_t count) {
  std::string out;
  for (std::int32_t i = 0; i < count; ++i) {
    if (pairs[i].kind == 0) continue;
    if (!out.empty()) out += ' ';
    out += "(" + std::to_string(pairs[i].kind) + "," + std::to_string(pairs[i].value) + ")";
  }
  return out;
}

std::string Tbl_DescribeSetItemRecord(std::int32_t code) {
  const SetItemRecord* r = Tbl_GetSetItemRecord(code);
  if (r == nullptr) return {};
  // The field list covers just code and name, so the pieces and effects are appended by hand
  // below.
  std::string out = Tbl_FormatFields(kSetItemFields, r, sizeof *r) + " pieces=" + std::to_string(r->pieceCount);
  for (int i = 0; i < kSetPieceKinds; ++i)
    if (r->items[i] != 0) out += std::string(" ") + kPieceKeys[i] + "=" + std::to_string(r->items[i]);
  for (int n = 0; n < 10; ++n)
    if (r->effects[n] != 0) out += " eff_" + std::to_string(n + 2) + "=" + std::to_string(r->effects[n]);
  return out;
}

std::string Tbl_DescribeSetEffectRecord(std::int32_t code) {
  const SetEffectRecord* r = Tbl_GetSetEffectRecord(code);
  return r == nullptr ? std::string{} : "code=" + std::to_string(r->code) + " " + Tbl_DescribePairs16(r->pairs, kSetEffectPairs);
}

std::string Tbl_DescribeItemShopRecord(std::int32_t code) {
  const ModeShopRecord* r = Tbl_GetItemShopRecord(code);
  // The item shop wins when both shops hold the code.
  if (r == nullptr) r = Tbl_GetScoreShopRecord(code);
  return r == nullptr ? std::string{} : Tbl_FormatFields(kModeShopFields, r, sizeof *r);
}
