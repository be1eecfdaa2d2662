// The declared tables by name (see table_catalogue.h).

#include "client/tables/table_catalogue.h"

#include <algorithm>
#include <cstring>

#include <strings.h>

#include <map>

#include "client/tables/army_tables.h"
#include "client/tables/battle_skill_table.h"
#include "client/tables/card_table.h"
#include "client/tables/character_records.h"
#include "client/tables/composite_table.h"
#include "client/tables/dismantle_tables.h"
#include "client/tables/effect_block.h"
#include "client/tables/equip_book_tables.h"
#include "client/tables/gate_tables.h"
#include "client/tables/item_table.h"
#include "client/tables/level_tables.h"
#include "client/tables/magic_table.h"
#include "client/tables/npc_talk_tables.h"
#include "client/tables/set_tables.h"
#include "client/tables/shop_tables.h"
#include "client/tables/soldier_tables.h"
#include "client/tables/stage_table.h"
#include "client/tables/table_read.h"

namespace {

// Reads the first file and ignores the rest. Clearing beforehand makes the loaded test speak for
// this file and not for an earlier load.
std::int32_t LoadStage(std::span<const std::string> files) {
  if (files.empty()) return -1;
  Tbl_ClearStageTable();
  Tbl_LoadStageTable(files[0].c_str());
  return Tbl_IsStageTableLoaded() ? Tbl_GetStageCount() : -1;
}
// Capacities are exclusive bounds: a walk over code < capacity must still reach the highest code,
// hence the + 1 wherever the constant names a last code.
std::int32_t StageCapacity() { return kStageMaxCode + 1; }

// Items: the first file rebuilds the table (it needs its [ini] block), the later ones extend it.
std::int32_t LoadItems(std::span<const std::string> files) {
  if (files.empty()) return -1;
  Tbl_ClearItemTable();
  Tbl_LoadItemTable(files[0].c_str());
  // The later files extend a table that the first has set up, so without it none of them is tried.
  if (!Tbl_IsItemTableLoaded()) return -1;
  for (std::size_t i = 1; i < files.size(); ++i) Tbl_AddItemTable(files[i].c_str());
  return Tbl_GetItemCount();
}
std::int32_t ItemCapacity() { return kItemMaxCode + 1; }

// The same sequence as for items: clear, build from the first file, give up with -1 if that fails,
// then add the other files and count the result.
std::int32_t LoadMagic(std::span<const std::string> files) {
  if (files.empty()) return -1;
  Tbl_ClearMagicTable();
  Tbl_LoadMagicTable(files[0].c_str());
  if (!Tbl_IsMagicTableLoaded()) return -1;
  for (std::size_t i = 1; i < files.size(); ++i) Tbl_AddMagicTable(files[i].c_str());
  return Tbl_GetMagicCount();
}
std::int32_t MagicCapacity() { return kMagicMaxCode + 1; }

// The character table of the first file (PLAYERS.TXT, or its classic copy by name).
std::int32_t LoadCharacters(std::span<const std::string> files) {
  if (files.empty()) return -1;
  Tbl_ClearCharacterTable();
  {
    // Opened just to tell an unreadable file (-1) from a readable one with no records (0). The
    // braces end the probe before the loader opens the same path. The table is already cleared, so
    // a failure leaves it empty.
    DefTextScope probe(files[0].c_str());
    if (!probe.ok()) return -1;
  }
  Tbl_LoadCharacterTable(files[0].c_str());
  return Tbl_GetCharacterCount();
}
std::int32_t CharacterCapacity() { return kCharacterMaxCode + 1; }

// Effect blocks by code of the blocks of any file: `effect` blocks, else `item`, `magic` or
// `character` blocks, whichever the first file holds first.
std::map<std::int32_t, EffectBlock>& Effects() {
  // Built on first use and kept between calls, so the describe function can read what the last
  // load stored.
  static std::map<std::int32_t, EffectBlock> effects;
  return effects;
}
std::int32_t LoadEffects(std::span<const std::string> files) {
  if (files.empty()) return -1;
  Effects().clear();
  for (std::size_t f = 0; f < files.size(); ++f) {
    DefTextScope text(files[f].c_str());
    // An unreadable first file fails the load; an unreadable later one is passed over and the
    // others still count.
    if (!text.ok()) {
      if (f == 0) return -1;
      continue;
    }
    // The kind is chosen anew for each file, in this order, and the break below stops at the first
    // kind present: a file with both item and magic blocks gives its item blocks only.
    for (const char* name : {"effect", "item", "magic", "character"}) {
      if (!text.First(name)) continue;
      for (BlockRef block : text.Blocks(name)) {
        const std::int32_t code = block.Int("code", 0);
        // A missing code reads as 0 and is dropped. The upper bound is the one EffectCapacity is
        // made from, so each stored code lies below the capacity.
        if (code <= 0 || code > kItemMaxCode) continue;
        // Creates the entry or returns the existing one: a code met twice, in one file or in two,
        // is parsed into the same record and counted once.
        EffectBlock& e = Effects()[code];
        Tbl_ParseEffectBlock(&e, block);
        Tbl_ParseEffectBlock2(&e, block);
      }
      break;
    }
  }
  return static_cast<std::int32_t>(Effects().size());
}
std::int32_t EffectCapacity() { return kItemMaxCode + 1; }
std::string DescribeEffect(std::int32_t code) {
  // Looks up with find because operator[] would add an empty record for each code asked about and
  // so change the count.
  const auto it = Effects().find(code);
  return it == Effects().end() ? std::string() : Tbl_DescribeEffectBlock(it->second);
}

// ---- tables of one file read from an open text -----------------------------------------

// Loads the first file through `apply` (with its path, which names a classic copy) and counts
// the codes below `capacity` that `describe` shows; -1 when the file cannot be read.
std::int32_t LoadOne(std::span<const std::string> files, void (*apply)(const DefTextScope&, const char*),
                     std::int32_t (*capacity)(), std::string (*describe)(std::int32_t)) {
  if (files.empty()) return -1;
  {
    DefTextScope text(files[0].c_str());
    if (!text.ok()) return -1;
    // Runs inside the braces because `apply` reads from the open text, which ends with them.
    apply(text, files[0].c_str());
  }
  std::int32_t n = 0;
  // The capacity is asked for after `apply`, since several capacities come from counts that the
  // load itself sets. An empty description means "no record", so a describe function must return
  // text for each record it wants counted.
  for (std::int32_t code = 0, cap = capacity(); code < cap; ++code) n += describe(code).empty() ? 0 : 1;
  return n;
}

// Defines one loader. `apply` is pasted into a lambda and can use its parameters `t` and `name`;
// the lambda captures nothing, which lets it pass as a plain function pointer. Arguments that
// don't need the path start with (void)name to keep the compiler quiet about it. The clear runs
// before the file list is looked at, so even an empty list empties the tables.
#define TBL_ONE_FILE(fn, clear, apply, capacity, describe)                                           \
  std::int32_t fn(std::span<const std::string> files) {                                           \
    clear();                                                                                       \
    return LoadOne(files, [](const DefTextScope& t, const char* name) { apply; }, capacity, describe); \
  }

std::int32_t BattleSkillCapacity() { return kBattleSkillMaxCode + 1; }
std::int32_t BookCapacity() { return kBattleSkillBookMaxCode + 1; }
// A count, not a last code, so it is already the exclusive bound and takes no + 1.
std::int32_t DismantleCapacity() { return kBattleSkillDismantleCount; }
std::int32_t BattleSkillLevelCapacity() {
  // One row describes three lists of different lengths, so the longest decides: with counts of 10,
  // 60 and 30 the capacity is 61, and codes 0..60 are visited.
  return std::max({Tbl_GetBattleSkillRankCount(), Tbl_GetBattleSkillLevelCount(), Tbl_GetBattleSkillBookLevelCount()}) + 1;
}
// Two lists share these rows as well; taking the larger count keeps the tail of the longer one
// from being cut off.
std::int32_t LevelUpCapacity() { return std::max(Tbl_GetLevelUpCount(), Tbl_GetSoldierLevelCount()) + 1; }
// Read from the loaded table, so the value changes with each load and must not be kept across one.
// The + 1 brings the code equal to the count into the walk.
std::int32_t CompositeCapacity() { return Tbl_GetCompositeCount() + 1; }
std::int32_t DropCapacity() { return Tbl_GetDropCount() + 1; }
std::int32_t MatrixCapacity() { return Tbl_GetMatrixCount() + 1; }
std::int32_t MissionCapacity() { return kMissionMaxCode + 1; }
// The slot constants from here to the history table are used as exclusive bounds directly: the
// last code visited is one below the constant.
std::int32_t OfficerCapacity() { return kOfficerSlots; }
std::int32_t JobUpCapacity() { return kJobUpSlots; }
std::int32_t ChangeItemCapacity() { return kChangeItemSlots; }
std::int32_t SoulSetCapacity() { return kSoulSetSlots; }
std::int32_t CityGuardCapacity() { return kCityGuardSlots; }
std::int32_t HistoryCapacity() { return kHistorySlots; }

// Loaders of one table family name the same clear function, so loading one of them runs the clear
// for the whole family. The path goes on only to those apply functions that take it.
TBL_ONE_FILE(LoadBattleSkills, Tbl_ClearBattleSkillTables, (void)name; Tbl_ApplyBattleSkillText(t), BattleSkillCapacity,
             Tbl_DescribeBattleSkillRecord)
TBL_ONE_FILE(LoadBooks, Tbl_ClearBattleSkillTables, (void)name; Tbl_ApplyBattleSkillBookText(t), BookCapacity,
             Tbl_DescribeBattleSkillBookRecord)
TBL_ONE_FILE(LoadDismantle, Tbl_ClearBattleSkillTables, (void)name; Tbl_ApplyBattleSkillDismantleText(t),
             DismantleCapacity, Tbl_DescribeBattleSkillDismantle)
TBL_ONE_FILE(LoadBattleSkillLevels, Tbl_ClearBattleSkillTables, (void)name; Tbl_ApplyBattleSkillLevelText(t),
             BattleSkillLevelCapacity, Tbl_DescribeBattleSkillLevels)
TBL_ONE_FILE(LoadLevelUp, Tbl_ClearLevelTables, (void)name; Tbl_ApplyLevelUpText(t), LevelUpCapacity,
             Tbl_DescribeLevelUp)
TBL_ONE_FILE(LoadAttrLevels, Tbl_ClearLevelTables, (void)name; Tbl_ApplyAttrLevelText(t), Tbl_GetAttrLevelRowCount,
             Tbl_DescribeAttrLevelRow)
TBL_ONE_FILE(LoadAi, Tbl_ClearLevelTables, (void)name; Tbl_ApplyAiText(t), Tbl_GetAiRecordCount, Tbl_DescribeAiRecord)
TBL_ONE_FILE(LoadComposite, Tbl_ClearCompositeTables, Tbl_ApplyCompositeText(t, name), CompositeCapacity,
             Tbl_DescribeCompositeRecord)
TBL_ONE_FILE(LoadDrop, Tbl_ClearCompositeTables, Tbl_ApplyDropText(t, name), DropCapacity, Tbl_DescribeDropRecord)
TBL_ONE_FILE(LoadMatrix, Tbl_ClearArmyTables, (void)name; Tbl_ApplyMatrixText(t), MatrixCapacity,
             Tbl_DescribeMatrixRecord)
TBL_ONE_FILE(LoadMission, Tbl_ClearArmyTables, (void)name; Tbl_ApplyMissionText(t), MissionCapacity,
             Tbl_DescribeMissionRecord)
TBL_ONE_FILE(LoadOfficer, Tbl_ClearArmyTables, (void)name; Tbl_ApplyOfficerText(t), OfficerCapacity,
             Tbl_DescribeOfficerRecord)
TBL_ONE_FILE(LoadJobUp, Tbl_ClearSoldierTables, Tbl_ApplyJobUpText(t, name), JobUpCapacity, Tbl_DescribeJobUpRecord)
TBL_ONE_FILE(LoadChangeItem, Tbl_ClearSoldierTables, Tbl_ApplyChangeItemText(t, name), ChangeItemCapacity,
             Tbl_DescribeChangeItemRecord)
TBL_ONE_FILE(LoadSoulSet, Tbl_ClearSoldierTables, (void)name; Tbl_ApplySoulSetText(t), SoulSetCapacity,
             Tbl_DescribeSoulSetRecord)
TBL_ONE_FILE(LoadCityGuard, Tbl_ClearSoldierTables, (void)name; Tbl_ApplyCityGuardText(t), CityGuardCapacity,
             Tbl_DescribeCityGuardRecord)
TBL_ONE_FILE(LoadHistory, Tbl_ClearSoldierTables, (void)name; Tbl_ApplyHistoryText(t), HistoryCapacity,
             Tbl_DescribeHistoryRecord)
// The NPC talk table: with two files or more the first is the script-function table the script
// calls are checked against, the next the talk table and the later ones its extension files.
std::int32_t LoadNpcTalk(std::span<const std::string> files) {
  if (files.empty()) return -1;
  Tbl_ClearNpcTalkTables();
  std::size_t first = 0;
  // Moves `first` on to the talk table. With three files, file 0 is the function table, file 1 the
  // talk table and file 2 an extension; with one file `first` stays 0 and that file is the talk
  // table. The functions have to be loaded first because the script calls are checked against
  // them.
  if (files.size() >= 2) Tbl_LoadScriptFuncTable(files[first++].c_str());
  {
    DefTextScope probe(files[first].c_str());
    // Ends the load before the extension files, which need the talk table to add to. A function
    // table read above stays loaded.
    if (!probe.ok()) return -1;
  }
  Tbl_LoadNpcTalkTable(files[first].c_str());
  for (std::size_t i = first + 1; i < files.size(); ++i) Tbl_AddNpcTalkTable(files[i].c_str());
  std::int32_t n = 0;
  // Codes start at 1 and include the count itself, unlike the exclusive capacities;
  // NpcTalkCapacity adds 1 to cover the same range.
  for (std::int32_t code = 1; code <= Tbl_GetNpcTalkCount(); ++code) n += Tbl_GetNpcTalkRecord(code) ? 1 : 0;
  return n;
}
std::int32_t NpcTalkCapacity() { return Tbl_GetNpcTalkCount() + 1; }

// ---- tables loaded from their paths -----------------------------------------------------

// Clears the table, loads the first file with `first` and the later ones with `more` (or
// `first` again), and counts the codes below the capacity that have a record.
std::int32_t LoadByPath(std::span<const std::string> files, void (*clear)(), void (*first)(const char*),
                        void (*more)(const char*), std::int32_t (*capacity)(), std::string (*describe)(std::int32_t)) {
  // Tested before the clear, so an empty list leaves the loaded tables as they are, where the
  // TBL_ONE_FILE loaders clear them first.
  if (files.empty()) return -1;
  clear();
  {
    // The loaders return nothing, so readability is probed here, after the clear: a failed load
    // leaves the table empty and not with its old records.
    DefTextScope probe(files[0].c_str());
    if (!probe.ok()) return -1;
  }
  first(files[0].c_str());
  // Without a `more`, each later file goes through `first` again, and what it does to the earlier
  // records is up to that loader. The eight_gates row is the one that passes a separate `more`.
  for (std::size_t i = 1; i < files.size(); ++i) (more != nullptr ? more : first)(files[i].c_str());
  std::int32_t n = 0;
  // Asked for once, and after all files are in, because some capacities, such as those of the set
  // names and stage effects, come from the loaded table.
  for (std::int32_t code = 0, cap = capacity(); code < cap; ++code) n += describe(code).empty() ? 0 : 1;
  return n;
}

// Takes function names only, not a statement as TBL_ONE_FILE does, because these loaders open
// their path themselves. The clear is passed on and runs inside LoadByPath.
#define TBL_BY_PATH(fn, clear, first, more, capacity, describe) \
  std::int32_t fn(std::span<const std::string> files) { return LoadByPath(files, clear, first, more, capacity, describe); }

std::int32_t ModeShopCapacity() { return kModeShopSlots; }
std::int32_t SetItemCapacity() { return kSetItemSlots; }
std::int32_t SetEffectCapacity() { return kSetEffectSlots; }
std::int32_t SetNameCapacity() { return Tbl_GetSetNameRoom() + 1; }
// `n` is a position in the name table, not the id. A position with id 0 is empty and gives no
// text, so the loader doesn't count it.
std::string DescribeSetName(std::int32_t n) {
  const std::int32_t id = Tbl_GetSetNameId(n);
  return id == 0 ? std::string() : "set_name=" + std::to_string(id);
}
// Shared by the general and the general_set rows, so both tables are walked over the same codes.
std::int32_t GeneralCapacity() { return kGeneralSlots; }
// The empty string for a missing record is what LoadByPath counts by; the other describe functions
// here keep to the same rule.
std::string DescribeGeneral(std::int32_t code) {
  const GeneralRecord* r = Tbl_GetSetGeneralRecord(code);
  return r == nullptr ? std::string()
                      : "code=" + std::to_string(r->code) + " rarity=" + std::to_string(r->rarity) +
                            " icon=" + std::to_string(r->icon);
}
std::int32_t ConvertCapacity() { return kConvertItemSlots; }
std::string DescribeConvert(std::int32_t code) {
  const ConvertItemRecord* r = Tbl_GetConvertItemRecord(code);
  return r == nullptr ? std::string()
                      : "code=" + std::to_string(r->code) + " dov_code=" + std::to_string(r->dovCode) +
                            " drop_id=" + std::to_string(r->dropId);
}
std::int32_t ExtraCapacity() { return kExtraCap; }
// Here the code equal to the slot constant is a valid one to ask for, so the bound goes one past
// it; the same holds for the other slot constants with + 1 below.
std::int32_t GatesCapacity() { return kEightGatesSlots + 1; }
std::int32_t GatesNeedCapacity() { return kEightGatesNeedSlots + 1; }
std::string DescribeGatesNeed(std::int32_t n) {
  const EightGatesNeedRecord* r = Tbl_GetEightGatesNeedRecord(n);
  return r == nullptr ? std::string()
                      : "number=" + std::to_string(r->number) + " money=" + std::to_string(r->money) +
                            " exp=" + std::to_string(r->exp) + " success=" +
                            std::to_string(Tbl_GetEightGatesSettings()->success);
}
std::int32_t GateSetCapacity() { return kEightGatesSetSlots + 1; }
std::string DescribeGateSet(std::int32_t code) {
  const EightGatesSetRecord* r = Tbl_GetEightGatesSetRecord(code);
  return r == nullptr ? std::string()
                      : "code=" + std::to_string(r->code) + " level=" + std::to_string(r->level) + " " +
                            Tbl_DescribePairs16(r->pairs, 15);
}
std::int32_t DismantlingCapacity() { return kDismantleSlots + 1; }
// Comes from the loaded table and not from a constant, so it is meaningful after the load and not
// before.
std::int32_t StageEffectCapacity() { return Tbl_GetStageEffectCapacity() + 1; }
std::int32_t CardCapacity() { return kCardSlots + 1; }
std::int32_t CardGroupCapacity() { return kCardGroupSlots + 1; }
std::int32_t DrawCardCapacity() { return kDrawCardSlots + 1; }
// Shows the first element of dropId alone, under the label drop_id_2; a difference in the other
// elements doesn't appear in the text.
std::string DescribeDrawCard(std::int32_t n) {
  const DrawCardRecord* r = Tbl_GetDrawCardRecord(n);
  return r == nullptr ? std::string()
                      : "seq=" + std::to_string(r->sequence) + " id=" + std::to_string(r->id) +
                            " water_group=" + std::to_string(r->waterGroup) + " drop_id_2=" + std::to_string(r->dropId[0]);
}
std::int32_t BlessCapacity() { return kBlessSlots; }
std::int32_t BlessProbCapacity() { return kBlessProbSlots; }
std::string DescribeBlessProb(std::int32_t code) {
  const BlessProbRecord* r = Tbl_GetBlessProbRecord(code);
  if (r == nullptr) return {};
  std::string out = "code=" + std::to_string(r->code);
  // Writes ten pairs with labels that count from 1: a row 0 of 5 and 100 gives " prob1=5,100". The
  // bound must match the rows of `prob`.
  for (int i = 0; i < 10; ++i)
    out += " prob" + std::to_string(i + 1) + "=" + std::to_string(r->prob[i][0]) + "," + std::to_string(r->prob[i][1]);
  return out;
}
// Serves both the equip_book and the equip_book_active rows; BookCapacity above belongs to the
// battle skill books.
std::int32_t BookCapacity4001() { return kEquipBookSlots; }
std::int32_t AchieveCapacity() { return kEquipBookAchieveSlots; }
std::string DescribeAchieve(std::int32_t code) {
  const EquipBookAchieveRecord* r = Tbl_GetEquipBookAchieveRecord(code);
  return r == nullptr ? std::string()
                      : "id=" + std::to_string(r->id) + " count=" + std::to_string(r->count) + " type=" +
                            std::to_string(r->type) + " " + Tbl_DescribePairs16(r->pairs, 15);
}
// Walked with the book's capacity, so a record is looked up for each book code and most of the
// work for absent ones ends at the null test.
std::string DescribeActive(std::int32_t code) {
  const EquipBookActiveRecord* r = Tbl_GetEquipBookActiveRecord(code);
  return r == nullptr ? std::string()
                      : "id=" + std::to_string(r->id) + " name=" + std::to_string(r->name) + " " +
                            Tbl_DescribePairs16(r->pairs, 15);
}

// As with the one-file loaders, rows of one family share their clear function: loading set_item
// after item_shop runs Tbl_ClearSetTables again.
TBL_BY_PATH(LoadItemShop, Tbl_ClearSetTables, Tbl_LoadItemShopTable, nullptr, ModeShopCapacity, Tbl_DescribeItemShopRecord)
TBL_BY_PATH(LoadSetItems, Tbl_ClearSetTables, Tbl_LoadSetItemTable, nullptr, SetItemCapacity, Tbl_DescribeSetItemRecord)
TBL_BY_PATH(LoadSetEffects, Tbl_ClearSetTables, Tbl_LoadSetEffectTable, nullptr, SetEffectCapacity,
            Tbl_DescribeSetEffectRecord)
TBL_BY_PATH(LoadSetNames, Tbl_ClearSetTables, Tbl_LoadSetNameTable, nullptr, SetNameCapacity, DescribeSetName)
TBL_BY_PATH(LoadGenerals, Tbl_ClearGateTables, Tbl_LoadGeneralTable, nullptr, GeneralCapacity, DescribeGeneral)
TBL_BY_PATH(LoadGeneralSets, Tbl_ClearGateTables, Tbl_LoadGeneralSetTable, nullptr, GeneralCapacity,
            Tbl_DescribeGeneralSetRecord)
TBL_BY_PATH(LoadConvert, Tbl_ClearGateTables, Tbl_LoadConvertItemTable, nullptr, ConvertCapacity, DescribeConvert)
TBL_BY_PATH(LoadExtra, Tbl_ClearGateTables, Tbl_LoadExtraTable, nullptr, ExtraCapacity, Tbl_DescribeExtraRecord)
TBL_BY_PATH(LoadGates, Tbl_ClearGateTables, Tbl_LoadEightGatesFirst, Tbl_AddEightGatesFile, GatesCapacity,
            Tbl_DescribeEightGatesRecord)
TBL_BY_PATH(LoadGatesNeed, Tbl_ClearGateTables, Tbl_LoadEightGatesNeedTable, nullptr, GatesNeedCapacity,
            DescribeGatesNeed)
TBL_BY_PATH(LoadGateSets, Tbl_ClearGateTables, Tbl_LoadEightGatesSetTable, nullptr, GateSetCapacity, DescribeGateSet)
TBL_BY_PATH(LoadDismantling, Tbl_ClearDismantleTables, Tbl_LoadDismantlingTable, nullptr, DismantlingCapacity,
            Tbl_DescribeDismantleRecord)
TBL_BY_PATH(LoadStageEffects, Tbl_ClearDismantleTables, Tbl_LoadStageEffectTable, nullptr, StageEffectCapacity,
            Tbl_DescribeStageEffectRecord)
TBL_BY_PATH(LoadCards, Tbl_ClearCardTables, Tbl_LoadCardCollectionTable, nullptr, CardCapacity, Tbl_DescribeCardRecord)
TBL_BY_PATH(LoadCardGroups, Tbl_ClearCardTables, Tbl_LoadCardGroupTable, nullptr, CardGroupCapacity,
            Tbl_DescribeCardGroupRecord)
TBL_BY_PATH(LoadDrawCards, Tbl_ClearCardTables, Tbl_LoadDrawCardTable, nullptr, DrawCardCapacity, DescribeDrawCard)
TBL_BY_PATH(LoadBless, Tbl_ClearEquipBookTables, Tbl_LoadBlessTable, nullptr, BlessCapacity, Tbl_DescribeBlessRecord)
TBL_BY_PATH(LoadBlessProb, Tbl_ClearEquipBookTables, Tbl_LoadBlessProbTable, nullptr, BlessProbCapacity,
            DescribeBlessProb)
TBL_BY_PATH(LoadEquipBook, Tbl_ClearEquipBookTables, Tbl_LoadEquipBookTable, nullptr, BookCapacity4001,
            Tbl_DescribeEquipBookRecord)
TBL_BY_PATH(LoadAchieve, Tbl_ClearEquipBookTables, Tbl_LoadEquipBookAchieveTable, nullptr, AchieveCapacity,
            DescribeAchieve)
TBL_BY_PATH(LoadActive, Tbl_ClearEquipBookTables, Tbl_LoadEquipBookActiveTable, nullptr, BookCapacity4001,
            DescribeActive)

// The shop table: the first file with its [ini] block, the later ones as its extension files.
std::int32_t LoadShops(std::span<const std::string> files) {
  if (files.empty()) return -1;
  Tbl_ClearShopTables();
  {
    DefTextScope probe(files[0].c_str());
    if (!probe.ok()) return -1;
  }
  Tbl_LoadShopTable(files[0].c_str());
  // Kept apart from the -1 of an unreadable file, so a caller can tell the two failures apart.
  // Returning here also keeps the extension files from being added to a refused table.
  if (Tbl_GetShopCount() == 0) return -2;  // no [ini] shop_max: the table is refused
  for (std::size_t i = 1; i < files.size(); ++i) Tbl_AddShopTable(files[i].c_str());
  std::int32_t n = 0;
  // Starts at 1, so a record at code 0 would not be counted. The count is an exclusive bound and
  // is read after the extension files are in.
  for (std::int32_t code = 1; code < Tbl_GetShopCount(); ++code) n += Tbl_DescribeShopRecord(code).empty() ? 0 : 1;
  return n;
}
// One file read by `load`; the records `describe` shows below `capacity`.
std::int32_t LoadShopFamily(std::span<const std::string> files, void (*load)(const char*), std::int32_t (*capacity)(),
                            std::string (*describe)(std::int32_t)) {
  if (files.empty()) return -1;
  // Clears through the same function as LoadShops, so the shop, teleport, exchange_item and
  // exchange loaders each clear before they read.
  Tbl_ClearShopTables();
  {
    DefTextScope probe(files[0].c_str());
    if (!probe.ok()) return -1;
  }
  load(files[0].c_str());
  std::int32_t n = 0;
  // The capacity functions passed in are the tables' own counts, which are set by the load above;
  // they serve as exclusive bounds, and code 0 is left out as in LoadShops.
  for (std::int32_t code = 1; code < capacity(); ++code) n += describe(code).empty() ? 0 : 1;
  return n;
}
// Passes the same count and describe functions that the catalogue row holds, so the number
// returned agrees with a walk over that row from code 1.
std::int32_t LoadTeleports(std::span<const std::string> f) {
  return LoadShopFamily(f, Tbl_LoadTeleportTable, Tbl_GetTeleportCount, Tbl_DescribeTeleportRecord);
}
std::int32_t LoadExchangeItems(std::span<const std::string> f) {
  return LoadShopFamily(f, Tbl_LoadExchangeItemTable, Tbl_GetExchangeItemCount, Tbl_DescribeExchangeItemRecord);
}
std::int32_t LoadExchanges(std::span<const std::string> f) {
  return LoadShopFamily(f, Tbl_LoadExchangeTable, Tbl_GetExchangeCount, Tbl_DescribeExchangeRecord);
}

// Rows are added as the tables land.
const TableCatalogueEntry kTables[] = {
    {"stage", LoadStage, StageCapacity, Tbl_DescribeStageRecord},
    {"item", LoadItems, ItemCapacity, Tbl_DescribeItemRecord},
    {"magic", LoadMagic, MagicCapacity, Tbl_DescribeMagicRecord},
    {"character", LoadCharacters, CharacterCapacity, Tbl_DescribeCharacterRecord},
    {"effect", LoadEffects, EffectCapacity, DescribeEffect},
    {"battle_skill", LoadBattleSkills, BattleSkillCapacity, Tbl_DescribeBattleSkillRecord},
    {"battle_skill_book", LoadBooks, BookCapacity, Tbl_DescribeBattleSkillBookRecord},
    {"battle_skill_dismantle", LoadDismantle, DismantleCapacity, Tbl_DescribeBattleSkillDismantle},
    {"battle_skill_level", LoadBattleSkillLevels, BattleSkillLevelCapacity, Tbl_DescribeBattleSkillLevels},
    {"level_up", LoadLevelUp, LevelUpCapacity, Tbl_DescribeLevelUp},
    {"attr_level", LoadAttrLevels, Tbl_GetAttrLevelRowCount, Tbl_DescribeAttrLevelRow},
    {"ai", LoadAi, Tbl_GetAiRecordCount, Tbl_DescribeAiRecord},
    {"composite", LoadComposite, CompositeCapacity, Tbl_DescribeCompositeRecord},
    {"drop", LoadDrop, DropCapacity, Tbl_DescribeDropRecord},
    {"matrix", LoadMatrix, MatrixCapacity, Tbl_DescribeMatrixRecord},
    {"mission", LoadMission, MissionCapacity, Tbl_DescribeMissionRecord},
    {"officer", LoadOfficer, OfficerCapacity, Tbl_DescribeOfficerRecord},
    {"job_up", LoadJobUp, JobUpCapacity, Tbl_DescribeJobUpRecord},
    {"change_item", LoadChangeItem, ChangeItemCapacity, Tbl_DescribeChangeItemRecord},
    {"soul_set", LoadSoulSet, SoulSetCapacity, Tbl_DescribeSoulSetRecord},
    {"city_guard", LoadCityGuard, CityGuardCapacity, Tbl_DescribeCityGuardRecord},
    {"history", LoadHistory, HistoryCapacity, Tbl_DescribeHistoryRecord},
    {"npc_talk", LoadNpcTalk, NpcTalkCapacity, Tbl_DescribeNpcTalkRecord},
    {"item_shop", LoadItemShop, ModeShopCapacity, Tbl_DescribeItemShopRecord},
    {"set_item", LoadSetItems, SetItemCapacity, Tbl_DescribeSetItemRecord},
    {"set_effect", LoadSetEffects, SetEffectCapacity, Tbl_DescribeSetEffectRecord},
    {"set_name", LoadSetNames, SetNameCapacity, DescribeSetName},
    {"general", LoadGenerals, GeneralCapacity, DescribeGeneral},
    {"general_set", LoadGeneralSets, GeneralCapacity, Tbl_DescribeGeneralSetRecord},
    {"convert_item", LoadConvert, ConvertCapacity, DescribeConvert},
    {"extra", LoadExtra, ExtraCapacity, Tbl_DescribeExtraRecord},
    {"eight_gates", LoadGates, GatesCapacity, Tbl_DescribeEightGatesRecord},
    {"eight_gates_need", LoadGatesNeed, GatesNeedCapacity, DescribeGatesNeed},
    {"eight_gates_set", LoadGateSets, GateSetCapacity, DescribeGateSet},
    {"dismantling", LoadDismantling, DismantlingCapacity, Tbl_DescribeDismantleRecord},
    {"stage_effect", LoadStageEffects, StageEffectCapacity, Tbl_DescribeStageEffectRecord},
    {"card", LoadCards, CardCapacity, Tbl_DescribeCardRecord},
    {"card_group", LoadCardGroups, CardGroupCapacity, Tbl_DescribeCardGroupRecord},
    {"draw_card", LoadDrawCards, DrawCardCapacity, DescribeDrawCard},
    {"bless", LoadBless, BlessCapacity, Tbl_DescribeBlessRecord},
    {"bless_prob", LoadBlessProb, BlessProbCapacity, DescribeBlessProb},
    {"equip_book", LoadEquipBook, BookCapacity4001, Tbl_DescribeEquipBookRecord},
    {"equip_book_achieve", LoadAchieve, AchieveCapacity, DescribeAchieve},
    {"equip_book_active", LoadActive, BookCapacity4001, DescribeActive},
    {"shop", LoadShops, Tbl_GetShopCount, Tbl_DescribeShopRecord},
    {"teleport", LoadTeleports, Tbl_GetTeleportCount, Tbl_DescribeTeleportRecord},
    {"exchange_item", LoadExchangeItems, Tbl_GetExchangeItemCount, Tbl_DescribeExchangeItemRecord},
    {"exchange", LoadExchanges, Tbl_GetExchangeCount, Tbl_DescribeExchangeRecord},
    {nullptr, nullptr, nullptr, nullptr},
};
}  // namespace

std::span<const TableCatalogueEntry> Tbl_GetTableCatalogue() {
  // Leaves out the closing row of null pointers, so a caller can use the name and functions of
  // each entry without testing them.
  return std::span<const TableCatalogueEntry>(kTables, sizeof kTables / sizeof kTables[0] - 1);
}

// Compares without regard to case, so "STAGE" finds the stage row. A null or unknown name gives
// null, which the caller must test; a found pointer refers to a static row and stays valid.
const TableCatalogueEntry* Tbl_FindCatalogueTable(const char* name) {
  if (name == nullptr) return nullptr;
  for (const TableCatalogueEntry& e : Tbl_GetTableCatalogue())
    if (strcasecmp(e.name, name) == 0) return &e;
  return nullptr;
}

// Batched with other files (unity build), the helper macros must not reach them.
#undef TBL_ONE_FILE
#undef TBL_BY_PATH
