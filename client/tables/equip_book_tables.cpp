// Accessory blessing and equipment book tables (see equip_book_tables.h).

#include "client/tables/equip_book_tables.h"

#include <cstdio>
#include <cstring>

#include "client/tables/set_tables.h"
#include "client/tables/table_store.h"
#include "engine/platform/platform.h"

namespace {

using E = EquipBookRecord;
using T = EquipBookActiveRecord;

// Field lists cover the plain columns only; the bonus pairs come from the functors further down.
// The bless, book, achievement and title lists name the same columns for every use, and those for
// blessings and book entries also drive the describing functions, so a column added there appears
// in their text as well.
const FieldDesc kBlessFields[] = {TBL_INT(BlessRecord, code, "code", 0), TBL_INT(BlessRecord, group, "group", 0)};
const FieldDesc kProbFields[] = {TBL_INT(BlessProbRecord, code, "code", 0)};
// The numbered keys start at 1 and the arrays at 0, so "item1" fills item[0] and "bless5" fills
// bless[4].
const FieldDesc kEquipBookTablesBookFields[] = {
    TBL_INT(E, id, "id", 0),           TBL_INT(E, name, "name", 0),         TBL_INT(E, group, "group", 0),
    TBL_INT(E, rank, "rank", 0),       TBL_INT(E, type, "type", 0),         TBL_INT(E, activeID, "activeID", 0),
    TBL_INT(E, item[0], "item1", 0),   TBL_INT(E, item[1], "item2", 0),     TBL_INT(E, item[2], "item3", 0),
    TBL_INT(E, item[3], "item4", 0),   TBL_INT(E, item[4], "item5", 0),     TBL_INT(E, itemNum[0], "itemNum1", 0),
    TBL_INT(E, itemNum[1], "itemNum2", 0), TBL_INT(E, itemNum[2], "itemNum3", 0),
    TBL_INT(E, itemNum[3], "itemNum4", 0), TBL_INT(E, itemNum[4], "itemNum5", 0),
    TBL_INT(E, bless[0], "bless1", 0), TBL_INT(E, bless[1], "bless2", 0),   TBL_INT(E, bless[2], "bless3", 0),
    TBL_INT(E, bless[3], "bless4", 0), TBL_INT(E, bless[4], "bless5", 0),
};
const FieldDesc kAchieveFields[] = {TBL_INT(EquipBookAchieveRecord, id, "id", 0), TBL_INT(EquipBookAchieveRecord, count, "count", 0), TBL_INT(EquipBookAchieveRecord, type, "type", 0)};
const FieldDesc kActiveFields[] = {TBL_INT(T, id, "id", 0), TBL_INT(T, name, "name", 0), TBL_INT(T, type, "type", 0),
                                   TBL_INT(T, titleColor, "titleColor", 0)};

// Ties a text key to the kind number under which its value is stored.
struct Named {
  const char* key;
  std::int32_t kind;
};

// The blessing table and the equipment book spell the same six attributes differently. Both lists
// go to AddAttributes, so they must keep the same order.
constexpr const char* kLowerAttributes[6] = {"str", "int", "mind", "con", "dex", "leader"};
constexpr const char* kBookAttributes[6] = {"Str", "Int", "Mind", "Con", "Dex", "Leader"};
// This list and the next two name the same eight suffixes in the same order, Slash to Evil. Each
// is handed over whole with its kind numbers rather than key by key, so a change of order in one
// would set it apart from the others.
constexpr const char* kEquipBookTablesMagicAttackKeys[8] = {"MagicAttack_Slash", "MagicAttack_Sting", "MagicAttack_Break",
                                             "MagicAttack_Arrow", "MagicAttack_Fire",  "MagicAttack_Water",
                                             "MagicAttack_God",   "MagicAttack_Evil"};
constexpr const char* kEquipBookTablesMagicResistKeys[8] = {"MagicResist_Slash", "MagicResist_Sting", "MagicResist_Break",
                                             "MagicResist_Arrow", "MagicResist_Fire",  "MagicResist_Water",
                                             "MagicResist_God",   "MagicResist_Evil"};
constexpr const char* kSkillAttackKeys[8] = {"SkillAttack_Slash", "SkillAttack_Sting", "SkillAttack_Break",
                                             "SkillAttack_Arrow", "SkillAttack_Fire",  "SkillAttack_Water",
                                             "SkillAttack_God",   "SkillAttack_Evil"};

// Collects the bonuses of one blessing block as 32-bit pairs, then stores them in the record's
// 16-bit pairs. The kind numbers are those BookPairs uses, so pairs from either source can be read
// by the same code even where the keys differ.
void BlessPairs(BlockRef block, BonusPair16 (&out)[15]) {
  static constexpr Named kNamed[] = {{"hp", 33},           {"mp", 34},           {"hit", 27},
                                     {"miss", 28},         {"add_attack_speed", 29}, {"sub_cast_delay", 31},
                                     {"no_stop_cast", 32}, {"add_attackx2_ratio", 47}, {"reduce_super_dmg", 62},
                                     {"reduce_gen_magic_dmg", 63}, {"attack", 56}, {"defense", 57},
                                     {"add_magic_power", 58}};
  std::int32_t built[15][2];
  BonusPairBuilder b(built, false);
  for (const Named& n : kNamed) b.AddValue(block, n.key, n.kind);
  b.AddLeech(block, "leech_hp", 59);
  b.AddLeech(block, "leech_mp", 60);
  b.AddLeech(block, "leech_st", 61);
  b.AddValue(block, "add_skill", 64);
  b.AddValue(block, "add_skill_level", 65);
  b.AddValue(block, "plr_set_wid", 66);
  b.AddAttributes(block, kLowerAttributes);
  // Blessings give these three groups as lines under one key, while the book has a key for each
  // attribute. The kind numbers passed, 8 and 16, 17 and 25, 48 and 0, are the same in both
  // functions.
  b.AddAttributeLines(block, "eq_magic_attack_type", 8, 16);
  b.AddAttributeLines(block, "eq_magic_resist", 17, 25);
  b.AddAttributeLines(block, "skill_attack_type", 48, 0);
  b.AddAntiFunctionMask(block, "anti_function", 40);
  Tbl_StorePairs16(built, out);
}

// The equipment book's bonus keys; the title table names its skill keys differently.
void BookPairs(BlockRef block, BonusPair16 (&out)[15], const char* skillKey, const char* skillLevelKey) {
  // Same kinds as in BlessPairs under partly different keys: "reduce_super" for "reduce_super_dmg"
  // (62), "reduce_magic" for "reduce_gen_magic_dmg" (63), "AttackPower" for "attack" (56) and
  // "MagicPowerVal" for "add_magic_power" (58). A key copied from one list to the other may
  // therefore match nothing.
  static constexpr Named kNamed[] = {{"hp", 33},           {"mp", 34},           {"hit", 27},
                                     {"miss", 28},         {"add_attack_speed", 29}, {"sub_cast_delay", 31},
                                     {"no_stop_cast", 32}, {"add_attackx2_ratio", 47}, {"reduce_super", 62},
                                     {"reduce_magic", 63}, {"AttackPower", 56}, {"defense", 57},
                                     {"MagicPowerVal", 58}};
  std::int32_t built[15][2];
  BonusPairBuilder b(built, false);
  for (const Named& n : kNamed) b.AddValue(block, n.key, n.kind);
  b.AddLeech(block, "leech_hp", 59);
  b.AddLeech(block, "leech_mp", 60);
  b.AddLeech(block, "leech_st", 61);
  // The two skill keys come from the caller and are always stored as kinds 64 and 65, whatever the
  // text calls them.
  b.AddValue(block, skillKey, 64);
  b.AddValue(block, skillLevelKey, 65);
  b.AddValue(block, "plr_set_wid", 66);
  b.AddAttributes(block, kBookAttributes);
  b.AddAttributeKeys(block, kEquipBookTablesMagicAttackKeys, 8, 16);
  b.AddAttributeKeys(block, kEquipBookTablesMagicResistKeys, 17, 25);
  b.AddAttributeKeys(block, kSkillAttackKeys, 48, 0);
  b.AddAntiFunctionMask(block, "anti_function", 40);
  Tbl_StorePairs16(built, out);
}

// Handed to CodeTable's Load next to the field list, to fill the part of a record that no single
// column describes.
struct BlessPost {
  void operator()(BlessRecord& r, BlockRef block, std::int32_t) const { BlessPairs(block, r.pairs); }
};
// Reads prob1 to prob10 into the ten pairs of a record. A key that is absent leaves its pair
// untouched.
struct ProbPost {
  void operator()(BlessProbRecord& r, BlockRef block, std::int32_t) const {
    for (int i = 0; i < 10; ++i) {
      char key[16];
      std::snprintf(key, sizeof key, "prob%d", i + 1);
      const char* text = block.Value(key);
      if (text == nullptr) continue;
      std::int32_t parts = 1;
      // Counts commas, so an empty part counts too: "10,20" has two parts and "10,20,30" has
      // three, which makes the line fail the test below.
      for (const char* p = text; *p; ++p) parts += *p == ',';
      // The split reports a line of another count; only a pair is kept.
      std::int32_t v[2] = {0, 0};
      Tbl_SplitIntList(text, v, 2);
      if (parts != 2) continue;
      // Each number is kept in one byte, so only 0 to 255 survive unchanged; 256 would become 0.
      r.prob[i][0] = static_cast<std::uint8_t>(v[0]);
      r.prob[i][1] = static_cast<std::uint8_t>(v[1]);
    }
  }
};
// One functor serves the book, the achievements and the titles: the call is a template that needs
// only a `pairs` array of fifteen in the record. The key names are held as plain pointers, which
// suits the string literals passed by the loaders.
struct BookPost {
  const char* skillKey;
  const char* skillLevelKey;
  template <class R>
  void operator()(R& r, BlockRef block, std::int32_t) const {
    BookPairs(block, r.pairs, skillKey, skillLevelKey);
  }
};

// The five tables are independent of one another, so they can be loaded in any order, but they are
// cleared together.
struct BookState {
  CodeTable<BlessRecord> bless;
  CodeTable<BlessProbRecord> prob;
  CodeTable<E> book;
  CodeTable<EquipBookAchieveRecord> achieve;
  CodeTable<T> active;
};
// Created on the first call, so no loader or lookup depends on the order in which static objects
// are set up.
BookState& Bs() {
  static BookState s;
  return s;
}

// Describes a table with a fixed number of slots whose records are placed by the number under
// `codeKey`. Code 0 takes up a slot as well, which is why the loops below run from 1 to one less
// than the slot count.
TableShape Fixed(const char* block, std::int32_t slots, const char* codeKey) {
  TableShape shape{block};
  shape.capacity = slots;
  shape.codeKey = codeKey;
  return shape;
}

}  // namespace

void Tbl_LoadBlessTable(const char* path) {
  Bs().bless.Load(path, Fixed("enchance", kBlessSlots, "code"), kBlessFields, BlessPost{});
}
void Tbl_LoadBlessProbTable(const char* path) {
  Bs().prob.Load(path, Fixed("probability", kBlessProbSlots, "code"), kProbFields, ProbPost{});
}
void Tbl_LoadEquipBookTable(const char* path) {
  Bs().book.Load(path, Fixed("EquipBook", kEquipBookSlots, "id"), kEquipBookTablesBookFields, BookPost{"add_skill", "add_skill_level"});
}
// The book, achievement and title texts all use blocks named "EquipBook", so the block name does
// not tell them apart. Only the path does, and each must go to its own loader.
void Tbl_LoadEquipBookAchieveTable(const char* path) {
  Bs().achieve.Load(path, Fixed("EquipBook", kEquipBookAchieveSlots, "id"), kAchieveFields,
                    BookPost{"add_skill", "add_skill_level"});
}
void Tbl_LoadEquipBookActiveTable(const char* path) {
  // The titles name their skill keys "skillid" and "skillLevel"; with the book's names those two
  // bonuses would not be found.
  Bs().active.Load(path, Fixed("EquipBook", kEquipBookActiveSlots, "id"), kActiveFields,
                   BookPost{"skillid", "skillLevel"});
}
// Replaces the whole state, so records must be looked up again afterwards instead of being used
// through older pointers.
void Tbl_ClearEquipBookTables() { Bs() = BookState{}; }
// This and the next three store a record under the code or id it carries itself, and pass on
// whether the table took it.
bool Tbl_PutBlessRecord(const BlessRecord& record) { return Bs().bless.Put(record.code, record); }
bool Tbl_PutEquipBookRecord(const EquipBookRecord& record) { return Bs().book.Put(record.id, record); }
bool Tbl_PutEquipBookAchieveRecord(const EquipBookAchieveRecord& record) { return Bs().achieve.Put(record.id, record); }
bool Tbl_PutEquipBookActiveRecord(const EquipBookActiveRecord& record) { return Bs().active.Put(record.id, record); }

const BlessRecord* Tbl_GetBlessRecord(std::int32_t code) { return Bs().bless.Get(code); }
const BlessProbRecord* Tbl_GetBlessProbRecord(std::int32_t code) { return Bs().prob.Get(code); }
const EquipBookRecord* Tbl_GetEquipBookRecord(std::int32_t code) { return Bs().book.Get(code); }

// Walks the codes upward and skips the gaps. Type 0 stands for any type, so it cannot be used to
// ask for records whose type is 0.
const EquipBookRecord* Tbl_FindEquipBook(std::int32_t group, std::int32_t rank, std::int32_t type) {
  for (std::int32_t c = 1; c < kEquipBookSlots; ++c) {
    const E* r = Tbl_GetEquipBookRecord(c);
    if (r != nullptr && r->group == group && r->rank == rank && (type == 0 || r->type == type)) return r;
  }
  return nullptr;
}

std::int32_t Tbl_GetEquipBookGroupOfType(std::int32_t type) {
  std::int32_t group = 0;
  for (std::int32_t c = 1; c < kEquipBookSlots; ++c) {
    const E* r = Tbl_GetEquipBookRecord(c);
    // There is no early exit, so the record with the highest code decides the group when several
    // share the type.
    if (r != nullptr && r->type == type) group = r->group;
  }
  // Groups of type 2 are returned less 500, so 503 comes back as 3. With no record of the type,
  // the result is -500 for type 2 and 0 for the others.
  return type == 2 ? group - 500 : group;
}

std::int32_t Tbl_CountEquipBookOfType(std::int32_t type) {
  std::int32_t n = 0;
  for (std::int32_t c = 1; c < kEquipBookSlots; ++c) {
    const E* r = Tbl_GetEquipBookRecord(c);
    n += r != nullptr && r->type == type ? 1 : 0;
  }
  return n;
}

const EquipBookAchieveRecord* Tbl_GetEquipBookAchieveRecord(std::int32_t code) { return Bs().achieve.Get(code); }

// The list is allocated before the search and given back if nothing matched, so the caller owns
// memory only when the result is above 0. On a failed allocation the result is -1 and the list is
// null.
std::int32_t Tbl_ListEquipBookAchieveOfType(std::int32_t type, std::int32_t** list) {
  if (list == nullptr) return 0;
  *list = static_cast<std::int32_t*>(Plat_Alloc(sizeof(std::int32_t) * 500));
  if (*list == nullptr) return -1;
  std::int32_t n = 0;
  // The second condition keeps the writes inside the 500 places allocated above, whatever the slot
  // count is.
  for (std::int32_t c = 1; c < kEquipBookAchieveSlots && n < 500; ++c) {
    const EquipBookAchieveRecord* r = Tbl_GetEquipBookAchieveRecord(c);
    if (r != nullptr && r->type == type) (*list)[n++] = r->id;
  }
  if (n == 0) {
    Plat_Free(*list);
    *list = nullptr;
  }
  return n;
}

void Tbl_DiffBonusPairs(const BonusPair16* pairs, const std::uint16_t* other, std::uint16_t* out,
                        std::int32_t* count) {
  std::int32_t written = 0;
  // All three arrays are needed: if one is null nothing is written, yet the count is still set, to
  // 0.
  if (pairs != nullptr && other != nullptr && out != nullptr) {
    for (int i = 0; i < 15; ++i) {
      bool found = false;
      for (int j = 0; j < 15 && !found; ++j) found = other[2 * j] == pairs[i].kind && other[2 * j + 1] == pairs[i].value;
      if (found) continue;
      // Kind and value take a place each, so two new pairs give a count of 4, and `out` needs room
      // for thirty values in case none is found.
      out[written++] = pairs[i].kind;
      out[written++] = pairs[i].value;
    }
  }
  if (count != nullptr) *count = written;
}

const EquipBookActiveRecord* Tbl_GetEquipBookActiveRecord(std::int32_t code) { return Bs().active.Get(code); }

std::int32_t Tbl_CountBless() { return Bs().bless.count(); }
std::int32_t Tbl_CountBlessProb() { return Bs().prob.count(); }
std::int32_t Tbl_CountEquipBook() { return Bs().book.count(); }
std::int32_t Tbl_CountEquipBookAchieve() { return Bs().achieve.count(); }
std::int32_t Tbl_CountEquipBookActive() { return Bs().active.count(); }

// Gives the plain columns first and the fifteen pairs after them, or an empty string when the code
// has no record.
std::string Tbl_DescribeEquipBookRecord(std::int32_t code) {
  const E* r = Tbl_GetEquipBookRecord(code);
  return r == nullptr ? std::string{}
                      : Tbl_FormatFields(kEquipBookTablesBookFields, r, sizeof *r) + " " + Tbl_DescribePairs16(r->pairs, 15);
}

std::string Tbl_DescribeBlessRecord(std::int32_t code) {
  const BlessRecord* r = Tbl_GetBlessRecord(code);
  return r == nullptr ? std::string{}
                      : Tbl_FormatFields(kBlessFields, r, sizeof *r) + " " + Tbl_DescribePairs16(r->pairs, 15);
}
