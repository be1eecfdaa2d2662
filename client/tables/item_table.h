#pragma once
// The item table: every item kind of the game (name and icon, the three type words that
// classify it, prices, requirements, bonuses, use effects, cooldowns, sprite data and its
// effect block), read at boot from DATA\ITEM.TXT (block `item`, codes 1..65000, rebuilt only
// when the file has an [ini] block) and extended by DATA\ITEM2.TXT; the special-effect side
// table (bits 0x6000000 of `sp_effect` per code); the engineer tables data\Engineer_Type.txt
// (`etype`) and data\Engineer_Skill.txt (`eskill`), codes 1..500; and the item rules that look
// only at item records (classes, equipment masks, stackability, companion (wawa) items).
//
// Every code 1..65000 of a loaded table is a record: one that no block filled reads as all
// zeros (its `code` 0, so Tbl_IsItemKnown says no). Lookups answer null or the stated default
// for codes outside 1..65000 and before a table is loaded. Main thread only.

#include <cstdint>
#include <string>

#include "client/tables/effect_block.h"

inline constexpr std::int32_t kItemMaxCode = 65000;
inline constexpr std::int32_t kEngineerMaxCode = 500;

// The sprite shapes that show an item as equipment, filled by the equipment-shape resolver
// (client/shell/history.h) from `wid` and the type words.
struct ItemEquipShapes {
  std::uint32_t numberedShape = 0;  // shape id found by number (0x800 items)
  std::uint32_t group1[4] = {};     // male body, male second, female body, female second
  std::uint32_t group2[4] = {};
  std::uint8_t result[2] = {};
};

struct ItemRecord {
  std::uint16_t code = 0;
  std::int32_t cost = 0;
  std::int32_t sell = 0;
  std::int32_t name = 0;  // text id
  std::int32_t icon = 0;
  std::int32_t helpString = 0;
  std::uint32_t type = 0;
  std::uint32_t type2 = 0;
  std::uint32_t type3 = 0;
  std::int32_t additionalType = 0;  // 1, 2: hand or side
  std::uint8_t waitType = 0;
  std::uint16_t light = 0;
  std::uint8_t kill = 0;
  std::uint8_t attackSpeed = 0;
  std::uint16_t weight = 0;
  std::uint8_t costLevel = 0;
  std::uint16_t wid = 0;  // sprite set number
  ItemEquipShapes equip;
  std::int32_t horseHeight = 0;
  std::int32_t sfxHit = 0, sfxAttack = 0, sfxRun = 0, sfxWalk = 0;
  std::uint16_t limitLevel = 0;
  std::uint8_t limitJob = 0;  // job bits; 63 when the key is missing
  std::uint8_t limitSex = 0;
  std::uint8_t limitRebirth = 0;
  std::uint16_t limitStr = 0, limitInt = 0, limitMind = 0, limitCon = 0, limitDex = 0, limitLeader = 0;
  std::uint8_t attackRange = 0;
  std::uint8_t effectRange = 0;
  std::int32_t addMp = 0;
  std::int32_t addSt = 0;
  std::uint16_t addHp = 0;
  std::int32_t addAttackPower = 0;  // range
  std::uint16_t addMagicPower = 0;
  std::uint16_t move = 0;
  std::uint16_t addDefense = 0;
  std::uint16_t addAttackx2Ratio = 0;
  std::uint16_t addWeaponHit = 0;
  std::uint16_t addWeaponMisshit = 0;
  std::uint16_t addAttrStr = 0, addAttrInt = 0, addAttrMind = 0, addAttrCon = 0, addAttrDex = 0, addAttrLeader = 0;
  std::uint16_t addWeight = 0;
  std::uint8_t eqMagicResist[9] = {};
  std::uint8_t eqMagicAttackType[9] = {};
  std::uint8_t eqSkillAttackType[8] = {};
  std::uint16_t randEffect = 0;
  std::uint32_t reduceSuperDmg = 0;
  std::uint32_t reduceGenMagicDmg = 0;
  std::uint8_t antiStatusRatio[6] = {};  // status bits 2, 16, 32, 4, 1, 8
  std::uint8_t compTimes = 0;
  std::uint8_t soulTimes = 0;  // 5 when the key is missing
  std::uint8_t addLoyalty = 0;
  std::uint8_t resurrect = 0;
  std::uint8_t resurrectSoldier = 0;
  std::uint8_t recommandSoldier = 0;
  std::int32_t dropNum = 0;  // range
  std::uint16_t useMagicId = 0;  // magic cast on use; for soldier cards the soldier's character
  std::uint16_t useMagicLevel = 0;
  std::int32_t lettoGold = 0;  // range
  std::int32_t useMagicTime = 0;
  std::uint16_t useSkillExp = 0;
  std::int32_t useDuedate = 0;
  std::uint16_t itemUseParam1 = 0;
  std::uint16_t itemUseParam2 = 0;
  std::uint16_t tpMapCode = 0;
  std::int32_t tpPos[2] = {};
  EffectBlock effect;
  std::uint16_t setCode = 0;  // written by the set-item loader
  std::uint8_t noAttack = 0;
  std::uint8_t leechHp[2] = {};
  std::uint8_t leechMp[2] = {};
  std::uint8_t leechSt[2] = {};
  std::uint16_t otherWid = 0;
  std::uint8_t cdGroup = 0;
  std::uint8_t cdGroupWar = 0;
  std::int32_t cdTick = 0;
  std::int32_t cdTickWar = 0;
  std::uint8_t useConfirm = 0;
  std::uint16_t lettoItem[10] = {};
  std::uint16_t lettoCount[10] = {};
  std::uint16_t engineerType = 0;
  std::uint16_t engineerSkill = 0;
  std::uint8_t gemNumber = 0;
  std::uint8_t newExp = 0;
  std::uint8_t newExplevel = 0;
  std::uint16_t addExtra = 0;
  std::uint16_t itemx[20] = {};
  std::uint16_t itemxx[20] = {};
  std::uint16_t plrGeneral[100] = {};
};

struct EngineerTypeRecord {
  std::uint16_t code = 0;
  std::uint16_t etype = 0;  // 1, 2 or other
  std::uint16_t addStr = 0, addInt = 0, addDex = 0, addMind = 0, addCon = 0;
  std::int32_t hp = 0;
  std::int32_t mp = 0;
  std::uint16_t st = 0;
  std::uint16_t defense = 0, damagex2 = 0, move = 0;
  std::uint8_t antiStatusRatio[6] = {};
};

struct EngineerSkillRecord {
  std::uint16_t code = 0;
  std::uint16_t count = 0;  // pairs
  std::uint16_t pairs[20][2] = {};
};

// ---- loading ----
// Reads DATA\ITEM.TXT: only a file with an [ini] block rebuilds the table and the side table.
void Tbl_LoadItemTable(const char* path);
// Applies DATA\ITEM2.TXT to the existing table (nothing without one).
void Tbl_AddItemTable(const char* path);
// The same two loads from a text already open (tools, fuzzing).
void Tbl_ApplyItemText(const DefTextScope& text, bool extension);
void Tbl_ClearItemTable();
// Puts a record under its code (loaders that write item records, tests); starts an empty table
// when none is loaded. False for a code outside 1..65000.
bool Tbl_PutItemRecord(const ItemRecord& record);
bool Tbl_IsItemTableLoaded();
std::int32_t Tbl_GetItemCount();
void Tbl_LoadEngineerTypeTable(const char* path);
void Tbl_LoadEngineerSkillTable(const char* path);

// ---- lookups ----
const ItemRecord* Tbl_GetItemRecord(std::int32_t code);
ItemRecord* Tbl_GetMutableItemRecord(std::int32_t code);
bool Tbl_IsItemKnown(std::int32_t code);
std::int32_t Tbl_GetItemNameId(std::int32_t code);
std::uint32_t Tbl_GetItemType(std::int32_t code);
std::uint32_t Tbl_GetItemType2(std::int32_t code);
std::uint32_t Tbl_GetItemType3(std::int32_t code);
std::uint32_t Tbl_GetItemEffectKinds(std::int32_t code);
std::int32_t Tbl_GetItemAttackRange(std::int32_t code);
std::int32_t Tbl_GetItemEffectRange(std::int32_t code);
// The low half of `add_attack_power`.
std::int32_t Tbl_GetItemAttackPower(std::int32_t code);
std::int32_t Tbl_GetItemOtherWid(std::int32_t code);
// 1 for an unknown code or a price of 0.
std::int32_t Tbl_GetItemSell(std::int32_t code);
std::int32_t Tbl_GetItemCost(std::int32_t code);
// The side table's bits 0x6000000 of a code's `sp_effect` (0 outside 1..65000 or unloaded).
std::int32_t Tbl_GetItemEffectBits(std::int32_t code);

// ---- rules on item records ----
// Mask bit 1: `type` 0x80000; 2: `type` 0x2000; 4: `type2` 0x400000.
bool Tbl_ItemRecordHasClass(const ItemRecord* record, std::int32_t mask);
bool Tbl_ItemHasClass(std::int32_t code, std::int32_t mask);
std::uint32_t Tbl_GetEquipSlotMask(std::int32_t kind);
std::uint32_t Tbl_GetEquipType2Mask(std::int32_t kind);
std::int32_t Tbl_GetHandOfKind(std::int32_t kind, std::int32_t code);
bool Tbl_ItemTypeHas100000(std::int32_t code);
bool Tbl_WawaFitsSlot(std::int32_t code, std::int32_t kind);
// 0 not a companion item, 1 a companion item, 3 one with `use_duedate`.
std::int32_t Tbl_GetWawaKind(std::int32_t code);
std::uint32_t Tbl_TypeBits6400(std::uint32_t word);
bool Tbl_IsStackable(std::int32_t code);
std::int32_t Tbl_MapHandIndex(std::int32_t n);
std::uint32_t Tbl_GetItemKindBits(std::uint32_t flags);
// Items whose type words carry no equipment bit (or carry 0x4001000) take no soul upgrades.
bool Tbl_ItemTakesNoSoul(const ItemRecord* record);

const EngineerTypeRecord* Tbl_GetEngineerTypeRecord(std::int32_t code);
const EngineerSkillRecord* Tbl_GetEngineerSkillRecord(std::int32_t code);
bool Tbl_HasEngineerBonus(std::int32_t code, std::int32_t level);
// The same, by the name the soldier card uses: level 80 or more and both engineer records exist.
bool Tbl_HasEngineerSkill(std::int32_t code, std::int32_t level);
// 1 and the etype record with the level bonus for level 80 and up; else 0 and a zero record.
std::int32_t Tbl_GetEngineerBonus(std::int32_t code, std::int32_t level, EngineerTypeRecord* out);

// The `use_leader` of the character a soldier card names through `use_magic_id`; 0 when none.
std::int32_t Tbl_GetItemLeaderUse(const ItemRecord* record);
std::int32_t Tbl_GetItemLeaderUse(std::int32_t code);

// One line of a record's keys, for dumps and tests; "" without record.
std::string Tbl_DescribeItemRecord(std::int32_t code);
