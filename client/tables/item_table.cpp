// The item table, its side table and the engineer tables (see item_table.h).

#include "client/tables/item_table.h"

#include <vector>

#include "client/tables/game_hooks.h"
#include "client/tables/character_records.h"
#include "client/tables/composite_table.h"
#include "client/tables/table_store.h"

namespace {


// Item blocks are read in two passes over one shared state. This list maps keys to record members,
// then ItemPostRead settles what depends on several keys or on the block itself: the split of the
// type words, fallbacks, letto pairs, sprites and the side table of effect bits. Lookups hand out
// pointers into the resulting table, and the rules further down test the settled type words, so
// they rely on the bit moves made while loading. Tbl_DescribeItemRecord walks the same list to
// print a record, so an entry added here also shows up in dumps.
const FieldDesc kItemFields[] = {
    TBL_INT(ItemRecord, code, "code", 0),
    TBL_INT(ItemRecord, cost, "cost", 0),
    TBL_INT(ItemRecord, sell, "sell", 0),
    TBL_INT(ItemRecord, name, "name", 0),
    TBL_INT(ItemRecord, icon, "icon", 0),
    TBL_INT(ItemRecord, helpString, "help_string", 0),
    TBL_OR(ItemRecord, type, "type"),
    TBL_OR(ItemRecord, type2, "type2"),
    TBL_INT(ItemRecord, additionalType, "additionalType", 0),
    TBL_INT(ItemRecord, waitType, "wait_type", 0),
    TBL_INT(ItemRecord, light, "light", 0),
    TBL_INT(ItemRecord, kill, "kill", 0),
    TBL_INT(ItemRecord, attackSpeed, "attack_speed", 0),
    TBL_INT(ItemRecord, weight, "weight", 0),
    TBL_INT(ItemRecord, costLevel, "cost_level", 0),
    TBL_INT(ItemRecord, wid, "wid", 0),
    TBL_INT(ItemRecord, horseHeight, "horse_height", 0),
    TBL_INT(ItemRecord, sfxHit, "sfx_hit", 0),
    TBL_INT(ItemRecord, sfxAttack, "sfx_attack", 0),
    TBL_INT(ItemRecord, sfxRun, "sfx_run", 0),
    TBL_INT(ItemRecord, sfxWalk, "sfx_walk", 0),
    TBL_INT(ItemRecord, limitLevel, "limit_level", 0),
    TBL_FIELD(ItemRecord, limitJob, "limit_job", FieldKind::kOrList, 63),
    TBL_INT(ItemRecord, limitSex, "limit_sex", 0),
    TBL_INT(ItemRecord, limitRebirth, "limit_rebirth", 0),
    TBL_INT(ItemRecord, limitStr, "limit_str", 0),
    TBL_INT(ItemRecord, limitInt, "limit_int", 0),
    TBL_INT(ItemRecord, limitMind, "limit_mind", 0),
    TBL_INT(ItemRecord, limitCon, "limit_con", 0),
    TBL_INT(ItemRecord, limitDex, "limit_dex", 0),
    TBL_INT(ItemRecord, limitLeader, "limit_leader", 0),
    TBL_INT(ItemRecord, attackRange, "attack_range", 0),
    TBL_INT(ItemRecord, effectRange, "effect_range", 0),
    TBL_INT(ItemRecord, addMp, "add_mp", 0),
    TBL_INT(ItemRecord, addSt, "add_st", 0),
    TBL_INT(ItemRecord, addHp, "add_hp", 0),
    TBL_RANGE(ItemRecord, addAttackPower, "add_attack_power", 0),
    TBL_FIELD(ItemRecord, addMagicPower, "add_magic_power", FieldKind::kRangeLow, 0),
    TBL_INT(ItemRecord, move, "move", 0),
    TBL_INT(ItemRecord, addDefense, "add_defense", 0),
    TBL_FIELD(ItemRecord, addAttackx2Ratio, "add_attackx2_ratio", FieldKind::kRangeLow, 0),
    TBL_FIELD(ItemRecord, addWeaponHit, "add_weapon_hit", FieldKind::kRangeLow, 0),
    TBL_FIELD(ItemRecord, addWeaponMisshit, "add_weapon_misshit", FieldKind::kRangeLow, 0),
    TBL_INT(ItemRecord, addAttrStr, "add_attr_str", 0),
    TBL_INT(ItemRecord, addAttrInt, "add_attr_int", 0),
    TBL_INT(ItemRecord, addAttrMind, "add_attr_mind", 0),
    TBL_INT(ItemRecord, addAttrCon, "add_attr_con", 0),
    TBL_INT(ItemRecord, addAttrDex, "add_attr_dex", 0),
    TBL_INT(ItemRecord, addAttrLeader, "add_attr_leader", 0),
    TBL_INT(ItemRecord, addWeight, "add_weight", 0),
    TBL_LIST(ItemRecord, eqMagicResist, "eq_magic_resist", FieldKind::kKindValue),
    TBL_LIST(ItemRecord, eqMagicAttackType, "eq_magic_attack_type", FieldKind::kKindValue),
    TBL_LIST(ItemRecord, eqSkillAttackType, "eq_skill_attack_type", FieldKind::kKindValue),
    TBL_INT(ItemRecord, randEffect, "rand_effect", 0),
    TBL_INT(ItemRecord, reduceSuperDmg, "reduce_super_dmg", 0),
    TBL_INT(ItemRecord, reduceGenMagicDmg, "reduce_gen_magic_dmg", 0),
    TBL_LIST(ItemRecord, antiStatusRatio, "anti_status_ratio", FieldKind::kStatusBytes),
    TBL_INT(ItemRecord, compTimes, "comp_times", 0),
    TBL_INT(ItemRecord, soulTimes, "soul_times", 5),
    TBL_INT(ItemRecord, addLoyalty, "add_loyalty", 0),
    TBL_INT(ItemRecord, resurrect, "resurrect", 0),
    TBL_INT(ItemRecord, resurrectSoldier, "resurrect_soldier", 0),
    TBL_INT(ItemRecord, recommandSoldier, "recommand_soldier", 0),
    TBL_RANGE(ItemRecord, dropNum, "drop_num", 0),
    TBL_INT(ItemRecord, useMagicId, "use_magic_id", 0),
    TBL_INT(ItemRecord, useMagicLevel, "use_magic_level", 0),
    TBL_RANGE(ItemRecord, lettoGold, "letto_gold", 0),
    TBL_INT(ItemRecord, useMagicTime, "use_magic_time", 0),
    TBL_INT(ItemRecord, useSkillExp, "use_skill_exp", 0),
    TBL_INT(ItemRecord, useDuedate, "use_duedate", 0),
    TBL_INT(ItemRecord, itemUseParam1, "item_use_param1", 0),
    TBL_INT(ItemRecord, itemUseParam2, "item_use_param2", 0),
    TBL_INT(ItemRecord, tpMapCode, "tp_map_code", 0),
    TBL_LIST(ItemRecord, tpPos, "tp_pos", FieldKind::kListExact),
    TBL_EFFECT(ItemRecord, effect),
    TBL_INT(ItemRecord, noAttack, "no_attack", 0),
    TBL_LIST(ItemRecord, leechHp, "leech_hp", FieldKind::kExactList),
    TBL_LIST(ItemRecord, leechMp, "leech_mp", FieldKind::kExactList),
    TBL_LIST(ItemRecord, leechSt, "leech_st", FieldKind::kExactList),
    TBL_INT(ItemRecord, otherWid, "other_wid", 0),
    TBL_INT(ItemRecord, cdGroup, "cd_group", 0),
    TBL_INT(ItemRecord, cdGroupWar, "cd_group_war", 0),
    TBL_INT(ItemRecord, cdTick, "cd_tick", 0),
    TBL_INT(ItemRecord, cdTickWar, "cd_tick_war", 0),
    TBL_INT(ItemRecord, useConfirm, "use_confirm", 0),
    TBL_INT(ItemRecord, engineerType, "engineer_type", 0),
    TBL_INT(ItemRecord, engineerSkill, "engineer_skill", 0),
    TBL_INT(ItemRecord, gemNumber, "gem_number", 0),
    TBL_INT(ItemRecord, newExp, "new_exp", 0),
    TBL_INT(ItemRecord, newExplevel, "new_explevel", 0),
    TBL_FIELD(ItemRecord, addExtra, "add_extra", FieldKind::kRangeLow, 0),
    TBL_LIST(ItemRecord, itemx, "itemx", FieldKind::kList),
    TBL_LIST(ItemRecord, itemxx, "itemxx", FieldKind::kList),
    TBL_LIST(ItemRecord, plrGeneral, "plrGeneral", FieldKind::kList),
};

// The union of the masks Tbl_GetEquipSlotMask returns; 0x20 is the one bit missing below 0x2000. A
// new slot bit has to be added in both places, or the stacking and soul rules will not see it as
// equipment.
constexpr std::uint32_t kEquipBits = 0x1FDF;
// The same union for Tbl_GetEquipType2Mask (0x4000, 0x2000 and 0x400), tested against type2
// instead of type.
constexpr std::uint32_t kEquipBits2 = 0x6400;
// Set in type2 by ItemPostRead for `wawa_only` blocks. It tells the rules below that the item's
// equipment bits sit in type2, because the loader moved them out of type.
constexpr std::uint32_t kWawaMark = 0x2000000;

// Returns bits to be added to `type`. The two tests are independent: type2 0x10000 gives
// 0x10400000, and 0x30000 gives 0x10C00000.
std::uint32_t DerivedTypeBits(std::uint32_t type2) {
  std::uint32_t add = 0;
  if (type2 & (0x10000u | 0x40000u)) add |= 0x10400000u;
  if (type2 & (0x20000u | 0x80000u)) add |= 0x800000u;
  return add;
}

// The engineer tables are loaded separately, and clearing the item table leaves them as they are.
struct ItemState {
  IndexedPool<ItemRecord> table;
  // Bits 0x6000000 of each code's sp_effect; element 0 unused.
  std::vector<std::int32_t> effectBits;
  IndexedPool<EngineerTypeRecord> etypes;
  IndexedPool<EngineerSkillRecord> eskills;
};
// A function-local static is built on the first call, so a caller does not depend on the order in
// which globals are initialised.
ItemState& It() {
  static ItemState s;
  return s;
}

// The rules of keys that depend on other keys.
struct ItemPostRead {
  // Steps run in a fixed order: the type words are settled first, because the later clean-ups and
  // the sprite resolver go by their final values.
  void operator()(ItemRecord& r, BlockRef block, std::int32_t code) const {
    // A missing cost becomes one and a half times the sell price, rounded down: sell 7 gives 105 /
    // 10 = 10. The product is unsigned, so a large price wraps instead of being a signed overflow.
    if (r.cost == 0 && r.sell != 0) r.cost = static_cast<std::int32_t>(static_cast<std::uint32_t>(r.sell) * 15u / 10u);
    if (r.icon == 0) r.icon = code;

    const bool wawa = block.Int("wawa_only", 0) != 0;
    if (wawa) {
      // Keeps the word as read, since the next line overwrites r.type and the one after still
      // needs the bits it drops.
      const std::uint32_t typeKey = r.type;
      r.type = typeKey & 0xC0200000u;
      // Everything outside 0xC0200000 moves into type2, except 0x20, which is cleared there. A
      // `type` of 0x80000001 leaves 0x80000000 in type and puts 1 into type2.
      r.type2 = (r.type2 | (typeKey & ~0xC0200000u)) & ~0x20u;
      // Must follow the merge: a 0x10000 that came from the `type` key now counts as a type2 bit
      // and yields 0x10400000.
      r.type |= DerivedTypeBits(r.type2);
      r.type2 |= kWawaMark;
      // With this fallback, an item that gives just `use_magic_time` is also reported as kind 3 by
      // Tbl_GetWawaKind.
      if (r.useDuedate == 0) r.useDuedate = r.useMagicTime;
    } else {
      // Read here and not through kItemFields because the key applies to blocks without
      // `wawa_only`. For the same reason it is absent from the field dump.
      r.type3 = static_cast<std::uint32_t>(block.OrList("type3", 0));
      // This mark and the next one make Tbl_IsStackable refuse the item.
      if (block.Int("duedate_only", 0) != 0) r.type2 |= 0x1000000u;
      if (block.Int("duedateO_only", 0) != 0) r.type2 |= 0x4000000u;
      r.type |= DerivedTypeBits(r.type2);
    }
    // Either bit, 0x4000000 or 0x1000, keeps the value. Wawa items lose both `kill` and the ratio
    // below, because neither the bits left in their type nor the derived ones include those tested
    // here.
    if (!(r.type & 0x4001000u)) r.kill = 0;
    if (!(r.type & 1u)) r.addAttackx2Ratio = 0;
    if (r.randEffect > 100) r.randEffect = 100;
    // Keeps the low 16 bits and does not clamp: 0x10005 becomes 5.
    r.reduceSuperDmg &= 0xFFFFu;
    r.reduceGenMagicDmg &= 0xFFFFu;
    // For wawa items a 0x10 that came from the `type` key counts too, since it was moved into
    // type2 above.
    if (!(r.type2 & 0x10u)) r.otherWid = 0;

    // Equipment keeps only effects that carry values of their own or state flags.
    if ((r.type & kEquipBits) && r.effect.kinds != 0 && !(r.effect.kinds & 0x40000000u) && !(r.type & 0x901u))
      r.effect.kinds = 0;

    // letto_item: up to ten (code, count) pairs.
    std::int32_t letto[20] = {};
    const std::int32_t n = block.List("letto_item", letto, 20);
    // A last code without a count gets count 0: the list 5, 2, 7 gives codes 5 and 7 with counts 2
    // and 0. Codes and counts are cut to 16 bits.
    for (std::int32_t i = 0; i < n && i / 2 < 10; i += 2) {
      r.lettoItem[i / 2] = static_cast<std::uint16_t>(letto[i]);
      r.lettoCount[i / 2] = static_cast<std::uint16_t>(i + 1 < n ? letto[i + 1] : 0);
    }

    // Called once the type words are final, because the resolver picks the shapes from them and
    // from `wid`.
    g_GameHooks.resolveItemSprites(&r);

    std::vector<std::int32_t>& bits = It().effectBits;
    // The side table is empty until a full load has sized it, and then nothing is stored. A
    // missing key stores 0, as the default 0x50000000 shares no bit with 0x6000000; an extension
    // block that repeats a code without the key therefore clears that code's bits.
    if (code > 0 && static_cast<std::size_t>(code) < bits.size())
      bits[static_cast<std::size_t>(code)] = block.Int("sp_effect", 0x50000000) & 0x6000000;
  }
};

// Codes serve as indexes and 0 is unused, so the capacity is one more than the highest code.
const TableShape kItemShape = [] {
  TableShape shape{"item"};
  shape.capacity = kItemMaxCode + 1;
  shape.requireIni = true;
  return shape;
}();

// ---- engineer tables ----
const FieldDesc kEtypeFields[] = {
    TBL_INT(EngineerTypeRecord, code, "code", 0),
    TBL_INT(EngineerTypeRecord, etype, "etype", 0),
    TBL_INT(EngineerTypeRecord, addStr, "add_str", 0),
    TBL_INT(EngineerTypeRecord, addInt, "add_int", 0),
    TBL_INT(EngineerTypeRecord, addDex, "add_dex", 0),
    TBL_INT(EngineerTypeRecord, addMind, "add_mind", 0),
    TBL_INT(EngineerTypeRecord, addCon, "add_con", 0),
    TBL_INT(EngineerTypeRecord, hp, "hp", 0),
    TBL_INT(EngineerTypeRecord, mp, "mp", 0),
    TBL_INT(EngineerTypeRecord, st, "st", 0),
    TBL_INT(EngineerTypeRecord, defense, "defense", 0),
    TBL_INT(EngineerTypeRecord, damagex2, "damagex2", 0),
    TBL_INT(EngineerTypeRecord, move, "move", 0),
    TBL_LIST(EngineerTypeRecord, antiStatusRatio, "anti_status_ratio", FieldKind::kStatusBytes),
};
// The pairs have no entry here because a `skill` line can occur repeatedly; EskillPostRead
// collects them.
const FieldDesc kEskillFields[] = {TBL_INT(EngineerSkillRecord, code, "code", 0)};

// `skill` lines of up to 40 values taken as pairs; an odd line is skipped, each accepted line
// replaces the list.
struct EskillPostRead {
  void operator()(EngineerSkillRecord& r, BlockRef block, std::int32_t) const {
    block.ForEach("skill", [&](const char* value, std::int32_t) {
      std::int32_t v[40] = {};
      const std::int32_t n = Tbl_SplitIntList(value, v, 40);
      if (n % 2 != 0) return;
      // Resets everything but the code, so a shorter line leaves no pairs behind from a longer one
      // before it. A count of 0 is even and so empties the list.
      r = EngineerSkillRecord{r.code};
      r.count = static_cast<std::uint16_t>(n / 2);
      for (std::int32_t i = 0; i < n / 2; ++i) {
        r.pairs[i][0] = static_cast<std::uint16_t>(v[2 * i]);
        r.pairs[i][1] = static_cast<std::uint16_t>(v[2 * i + 1]);
      }
    });
  }
};

// Shared by both engineer tables, which differ in block name; the extra slot lets code 500 be an
// index.
TableShape EngineerShape(const char* block) {
  TableShape shape{block};
  shape.capacity = kEngineerMaxCode + 1;
  return shape;
}

}  // namespace

// A full load replaces the side table and publishes it again, while an extension writes into the
// one that exists. As the extension does not resize the vector, the pointer given to the hook
// stays valid.
void Tbl_ApplyItemText(const DefTextScope& text, bool extension) {
  if (extension) {
    It().table.Apply(text, kItemShape, kItemFields, ItemPostRead{}, true);
    return;
  }
  if (!text.ok() || !text.First("ini")) return;  // without [ini] the table stays as it was
  // Has to come before Apply: ItemPostRead stores bits just for codes below the vector's size. It
  // also wipes the bits of the previous load.
  It().effectBits.assign(kItemMaxCode + 1, 0);
  It().table.Apply(text, kItemShape, kItemFields, ItemPostRead{});
  // The hook gets the address of code 1's element, so the bits of a code are at index code - 1.
  // Assigning may move the storage, which is why the pointer is handed over again after each full
  // load.
  g_GameHooks.setItemEffectBits(It().effectBits.data() + 1);
}

void Tbl_LoadItemTable(const char* path) {
  DefTextScope text(path);
  Tbl_ApplyItemText(text, false);
}

void Tbl_AddItemTable(const char* path) {
  DefTextScope text(path);
  Tbl_ApplyItemText(text, true);
}

// The hook's pointer leads into effectBits, so it is withdrawn together with the contents.
void Tbl_ClearItemTable() {
  It().table.Clear();
  It().effectBits.clear();
  g_GameHooks.setItemEffectBits(nullptr);
}

// Stores the record as given, without ItemPostRead: the caller supplies final type words, sprites
// and fallbacks. The side table is not touched, so the code's effect bits stay what they were.
bool Tbl_PutItemRecord(const ItemRecord& record) {
  if (record.code < 1 || record.code > kItemMaxCode) return false;
  if (!It().table.loaded()) It().table.Reset(kItemMaxCode + 1);
  return It().table.Put(record.code, record);
}

bool Tbl_IsItemTableLoaded() { return It().table.loaded(); }
std::int32_t Tbl_GetItemCount() { return It().table.count(); }

void Tbl_LoadEngineerTypeTable(const char* path) {
  It().etypes.Load(path, EngineerShape("etype"), kEtypeFields);
}
void Tbl_LoadEngineerSkillTable(const char* path) {
  It().eskills.Load(path, EngineerShape("eskill"), kEskillFields, EskillPostRead{});
}

// The table is an array of every code: a code no block filled is an all-zero record.
const ItemRecord* Tbl_GetItemRecord(std::int32_t code) {
  return code < 1 || code > kItemMaxCode ? nullptr : It().table.GetOrEmpty(code);
}
// Writes through this pointer skip ItemPostRead, so a caller that changes a type word must also
// update whatever was derived from it.
ItemRecord* Tbl_GetMutableItemRecord(std::int32_t code) {
  return code < 1 || code > kItemMaxCode ? nullptr : It().table.MutableOrEmpty(code);
}
// Blank records inside a loaded table are not null, so the code member is what tells a filled
// record from an empty one.
bool Tbl_IsItemKnown(std::int32_t code) {
  const ItemRecord* r = Tbl_GetItemRecord(code);
  return r != nullptr && r->code != 0;
}

namespace {
// Reads one member by pointer and turns it into a signed value, with 0 when there is no record.
// Callers cannot tell that 0 from a stored 0.
template <typename F>
std::int32_t Field(std::int32_t code, F ItemRecord::*field) {
  const ItemRecord* r = Tbl_GetItemRecord(code);
  return r ? static_cast<std::int32_t>(r->*field) : 0;
}
}  // namespace

std::int32_t Tbl_GetItemNameId(std::int32_t code) { return Field(code, &ItemRecord::name); }
// The 32-bit word passes through a signed value and back, which keeps its bits, the top one
// included.
std::uint32_t Tbl_GetItemType(std::int32_t code) { return static_cast<std::uint32_t>(Field(code, &ItemRecord::type)); }
std::uint32_t Tbl_GetItemType2(std::int32_t code) { return static_cast<std::uint32_t>(Field(code, &ItemRecord::type2)); }
std::uint32_t Tbl_GetItemType3(std::int32_t code) { return static_cast<std::uint32_t>(Field(code, &ItemRecord::type3)); }
// Field takes pointers to direct members of ItemRecord, and `kinds` lies one level deeper.
std::uint32_t Tbl_GetItemEffectKinds(std::int32_t code) {
  const ItemRecord* r = Tbl_GetItemRecord(code);
  return r ? r->effect.kinds : 0;
}
std::int32_t Tbl_GetItemAttackRange(std::int32_t code) { return Field(code, &ItemRecord::attackRange); }
std::int32_t Tbl_GetItemEffectRange(std::int32_t code) { return Field(code, &ItemRecord::effectRange); }
// The range is packed into one integer: 0x00140005 yields 5.
std::int32_t Tbl_GetItemAttackPower(std::int32_t code) { return Field(code, &ItemRecord::addAttackPower) & 0xFFFF; }
std::int32_t Tbl_GetItemOtherWid(std::int32_t code) { return Field(code, &ItemRecord::otherWid); }
std::int32_t Tbl_GetItemSell(std::int32_t code) {
  const std::int32_t v = Field(code, &ItemRecord::sell);
  return v == 0 ? 1 : v;
}
std::int32_t Tbl_GetItemCost(std::int32_t code) {
  const std::int32_t v = Field(code, &ItemRecord::cost);
  return v == 0 ? 1 : v;
}
std::int32_t Tbl_GetItemEffectBits(std::int32_t code) {
  const std::vector<std::int32_t>& bits = It().effectBits;
  // The size is tested as well as the code, because records put in by Tbl_PutItemRecord can exist
  // while the side table is still empty.
  return code < 1 || static_cast<std::size_t>(code) >= bits.size() ? 0 : bits[static_cast<std::size_t>(code)];
}

// Mask bits combine as alternatives: a mask of 3 is met by either type bit. A null record has no
// class.
bool Tbl_ItemRecordHasClass(const ItemRecord* r, std::int32_t mask) {
  if (r == nullptr) return false;
  return ((mask & 1) && (r->type & 0x80000u)) || ((mask & 2) && (r->type & 0x2000u)) ||
         ((mask & 4) && (r->type2 & 0x400000u));
}
bool Tbl_ItemHasClass(std::int32_t code, std::int32_t mask) { return Tbl_ItemRecordHasClass(Tbl_GetItemRecord(code), mask); }

// The masks apply to `type`, or to type2 for wawa items. Kinds 15 to 18 give 0 here and are
// covered by Tbl_GetEquipType2Mask; kind 13 gives 0 in both.
std::uint32_t Tbl_GetEquipSlotMask(std::int32_t kind) {
  switch (kind) {
    case 0: case 1: return 0x10C0;
    case 2: case 3: case 19: return 0x1;
    case 4: case 20: return 0x4;
    case 5: case 21: return 0x2;
    case 6: case 23: return 0x8;
    case 7: case 8: case 14: case 25: case 26: case 27: case 28: case 29: case 30: case 31: return 0x10;
    case 9: return 0x400;
    case 10: return 0x100;
    case 11: case 22: return 0x200;
    case 12: case 24: return 0x800;
    default: return 0;
  }
}

// Kinds 17 and 18 share 0x400, so the mask alone cannot separate them; Tbl_GetHandOfKind does that
// by additionalType.
std::uint32_t Tbl_GetEquipType2Mask(std::int32_t kind) {
  switch (kind) {
    case 15: return 0x4000;
    case 16: return 0x2000;
    case 17: case 18: return 0x400;
    default: return 0;
  }
}

// Kind 9 accepts both hands, 17 just hand 1 and 18 just hand 2. An item with additionalType 2
// gives 2 for kinds 9 and 18 and 0 for 17.
std::int32_t Tbl_GetHandOfKind(std::int32_t kind, std::int32_t code) {
  const std::int32_t hand = Field(code, &ItemRecord::additionalType);
  if (kind == 9) return hand == 1 || hand == 2 ? hand : 0;
  if (kind == 17) return hand == 1 ? 1 : 0;
  if (kind == 18) return hand == 2 ? 2 : 0;
  return 0;
}

bool Tbl_ItemTypeHas100000(std::int32_t code) { return (Tbl_GetItemType(code) & 0x100000u) != 0; }

// Compares the slot mask, which is made for `type`, with type2, since that is where the loader put
// a wawa item's slot bits. Kinds with a slot mask of 0 fit nothing.
bool Tbl_WawaFitsSlot(std::int32_t code, std::int32_t kind) {
  const std::uint32_t type2 = Tbl_GetItemType2(code);
  return (type2 & kWawaMark) && (type2 & Tbl_GetEquipSlotMask(kind));
}

std::int32_t Tbl_GetWawaKind(std::int32_t code) {
  const ItemRecord* r = Tbl_GetItemRecord(code);
  if (r == nullptr || !(r->type2 & kWawaMark)) return 0;
  return r->useDuedate != 0 ? 3 : 1;
}

std::uint32_t Tbl_TypeBits6400(std::uint32_t word) { return word & kEquipBits2; }

// Rules are tried in order: due-date marks refuse, then equipment is decided on its own, then the
// remaining classes refuse, and whatever is left stacks.
bool Tbl_IsStackable(std::int32_t code) {
  if (code == 0) return false;
  // A non-zero code without a record is judged as an all-zero record, which passes every refusal
  // below and counts as stackable.
  static const ItemRecord kEmpty{};
  const ItemRecord* found = Tbl_GetItemRecord(code);
  const ItemRecord& r = found ? *found : kEmpty;
  if (r.type2 & (0x1000000u | 0x4000000u)) return false;
  std::uint32_t cls = r.type;
  // Brings the moved slot bits back, so wawa equipment is judged like other equipment.
  if (r.type2 & kWawaMark) cls |= r.type2 & kEquipBits;
  // Equipment stacks when it has 0x4000000 or 0x1000. A cls of 0x1000 is thus stackable although
  // that bit is itself an equipment bit, while a cls of 1 is not.
  if ((cls & kEquipBits) || (r.type2 & kEquipBits2)) return (cls & 0x4001000u) != 0;
  // 0x1E2000 already contains the type bits of classes 1 and 2, so the last line has class 4 left
  // to test.
  if ((cls & 0x1E2000u) || (r.type2 & 0x10106400u)) return false;
  return !Tbl_ItemRecordHasClass(&r, 4);
}

// Swaps 0 with 2 and 1 with 3, so applying it twice gives back the input; other values yield -1.
std::int32_t Tbl_MapHandIndex(std::int32_t n) {
  switch (n) {
    case 0: return 2;
    case 1: return 3;
    case 2: return 0;
    case 3: return 1;
    default: return -1;
  }
}

std::uint32_t Tbl_GetItemKindBits(std::uint32_t flags) {
  std::uint32_t bits = 0;
  // The first match in this chain wins: flags 0x2000040 give 0x1000 and the 0x40 is ignored.
  if (flags & 0x2000000u) bits = 0x1000;
  else if (flags & 0x40u) bits = 0xC000000;
  else if (flags & 0x80u) bits = 0xD000000;
  else if (flags & 0x1000u) bits = 0x2000000;
  // These bits are added to the result of the chain above: flags 0x1000040 give 0xC000080.
  // 0x1000000 counts just when 0x4000000 is absent.
  if (flags & 0x8000000u) bits |= 0xC0;
  if (flags & 0x4000000u) bits |= 0xC0;
  else if (flags & 0x1000000u) bits |= 0x80;
  return bits;
}

// A null record answers true, so a caller without an item offers no upgrade.
bool Tbl_ItemTakesNoSoul(const ItemRecord* r) {
  if (r == nullptr) return true;
  std::uint32_t type = r->type;
  if (r->type2 & kWawaMark) type |= r->type2 & kEquipBits;
  // Must precede the equipment test: 0x1000 is part of kEquipBits, and such an item would
  // otherwise pass as ordinary equipment.
  if (type & 0x4001000u) return true;
  return !(type & kEquipBits) && !(r->type2 & kEquipBits2);
}

// Code 0 gives null, so an item whose `engineer_type` is missing has no engineer record.
const EngineerTypeRecord* Tbl_GetEngineerTypeRecord(std::int32_t code) {
  return code < 1 || code > kEngineerMaxCode ? nullptr : It().etypes.Get(code);
}
const EngineerSkillRecord* Tbl_GetEngineerSkillRecord(std::int32_t code) {
  return code < 1 || code > kEngineerMaxCode ? nullptr : It().eskills.Get(code);
}

// Needs both the type and the skill record, whereas Tbl_GetEngineerBonus makes do with the type
// record.
bool Tbl_HasEngineerBonus(std::int32_t code, std::int32_t level) {
  const ItemRecord* r = Tbl_GetItemRecord(code);
  return level >= 80 && r != nullptr && Tbl_GetEngineerTypeRecord(r->engineerType) != nullptr &&
         Tbl_GetEngineerSkillRecord(r->engineerSkill) != nullptr;
}

bool Tbl_HasEngineerSkill(std::int32_t code, std::int32_t level) { return Tbl_HasEngineerBonus(code, level); }

// The output is zeroed before the other checks, so it holds no old values when 0 is returned. The
// table's own record is copied and stays unchanged.
std::int32_t Tbl_GetEngineerBonus(std::int32_t code, std::int32_t level, EngineerTypeRecord* out) {
  if (out == nullptr) return 0;
  *out = EngineerTypeRecord{};
  const ItemRecord* r = Tbl_GetItemRecord(code);
  const EngineerTypeRecord* e = r ? Tbl_GetEngineerTypeRecord(r->engineerType) : nullptr;
  if (level < 80 || e == nullptr) return 0;
  *out = *e;
  // The divisor shrinks as the level band rises, and the division rounds down: level 80 gives 8,
  // 99 gives 9, 100 gives 12, 120 gives 20, 140 gives 35 and 150 gives 50.
  const std::int32_t d = level < 100 ? 10 : level < 120 ? 8 : level < 140 ? 6 : level < 150 ? 4 : 3;
  const auto c = static_cast<std::uint16_t>(level / d);
  // The same bonus goes to two attributes chosen by etype: 1 raises strength and dexterity, 2
  // intelligence and mind, any other value strength and con. Sums are cut back to 16 bits.
  if (e->etype == 1) {
    out->addStr = static_cast<std::uint16_t>(out->addStr + c);
    out->addDex = static_cast<std::uint16_t>(out->addDex + c);
  } else if (e->etype == 2) {
    out->addInt = static_cast<std::uint16_t>(out->addInt + c);
    out->addMind = static_cast<std::uint16_t>(out->addMind + c);
  } else {
    out->addStr = static_cast<std::uint16_t>(out->addStr + c);
    out->addCon = static_cast<std::uint16_t>(out->addCon + c);
  }
  return 1;
}

// Here useMagicId is taken as a character code. The test of c->code keeps a blank character record
// from counting as a match.
std::int32_t Tbl_GetItemLeaderUse(const ItemRecord* record) {
  const CharacterRecord* c = record != nullptr ? Tbl_GetCharacterRecord(record->useMagicId) : nullptr;
  return c != nullptr && c->code != 0 ? c->useLeader : 0;
}
std::int32_t Tbl_GetItemLeaderUse(std::int32_t code) { return Tbl_GetItemLeaderUse(Tbl_GetItemRecord(code)); }

std::string Tbl_DescribeItemRecord(std::int32_t code) {
  const ItemRecord* r = Tbl_GetItemRecord(code);
  if (r == nullptr || r->code == 0) return "";  // dumps show the records blocks filled
  std::string s = Tbl_FormatFields(kItemFields, r, sizeof *r);
  s += " letto=";
  // Stops at the first code of 0, so pairs after a gap are not printed. Codes 5 and 7 with counts
  // 2 and 0 print as 5x2,7x0.
  for (int i = 0; i < 10 && r->lettoItem[i] != 0; ++i)
    s += (i ? "," : "") + std::to_string(r->lettoItem[i]) + "x" + std::to_string(r->lettoCount[i]);
  s += " sp_effect=" + std::to_string(Tbl_GetItemEffectBits(code)) + " stackable=" + (Tbl_IsStackable(code) ? "1" : "0") +
       " wawa=" + std::to_string(Tbl_GetWawaKind(code));
  return s;
}

// A recipe with additionalType 1001 fits without looking at the item, so that test comes before
// the null check. Otherwise both sides must be 1 or both 2; equal values outside those two do not
// fit.
bool Tbl_CompositeFitsHand(const CompositeRecord* recipe, const ItemRecord* item) {
  if (recipe == nullptr || !(recipe->type2 & 0x400u)) return false;
  if (recipe->additionalType == 1001) return true;
  if (item == nullptr) return false;
  return (recipe->additionalType == 1 && item->additionalType == 1) ||
         (recipe->additionalType == 2 && item->additionalType == 2);
}
