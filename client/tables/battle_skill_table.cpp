// Battle skill tables and battle-skill magic (see battle_skill_table.h).

#include "client/tables/battle_skill_table.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "client/tables/level_tables.h"
#include "client/tables/magic_table.h"
#include "client/tables/table_store.h"

namespace {

using S = BattleSkillRecord;
using B = BattleSkillBookRecord;
using D = BattleSkillDismantleRecord;

// Holds the battle skill, book, dismantling and level-up tables, and turns a character's books
// into raised copies of magic records. Field lists map file keys to struct offsets; the loaders
// open a text and hand it to the Apply functions, which empty their table before filling it.
// Everything lands in one shared state behind BS(), which the getters and Describe functions read.
// Tbl_BuildBattleSkillMagics joins the parts: it looks up each book, scales its two parameters by
// book level and adds them to a copy held in the caller's chain. Book and magic tables must
// therefore be loaded before a chain is built.
#define SKILL_LIST(member, row, key) \
  FieldDesc { key, FieldKind::kList, static_cast<std::uint32_t>(offsetof(S, member) + (row) * sizeof(S::member[0])), 4, 60, 0 }

// Drives both parsing and the Describe text, so a field absent here is neither read nor shown.
// Each list key fills one row of 60 four-byte values; "bookItem_1" starts 240 bytes after
// "bookItem_0".
const FieldDesc kSkillFields[] = {
    TBL_INT(S, code, "code", 0),
    TBL_INT(S, nameId, "name_id", 0),
    TBL_INT(S, rankMax, "rank_max", 0),
    TBL_INT(S, rankItem, "rank_item", 0),
    TBL_INT(S, rankExp, "rank_exp", 0),
    TBL_INT(S, levelMax, "level_max", 0),
    TBL_INT(S, levelItem, "level_item", 0),
    TBL_INT(S, levelExp, "level_exp", 0),
    TBL_INT(S, setEffectCode, "setEffectCode", 0),
    SKILL_LIST(bookItem, 0, "bookItem_0"),
    SKILL_LIST(bookItem, 1, "bookItem_1"),
    SKILL_LIST(bookItem, 2, "bookItem_2"),
    SKILL_LIST(statusSetEffectCode, 0, "statusSetEffectCode_0"),
    SKILL_LIST(statusSetEffectCode, 1, "statusSetEffectCode_1"),
    SKILL_LIST(statusSetEffectCode, 2, "statusSetEffectCode_2"),
    SKILL_LIST(statusSetEffectCode, 3, "statusSetEffectCode_3"),
    SKILL_LIST(statusSetEffectCode, 4, "statusSetEffectCode_4"),
};

const FieldDesc kBookFields[] = {
    TBL_INT(B, code, "code", 0),           TBL_INT(B, nameId, "name_id", 0),
    TBL_INT(B, levelMax, "level_max", 0),  TBL_INT(B, levelItem, "level_item", 0),
    TBL_INT(B, levelExp, "level_exp", 0),  TBL_INT(B, magicCode, "magicCode", 0),
    TBL_INT(B, paramId, "paramID", 0),     TBL_INT(B, paramValue, "paramValue", 0),
    TBL_INT(B, paramId2, "paramID2", 0),   TBL_INT(B, paramValue2, "paramValue2", 0),
    TBL_INT(B, iconId, "iconID", 0),
};

const FieldDesc kDismantleFields[] = {
    TBL_INT(D, item, "item", 0),
    TBL_INT(D, getItem, "get_item", 0),
    TBL_INT(D, getRatio, "get_ratio", 0),
    TBL_INT(D, getNum, "get_num", 0),
};

// One instance holds all tables, so Tbl_ClearBattleSkillTables can reset everything with a single
// assignment.
struct BattleSkillState {
  CodeTable<S> skills;
  CodeTable<B> books;
  std::vector<D> dismantle;
  LevelUpList rank, level, bookLevel;
};
// A function-local static is built on first use, so a loader may run without depending on the
// start-up order of globals.
BattleSkillState& BS() {
  static BattleSkillState s;
  return s;
}

// Every table here has a fixed size; a file that cannot be read leaves it empty.
template <class R>
void ReplaceTable(CodeTable<R>& table, const DefTextScope& text, std::int32_t capacity,
                  std::span<const FieldDesc> fields) {
  // Clearing comes first so that codes missing from the new text do not keep records of the
  // previous load.
  table.Clear();
  const TableShape shape{"battleskill", "code", capacity};
  table.Apply(text, shape, fields);
}

// The sum is taken unsigned and cut to 16 bits, so negative amounts work as subtraction and wrap
// below zero: 5 with -7 gives 65534.
std::uint16_t Add16(std::uint16_t field, std::int32_t amount) {
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(field) + static_cast<std::uint32_t>(amount));
}
// Goes through unsigned because signed overflow is undefined in C++; here the sum wraps instead.
std::int32_t Add32(std::int32_t field, std::int32_t amount) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(field) + static_cast<std::uint32_t>(amount));
}

}  // namespace

void Tbl_LoadBattleSkillTable(const char* path) {
  DefTextScope text(path);
  Tbl_ApplyBattleSkillText(text);
}
void Tbl_ApplyBattleSkillText(const DefTextScope& text) {
  // The capacity is one more than the highest code the getter accepts, 101 for codes up to 100.
  ReplaceTable(BS().skills, text, kBattleSkillMaxCode + 1, kSkillFields);
}

void Tbl_LoadBattleSkillBookTable(const char* path) {
  DefTextScope text(path);
  Tbl_ApplyBattleSkillBookText(text);
}
void Tbl_ApplyBattleSkillBookText(const DefTextScope& text) {
  ReplaceTable(BS().books, text, kBattleSkillBookMaxCode + 1, kBookFields);
}

void Tbl_LoadBattleSkillDismantleTable(const char* path) {
  DefTextScope text(path);
  Tbl_ApplyBattleSkillDismantleText(text);
}
void Tbl_ApplyBattleSkillDismantleText(const DefTextScope& text) {
  auto& entries = BS().dismantle;
  entries.clear();
  // The old entries are already gone here, so an unreadable file leaves an empty list.
  if (!text.ok()) return;
  for (BlockRef block : text.Blocks("battleskill")) {
    // Counts stored entries, not blocks, so skipped blocks do not use up the limit.
    if (entries.size() >= static_cast<std::size_t>(kBattleSkillDismantleCount)) break;
    D entry{};
    Tbl_ApplyFields(block, kDismantleFields, &entry, sizeof entry);
    // Item 0 means "no item" to Tbl_FindBattleSkillDismantle, so such an entry could not be found
    // by item.
    if (entry.item == 0) continue;
    entries.push_back(entry);
  }
}

void Tbl_LoadBattleSkillLevelTable(const char* path) {
  DefTextScope text(path);
  Tbl_ApplyBattleSkillLevelText(text);
}
void Tbl_ApplyBattleSkillLevelText(const DefTextScope& text) {
  // All three lists are reset before the text is checked, so a failed load leaves no mix of old
  // and new levels.
  BS().rank = LevelUpList{};
  BS().level = LevelUpList{};
  BS().bookLevel = LevelUpList{};
  if (!text.ok()) return;
  Tbl_ReadLevelList(text.First("rank"), BS().rank);
  Tbl_ReadLevelList(text.First("level"), BS().level);
  Tbl_ReadLevelList(text.First("book_level"), BS().bookLevel);
}

void Tbl_ClearBattleSkillTables() { BS() = BattleSkillState{}; }

const BattleSkillRecord* Tbl_GetBattleSkillRecord(std::int32_t code) {
  return code < 1 || code > kBattleSkillMaxCode ? nullptr : BS().skills.Get(code);
}
const BattleSkillBookRecord* Tbl_GetBattleSkillBookRecord(std::int32_t code) {
  return code < 1 || code > kBattleSkillBookMaxCode ? nullptr : BS().books.Get(code);
}
// The index is the position among stored entries, from 0. The pointer refers into the vector, so a
// reload or clear invalidates it.
const BattleSkillDismantleRecord* Tbl_GetBattleSkillDismantleRecord(std::int32_t index) {
  const auto& e = BS().dismantle;
  return index < 0 || static_cast<std::size_t>(index) >= e.size() ? nullptr : &e[static_cast<std::size_t>(index)];
}
std::int32_t Tbl_GetBattleSkillDismantleCount() { return static_cast<std::int32_t>(BS().dismantle.size()); }

std::int32_t Tbl_FindBattleSkillDismantle(std::int32_t item) {
  if (item == 0) return -1;
  const auto& e = BS().dismantle;
  // Scans in file order, so the first of several entries for one item wins.
  for (std::size_t i = 0; i < e.size(); ++i)
    if (e[i].item == item) return static_cast<std::int32_t>(i);
  return -1;
}

std::int32_t Tbl_GetBattleSkillRankExp(std::int32_t index) { return BS().rank.Get(index); }
std::int32_t Tbl_GetBattleSkillLevelExp(std::int32_t index) { return BS().level.Get(index); }
std::int32_t Tbl_GetBattleSkillBookLevel(std::int32_t index) { return BS().bookLevel.Get(index); }
std::int32_t Tbl_GetBattleSkillRankCount() { return BS().rank.count; }
std::int32_t Tbl_GetBattleSkillLevelCount() { return BS().level.count; }
std::int32_t Tbl_GetBattleSkillBookLevelCount() { return BS().bookLevel.count; }

// Changes the record in place, so callers pass a private copy, never a table record. The numbers
// are the paramID values of the book file, so renumbering a case changes what existing data
// raises.
void Tbl_AddMagicParam(MagicRecord* m, std::int32_t param, std::int32_t amount) {
  if (m == nullptr) return;
  switch (param) {
    case 1: m->attackRange = Add32(m->attackRange, amount); break;
    case 2: m->effectRange = Add32(m->effectRange, amount); break;
    case 3: m->centerRange = Add32(m->centerRange, amount); break;
    case 4: m->expend = Add32(m->expend, amount); break;
    case 5: m->castDelay = Add32(m->castDelay, amount); break;
    case 6: m->hit = Add16(m->hit, amount); break;
    case 7: m->damagex2 = Add16(m->damagex2, amount); break;
    case 8: m->damage[0] = Add32(m->damage[0], amount); break;
    case 9: m->damage[1] = Add32(m->damage[1], amount); break;
    case 10: m->powerUp = Add32(m->powerUp, amount); break;
    case 11: m->spcStart = Add32(m->spcStart, amount); break;
    case 12: m->spcUp = Add32(m->spcUp, amount); break;
    case 13: m->addSt = Add32(m->addSt, amount); break;
    case 14: m->damageTimes = Add32(m->damageTimes, amount); break;
    case 15: m->damageTimesAddLevel = Add32(m->damageTimesAddLevel, amount); break;
    case 16: m->expendLevelAdd = Add32(m->expendLevelAdd, amount); break;
    case 17: m->damageLevelAdd = Add32(m->damageLevelAdd, amount); break;
    case 18: m->leechHp = Add16(m->leechHp, amount); break;
    case 19: m->leechMp = Add16(m->leechMp, amount); break;
    case 20: m->leechSt = Add16(m->leechSt, amount); break;
    // Three parameters share one case: 22 changes attackDelay[1].
    case 21: case 22: case 23: m->attackDelay[param - 21] = Add32(m->attackDelay[param - 21], amount); break;
    case 24: m->bookBonus = Add16(m->bookBonus, amount); break;
    default:
      // Parameter 25 maps to extraAttr[0] and 32 to extraAttr[7]. Other numbers, such as 0 for an
      // unused second parameter, fall through without effect.
      if (param >= 25 && param <= 32) m->extraAttr[param - 25] = Add16(m->extraAttr[param - 25], amount);
      break;
  }
}

namespace {
// book level / level_max x value, in floating point, truncated toward zero.
std::int32_t BookShare(std::uint32_t level, std::int32_t levelMax, std::int32_t value) {
  // A book without level_max adds nothing, which also avoids dividing by zero.
  if (levelMax == 0) return 0;
  // Level 5 of 10 with value 7 gives 3.5 and so 3; with value -7 it gives -3. The level is not
  // capped, so 20 of 10 gives 14.
  const double share = static_cast<double>(level) / levelMax * value;
  // Converting a double outside the int range is undefined, so such a share counts as 0.
  if (!(share > -2147483648.0 && share < 2147483648.0)) return 0;
  return static_cast<std::int32_t>(share);
}

// Copies the bytes because the entry is a plain byte array with no promised alignment for a 32-bit
// read.
std::uint32_t Word(const std::uint8_t* at) {
  std::uint32_t v;
  std::memcpy(&v, at, 4);
  return v;
}
}  // namespace

void Tbl_BuildBattleSkillMagics(MagicRecord** chain, const std::uint8_t (*skills)[96]) {
  if (chain == nullptr || skills == nullptr) return;
  // Freeing first makes a rebuild start from the table values; otherwise every call would add the
  // bonuses again. Pointers to the old copies end here.
  Tbl_FreeMagicChain(chain);
  for (std::int32_t e = 0; e < 4; ++e) {
    const std::uint8_t* entry = skills[e];
    if (Word(entry) == 0 || Word(entry + 4) == 0) continue;
    for (std::int32_t slot = 0; slot < 3; ++slot) {
      // The slots start at bytes 20, 32 and 44 of the entry.
      const std::uint8_t* book = entry + 20 + 12 * slot;
      const BattleSkillBookRecord* b = Tbl_GetBattleSkillBookRecord(static_cast<std::int32_t>(Word(book)));
      // An empty slot with code 0 ends here too, as the getter accepts codes from 1 only.
      if (b == nullptr) continue;
      // Books that raise the same magic share one copy, so their bonuses add up. Each share is
      // truncated on its own: two shares of 3.5 add 6, not 7.
      MagicRecord* copy = const_cast<MagicRecord*>(Tbl_FindInMagicChain(*chain, b->magicCode));
      if (copy == nullptr) {
        const MagicRecord* base = Tbl_GetMagicRecord(b->magicCode);
        if (base == nullptr) continue;
        Tbl_AddToMagicChain(chain, *base);
        // Takes the chain's head as the new copy, so this relies on Tbl_AddToMagicChain inserting
        // at the front.
        copy = *chain;
      }
      // A book at level 0 still gets its magic copied into the chain, with nothing added.
      const std::uint32_t level = Word(book + 4);
      Tbl_AddMagicParam(copy, b->paramId, BookShare(level, b->levelMax, b->paramValue));
      Tbl_AddMagicParam(copy, b->paramId2, BookShare(level, b->levelMax, b->paramValue2));
    }
  }
}

std::string Tbl_DescribeBattleSkillRecord(std::int32_t code) {
  const S* r = Tbl_GetBattleSkillRecord(code);
  return r == nullptr ? "" : Tbl_FormatFields(kSkillFields, r, sizeof *r);
}
std::string Tbl_DescribeBattleSkillBookRecord(std::int32_t code) {
  const B* r = Tbl_GetBattleSkillBookRecord(code);
  return r == nullptr ? "" : Tbl_FormatFields(kBookFields, r, sizeof *r);
}
std::string Tbl_DescribeBattleSkillDismantle(std::int32_t index) {
  const D* r = Tbl_GetBattleSkillDismantleRecord(index);
  return r == nullptr ? "" : Tbl_FormatFields(kDismantleFields, r, sizeof *r);
}
std::string Tbl_DescribeBattleSkillLevels(std::int32_t index) {
  std::string s;
  const std::pair<const char*, const LevelUpList*> lists[] = {
      {"rank", &BS().rank}, {"level", &BS().level}, {"book_level", &BS().bookLevel}};
  for (const auto& [name, list] : lists) {
    // Indexes count from 1. The check against each list's own count drops shorter lists from the
    // line, where Get would answer its out-of-range value.
    if (index < 1 || index > list->count) continue;
    if (!s.empty()) s += ' ';
    s += std::string(name) + "=" + std::to_string(list->Get(index));
  }
  return s;
}

// Batched with other files (unity build), the helper macros must not reach them.
#undef SKILL_LIST
