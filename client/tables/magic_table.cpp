// The magic table, learn rows, override chains and light (see magic_table.h).

#include "client/tables/magic_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/tables/text_tables.h"
#include "client/tables/state.h"
#include "client/tables/table_store.h"
#include "engine/draw/draw.h"
#include "engine/draw/draw_command.h"
#include "engine/resource/draw_requests.h"
#include "engine/resource/shape_names.h"

namespace {


// Reads magic blocks into records held by code, builds one sorted learn row per job, and derives
// damage, hit counts, delays and level bonuses from them. Plain keys go through the field table,
// then MagicPostRead settles the dependent ones and appends the learn entries, and the rows are
// sorted once the whole text is in. Lookups that take an override chain try it before the shared
// table. The second half keeps the world light level and a byte map of the screen that the drawing
// code shades from; that map must be built before a level can be set.
const FieldDesc kMagicFields[] = {
    TBL_INT(MagicRecord, code, "code", 0),
    TBL_INT(MagicRecord, name, "name", 0),
    TBL_INT(MagicRecord, type, "type", 0),
    TBL_INT(MagicRecord, attribute, "attribute", 0),
    TBL_INT(MagicRecord, targetType, "target_type", 0),
    TBL_INT(MagicRecord, attackRange, "attack_range", 0),
    TBL_INT(MagicRecord, effectRange, "effect_range", 0),
    TBL_INT(MagicRecord, centerRange, "center_range", 0),
    TBL_INT(MagicRecord, targetSelectType, "target_select_type", 0),
    TBL_INT(MagicRecord, castAct, "cast_act", 0),
    TBL_INT(MagicRecord, expend, "expend", 0),
    TBL_INT(MagicRecord, castDelay, "cast_delay", 0),
    TBL_INT(MagicRecord, hit, "hit", 90),
    TBL_INT(MagicRecord, damagex2, "damagex2", 0),
    TBL_INT(MagicRecord, explain, "explain", 0),
    TBL_INT(MagicRecord, powerUp, "power_up", 0),
    TBL_INT(MagicRecord, spcStart, "spc_start", 0),
    TBL_INT(MagicRecord, spcUp, "spc_up", 0),
    TBL_INT(MagicRecord, maxLevel, "max_level", 1),
    TBL_INT(MagicRecord, kill, "kill", 0),
    TBL_INT(MagicRecord, limitStr, "limit_str", 0),
    TBL_INT(MagicRecord, limitInt, "limit_int", 0),
    TBL_INT(MagicRecord, limitMind, "limit_mind", 0),
    TBL_INT(MagicRecord, limitCon, "limit_con", 0),
    TBL_INT(MagicRecord, limitDex, "limit_dex", 0),
    TBL_INT(MagicRecord, limitLeader, "limit_leader", 0),
    TBL_INT(MagicRecord, summon, "summon", 0),
    TBL_INT(MagicRecord, summonTime, "summon_time", 0),
    TBL_INT(MagicRecord, summonItem, "summon_item", 0),
    TBL_INT(MagicRecord, switchable, "switch", 0),
    TBL_INT(MagicRecord, addSt, "add_st", 0),
    TBL_INT(MagicRecord, learnExp, "learn_exp", 0),
    TBL_INT(MagicRecord, learnExpAdd, "learn_exp_add", 0),
    TBL_INT(MagicRecord, forceBackoff, "force_backoff", 0),
    TBL_INT(MagicRecord, damageTimes, "damage_times", 0),
    TBL_INT(MagicRecord, damageTimesAddLevel, "damage_times_add_level", 0),
    TBL_INT(MagicRecord, damageShowDelay, "damage_show_delay", 0),
    TBL_INT(MagicRecord, expendLevelAdd, "expend_level_add", 0),
    TBL_INT(MagicRecord, damageLevelAdd, "damage_level_add", 0),
    TBL_INT(MagicRecord, showNoLearn, "show_no_learn", 0),
    TBL_INT(MagicRecord, leechHp, "leech_hp", 0),
    TBL_INT(MagicRecord, leechMp, "leech_mp", 0),
    TBL_INT(MagicRecord, leechSt, "leech_st", 0),
    FieldDesc{"attack_delay1", FieldKind::kInt, offsetof(MagicRecord, attackDelay), 4, 1, 0},
    FieldDesc{"attack_delay2", FieldKind::kInt, offsetof(MagicRecord, attackDelay) + 4, 4, 1, 0},
    FieldDesc{"attack_delay3", FieldKind::kInt, offsetof(MagicRecord, attackDelay) + 8, 4, 1, 0},
    TBL_INT(MagicRecord, cdGroup, "cd_group", 0),
    TBL_INT(MagicRecord, cdGroupWar, "cd_group_war", 0),
    TBL_INT(MagicRecord, cdTick, "cd_tick", 0),
    TBL_INT(MagicRecord, cdTickWar, "cd_tick_war", 0),
    FieldDesc{"extra_attr1", FieldKind::kInt, offsetof(MagicRecord, extraAttr) + 0, 2, 1, 0},
    FieldDesc{"extra_attr2", FieldKind::kInt, offsetof(MagicRecord, extraAttr) + 2, 2, 1, 0},
    FieldDesc{"extra_attr3", FieldKind::kInt, offsetof(MagicRecord, extraAttr) + 4, 2, 1, 0},
    FieldDesc{"extra_attr4", FieldKind::kInt, offsetof(MagicRecord, extraAttr) + 6, 2, 1, 0},
    FieldDesc{"extra_attr5", FieldKind::kInt, offsetof(MagicRecord, extraAttr) + 8, 2, 1, 0},
    FieldDesc{"extra_attr6", FieldKind::kInt, offsetof(MagicRecord, extraAttr) + 10, 2, 1, 0},
    FieldDesc{"extra_attr7", FieldKind::kInt, offsetof(MagicRecord, extraAttr) + 12, 2, 1, 0},
    FieldDesc{"extra_attr8", FieldKind::kInt, offsetof(MagicRecord, extraAttr) + 14, 2, 1, 0},
    TBL_INT(MagicRecord, function2HitAdd, "function2_hit_add", 0),
    TBL_INT(MagicRecord, function2PowerAdd, "function2_power_add", 0),
    TBL_INT(MagicRecord, function2TimeAdd, "function2_time_add", 0),
    TBL_EFFECT(MagicRecord, effect),
    TBL_INT(MagicRecord, magCutin, "mag_cutin", 0),
};

// Bounds both the bits accepted in a learn_level mask (0 to 5) and the public job numbers (1 to
// 6), which are one higher than the row index.
constexpr std::int32_t kJobs = 6;

// The map holds width * height bytes, row after row, each a light value from 0 to 16. The drawing
// code is given its raw address, so the vector must not be resized while that address is still set
// there.
struct LightState {
  std::int32_t level = 16;
  std::vector<std::uint8_t> map;
  std::int32_t width = 0, height = 0;
  std::int32_t shape = -1;
};

// The learn rows are filled as a side effect of parsing the table, so the two have to be cleared
// and reloaded together.
struct MagicState {
  IndexedPool<MagicRecord> table;
  std::vector<LearnLevelEntry> rows[kJobs];
  LightState light;
};
MagicState& Mg() {
  static MagicState s;
  return s;
}

// The sort is stable, so entries of equal level keep the order in which they were read.
void SortRows() {
  for (auto& row : Mg().rows)
    std::stable_sort(row.begin(), row.end(), [](const LearnLevelEntry& a, const LearnLevelEntry& b) {
      return a.level < b.level;
    });
}

// The keys whose reading depends on other keys, the learn rows and the fixed records.
struct MagicPostRead {
  // Expects the plain fields to be in the record already, since several steps below test or adjust
  // their values.
  void operator()(MagicRecord& r, BlockRef block, std::int32_t code) const {
    if (const char* v = block.Value("damage")) {
      // A single number serves as both ends: "50" gives 50 to 50, while "50, 80" gives 50 to 80.
      std::int32_t d[2] = {0, 0};
      const std::int32_t n = Tbl_SplitIntList(v, d, 2);
      r.damage[0] = n > 0 ? d[0] : 0;
      r.damage[1] = n > 1 ? d[1] : r.damage[0];
    }
    if (r.summonItem == 0) r.summonItem = 5055;
    // Reduces any non-zero value to 1, so the field can be used as a plain flag.
    r.forceBackoff = r.forceBackoff != 0 ? 1 : 0;
    const std::int32_t attrNone = block.Int("attr_none", 0);
    r.effect.attributes[9] = static_cast<std::uint8_t>(attrNone);
    // The kind bit is raised along with the value, so code that tests only the kinds also sees
    // this attribute.
    if (attrNone != 0) r.effect.kinds |= 0x200000u;
    // A magic without a target type works on the value-carrying effects of its block.
    if (r.targetType == 0) r.effect.kinds |= 0x80000000u;
    // Links belong to override chains only; a table record always stands alone.
    r.next = nullptr;
    // This code has fixed targeting whatever its block says: the select type is forced to 0, and a
    // missing effect range becomes 2.
    if (code == 449) {
      r.targetSelectType = 0;
      if (r.effectRange == 0) r.effectRange = 2;
    }
    // Each line is "job mask, level, optional value", and the lowest set bit picks the row. "4,
    // 20, 300" has bit 2 lowest, so it goes to rows[2], which is job 3, with level 20 and value
    // 300.
    block.ForEach("learn_level", [&](const char* value, std::int32_t) {
      std::int32_t v[10] = {};
      const std::int32_t n = Tbl_SplitIntList(value, v, 10);
      if (n < 2) return;
      const auto bits = static_cast<std::uint32_t>(v[0]);
      // The search for the lowest bit below ends only if some bit is set, so an empty mask has to
      // leave here.
      if (bits == 0) return;
      std::int32_t lowest = 0;
      while (!(bits & (1u << lowest))) ++lowest;
      // A mask such as 64, whose lowest bit is 6, belongs to no job row and is dropped.
      if (lowest >= kJobs) return;
      Mg().rows[lowest].push_back(LearnLevelEntry{code, v[1] & 0xFFFF, n >= 3 ? v[2] : 0});
    });
  }
};

const TableShape kMagicShape = [] {
  TableShape shape{"magic"};
  // One more than the highest code, so that a code can be used directly as the index.
  shape.capacity = kMagicMaxCode + 1;
  shape.requireIni = true;
  return shape;
}();

// The table accessors in this file go through here, which gives them the same chain-before-table
// order.
const MagicRecord* MagicTableFind(std::int32_t code, const MagicRecord* chain) { return Tbl_GetMagicRecord(code, chain); }

// An unknown code gives 0, which a caller cannot tell from a field that really holds 0;
// FieldOrMinus1 keeps the two apart.
template <typename F>
std::int32_t MagicTableField(std::int32_t code, const MagicRecord* chain, F MagicRecord::*field) {
  const MagicRecord* r = MagicTableFind(code, chain);
  return r ? static_cast<std::int32_t>(r->*field) : 0;
}

// Looks only in the shared table, with no override chain.
template <typename F>
std::int32_t FieldOrMinus1(std::int32_t code, F MagicRecord::*field) {
  const MagicRecord* r = MagicTableFind(code, nullptr);
  return r ? static_cast<std::int32_t>(r->*field) : -1;
}

}  // namespace

void Tbl_ApplyMagicText(const DefTextScope& text, bool extension) {
  if (extension) {
    // An extension only adds to a base table, so without one it is ignored.
    if (!Mg().table.loaded()) return;
    Mg().table.Apply(text, kMagicShape, kMagicFields, MagicPostRead{}, true);
    // The new learn entries were appended behind the sorted ones, so the rows need sorting again.
    SortRows();
    return;
  }
  // MagicPostRead only appends, so without this a second load would double the learn entries.
  for (auto& row : Mg().rows) row.clear();
  if (!text.ok() || !text.First("ini")) return;
  Mg().table.Apply(text, kMagicShape, kMagicFields, MagicPostRead{});
  SortRows();
}

void Tbl_LoadMagicTable(const char* path) {
  DefTextScope text(path);
  Tbl_ApplyMagicText(text, false);
}

void Tbl_AddMagicTable(const char* path) {
  DefTextScope text(path);
  Tbl_ApplyMagicText(text, true);
}

// The light state shares the same static object but is left alone here.
void Tbl_ClearMagicTable() {
  Mg().table.Clear();
  for (auto& row : Mg().rows) row.clear();
}

bool Tbl_IsMagicTableLoaded() { return Mg().table.loaded(); }

// Adds one record without any text, creating an empty table first if none is loaded. It bypasses
// MagicPostRead, so no defaults are settled and no learn entries are made.
bool Tbl_PutMagicRecord(const MagicRecord& record) {
  if (record.code < 1 || record.code > kMagicMaxCode) return false;
  if (!Mg().table.loaded()) Mg().table.Reset(kMagicMaxCode + 1);
  MagicRecord copy = record;
  // The source may be a link of some chain; copying its pointer would tie the table to memory that
  // Tbl_FreeMagicChain deletes.
  copy.next = nullptr;
  return Mg().table.Put(record.code, copy);
}
std::int32_t Tbl_GetMagicCount() { return Mg().table.count(); }

// The first match wins, so entries nearer the head hide later ones with the same code.
const MagicRecord* Tbl_FindInMagicChain(const MagicRecord* chain, std::int32_t code) {
  // Chains are short; the bound only keeps a damaged one from looping.
  for (std::int32_t n = 0; chain != nullptr && n < 100000; chain = chain->next, ++n)
    if (chain->code == code) return chain;
  return nullptr;
}

const MagicRecord* Tbl_GetMagicRecord(std::int32_t code, const MagicRecord* chain) {
  // The chain is tried before the range check, so it can answer for codes the table would refuse.
  // A chain without the code falls through to the table.
  if (chain != nullptr)
    if (const MagicRecord* r = Tbl_FindInMagicChain(chain, code)) return r;
  if (code < 1 || code > kMagicMaxCode) return nullptr;
  return Mg().table.Get(code);
}

// Puts a heap copy at the head, where it overrides any older entry of the same code. The holder
// owns the chain and must release it with Tbl_FreeMagicChain.
void Tbl_AddToMagicChain(MagicRecord** holder, const MagicRecord& record) {
  if (holder == nullptr) return;
  auto* copy = new MagicRecord(record);
  // Replaces whatever link came with the copied record, so only this holder's chain is continued.
  copy->next = *holder;
  *holder = copy;
}

// Only for chains built by Tbl_AddToMagicChain, since each link is deleted. The holder ends up
// null, so a second call does nothing.
void Tbl_FreeMagicChain(MagicRecord** holder) {
  if (holder == nullptr) return;
  MagicRecord* r = *holder;
  while (r != nullptr) {
    // The link has to be saved before the record holding it is deleted.
    MagicRecord* next = r->next;
    delete r;
    r = next;
  }
  *holder = nullptr;
}

std::int32_t Tbl_GetMagicType(std::int32_t c, const MagicRecord* ch) { return MagicTableField(c, ch, &MagicRecord::type); }
std::int32_t Tbl_GetMagicAttribute(std::int32_t c, const MagicRecord* ch) { return MagicTableField(c, ch, &MagicRecord::attribute); }
std::int32_t Tbl_GetMagicCastAct(std::int32_t c, const MagicRecord* ch) { return MagicTableField(c, ch, &MagicRecord::castAct); }
std::int32_t Native_GetMagicCastAct(std::int32_t code) { return Tbl_GetMagicCastAct(code); }
std::int32_t Tbl_GetMagicCenterRange(std::int32_t c, const MagicRecord* ch) {
  return MagicTableField(c, ch, &MagicRecord::centerRange);
}
// Points inside the record found, so it lives only as long as that table entry or chain link.
const EffectBlock* Tbl_GetMagicEffectBlock(std::int32_t c, const MagicRecord* ch) {
  const MagicRecord* r = MagicTableFind(c, ch);
  return r ? &r->effect : nullptr;
}
std::int32_t Tbl_GetMagicNameId(std::int32_t c, const MagicRecord* ch) { return MagicTableField(c, ch, &MagicRecord::name); }
std::int32_t Tbl_GetMagicExpend(std::int32_t c, const MagicRecord* ch) { return MagicTableField(c, ch, &MagicRecord::expend); }
std::int32_t Tbl_GetMagicAttackRange(std::int32_t c, const MagicRecord* ch) {
  return MagicTableField(c, ch, &MagicRecord::attackRange);
}
std::int32_t Tbl_GetMagicEffectRange(std::int32_t c, const MagicRecord* ch) {
  return MagicTableField(c, ch, &MagicRecord::effectRange);
}
std::uint32_t Tbl_GetMagicEffectFlags(std::int32_t c, const MagicRecord* ch) {
  const MagicRecord* r = MagicTableFind(c, ch);
  return r ? r->effect.kinds : 0;
}
std::uint32_t Tbl_GetMagicStatusFlags(std::int32_t c, const MagicRecord* ch) {
  const MagicRecord* r = MagicTableFind(c, ch);
  return r ? r->effect.status : 0;
}
std::int32_t Tbl_GetMagicTargetSelect(std::int32_t c, const MagicRecord* ch) {
  return MagicTableField(c, ch, &MagicRecord::targetSelectType);
}
const char* Tbl_GetMagicNameText(std::int32_t code) {
  const MagicRecord* r = MagicTableFind(code, nullptr);
  // Name 1 stands in both for an unknown code and for a record without a name.
  return Text_GetName(r && r->name != 0 ? r->name : 1);
}

// This and the next two answer -1 for an unknown code, since 0 is a possible field value.
std::int32_t Tbl_GetMagicTargetType(std::int32_t skill) { return FieldOrMinus1(skill, &MagicRecord::targetType); }
std::int32_t Tbl_GetMagicSelectType(std::int32_t skill) { return FieldOrMinus1(skill, &MagicRecord::targetSelectType); }
std::int32_t Tbl_GetMagicAttackRange(std::int32_t skill) { return FieldOrMinus1(skill, &MagicRecord::attackRange); }
// Unlike the three above, an unknown code gives 0 here.
std::int32_t Tbl_GetMagicEffectRange(std::int32_t skill) { return MagicTableField(skill, nullptr, &MagicRecord::effectRange); }

bool Tbl_IsSpecialMagic(std::int32_t code) {
  return code == 78 || code == 85 || code == 402 || code == 404 || code == 447;
}

// The cost grows linearly from level 1: with learnExp 100 and learnExpAdd 50, level 3 costs 2 * 50
// + 100 = 200. At maxLevel and beyond there is nothing left to learn, so the answer is 0.
std::int32_t Tbl_GetMagicLearnExp(std::int32_t code, std::int32_t level) {
  const MagicRecord* r = MagicTableFind(code, nullptr);
  if (level == 0 || r == nullptr || level >= r->maxLevel) return 0;
  const std::uint32_t v = static_cast<std::uint32_t>(level - 1) * static_cast<std::uint32_t>(r->learnExpAdd) +
                          static_cast<std::uint32_t>(r->learnExp);
  // The comparison is unsigned, so a negative sum wraps to a large number and also ends at the
  // 30000 cap.
  return v > 30000u ? 30000 : static_cast<std::int32_t>(v);
}

// With damageLevelAdd 10, level 3 gives 2 * 10 + 1 = 21. Levels 0 and 1 and unknown codes give the
// neutral 1.
std::int32_t Tbl_GetMagicLevelFactor(std::int32_t code, std::int32_t level, const MagicRecord* chain) {
  const MagicRecord* r = MagicTableFind(code, chain);
  if (level == 0 || level == 1 || r == nullptr) return 1;
  return (level - 1) * r->damageLevelAdd + 1;
}

// Half the bonus plus a percentage of the average damage is added to both ends. For 100 to 200,
// damageLevelAdd 10, level 3 and bonus 20, that is 10 + 150 * 10 * 2 / 100 = 40, giving 140 to
// 240.
void Tbl_GetMagicDamage(std::int32_t code, std::int32_t level, std::int32_t bonus, std::int32_t* min,
                        std::int32_t* max, const MagicRecord* chain) {
  std::int32_t lo = 0, hi = 0;
  const MagicRecord* r = MagicTableFind(code, chain);
  if (level != 0 && r != nullptr) {
    lo = r->damage[0];
    hi = r->damage[1];
    // A magic with no maximum damage gets neither the bonus nor the level growth, so it does not
    // start doing damage as it levels.
    if (hi != 0) {
      std::int64_t e = static_cast<std::int64_t>(static_cast<std::uint32_t>(bonus) / 2u);
      if (level >= 2) e += (static_cast<std::int64_t>((lo + hi) >> 1) * r->damageLevelAdd * (level - 1)) / 100;
      lo = static_cast<std::int32_t>(lo + e);
      hi = static_cast<std::int32_t>(hi + e);
    }
  }
  if (min) *min = lo;
  if (max) *max = hi;
}

// Differs from Tbl_GetMagicDamage: the level adds a flat amount, and only when the base maximum is
// 0, while half the bonus counts only with kind bit 0x20000000. Base 0, damageLevelAdd 5, level 4
// and bonus 21 give 15, or 25 with the bit set.
void Tbl_GetMagicDamageMax(std::int32_t code, std::int32_t level, std::int32_t bonus, std::int32_t* out,
                           const MagicRecord* chain) {
  std::int32_t v = 0;
  const MagicRecord* r = MagicTableFind(code, chain);
  if (level != 0 && r != nullptr) {
    v = r->damage[1];
    if (v == 0 && level > 1) v += (level - 1) * r->damageLevelAdd;
    if (r->effect.kinds & 0x20000000u) v += static_cast<std::int32_t>(static_cast<std::uint32_t>(bonus) / 2u);
  }
  if (out) *out = v;
}

// An extra hit comes every damageTimesAddLevel levels: 2 base hits with a step of 3 give 2 + 6 / 3
// = 4 at level 7. The result is capped at 64.
std::int32_t Tbl_GetMagicHitCount(std::int32_t code, std::int32_t level, const MagicRecord* chain) {
  const MagicRecord* r = MagicTableFind(code, chain);
  if (level == 0 || r == nullptr) return 1;
  std::int64_t n = r->damageTimes != 0 ? r->damageTimes : 1;
  // A step of 0 means no growth with level, and the test also keeps it from being used as a
  // divisor.
  if (r->damageTimesAddLevel != 0) n += (level - 1) / r->damageTimesAddLevel;
  return static_cast<std::int32_t>(std::min<std::int64_t>(n, 64));
}

std::int32_t Tbl_GetMagicHitDelay(std::int32_t code, std::int32_t level, const MagicRecord* chain) {
  const std::int32_t hits = Tbl_GetMagicHitCount(code, level, chain);
  if (hits <= 1 || level == 0) return 500;
  const MagicRecord* r = MagicTableFind(code, chain);
  if (r == nullptr) return 500;
  // For a magic with an area, the delay does not depend on the number of hits.
  if (r->effectRange != 0) return r->damageShowDelay ? 200 : 500;
  // Without an area the time grows with the hits: 4 hits give 800.
  return hits * 200;
}

// The same rule as Tbl_GetMagicHitDelay, except that damageShowDelay is ignored, so a magic with
// an area always gives 500.
std::int32_t Tbl_GetMagicSingleHitDelay(std::int32_t code, std::int32_t level, const MagicRecord* chain) {
  const std::int32_t hits = Tbl_GetMagicHitCount(code, level, chain);
  if (hits <= 1 || level == 0) return 500;
  const MagicRecord* r = MagicTableFind(code, chain);
  return r != nullptr && r->effectRange == 0 ? hits * 200 : 500;
}

// Linear from level 1: spcStart 10 and spcUp 3 give 22 at level 5. Levels outside 1 to 50 give 0.
std::int32_t Tbl_GetMagicSpecial(const MagicRecord* r, std::int32_t level) {
  if (r == nullptr || level < 1 || level > 50) return 0;
  return (level - 1) * r->spcUp + r->spcStart;
}

// Level 1 earns no bonus, as each value is multiplied by level - 1. Each output may be null; those
// passed are always written, with 0 for a null record or a level outside 1 to 50.
void Tbl_GetMagicLevelBonus(const MagicRecord* r, std::int32_t level, std::int32_t* hit, std::int32_t* power,
                            std::int32_t* time) {
  const bool ok = r != nullptr && level >= 1 && level <= 50;
  if (hit) *hit = ok ? (level - 1) * r->function2HitAdd : 0;
  if (power) *power = ok ? (level - 1) * r->function2PowerAdd : 0;
  if (time) *time = ok ? (level - 1) * r->function2TimeAdd : 0;
}

std::int32_t Tbl_GetMagicAttackDelay(std::int32_t code, std::int32_t level, std::int32_t defaultDelay,
                                     const MagicRecord* chain) {
  const MagicRecord* r = MagicTableFind(code, chain);
  if (r == nullptr || level < 1 || level > 50) return defaultDelay;
  // Levels 1 and 2 use the first two entries, and every level from 3 up shares the third.
  const std::int32_t d = r->attackDelay[level >= 3 ? 2 : level - 1];
  // An entry of 0 counts as not set and gives way to the caller's default.
  return d != 0 ? d : defaultDelay;
}

std::int32_t Tbl_MagicMatchesFlags(std::uint32_t mask, std::uint32_t mask2, std::int32_t code) {
  const MagicRecord* r = MagicTableFind(code, nullptr);
  // MagicPostRead sets this top bit for a magic without a target type, and such a magic never
  // matches.
  if (r == nullptr || (r->effect.kinds & 0x80000000u)) return 0;
  // Bit 0x40000000 opens its own word for matching: kinds 0x40000004 matches mask 4, while kinds 4
  // alone does not. The second word works the same way with its own mask.
  if ((r->effect.kinds & 0x40000000u) && (r->effect.kinds & mask)) return 1;
  if ((r->effect.kinds2 & 0x40000000u) && (r->effect.kinds2 & mask2)) return 1;
  return 0;
}

// Rows are sorted by level, so a code listed more than once for a job gives its lowest level. The
// pointer aims into the row and must not be kept across a load or clear.
const LearnLevelEntry* Tbl_FindLearnLevel(std::int32_t job, std::int32_t code) {
  if (job < 1 || job > kJobs || code > 2002) return nullptr;
  for (const LearnLevelEntry& e : Mg().rows[job - 1])
    if (e.code == code) return &e;
  return nullptr;
}

std::int32_t Tbl_GetLearnRowCount(std::int32_t job) {
  return job < 1 || job > kJobs ? 0 : static_cast<std::int32_t>(Mg().rows[job - 1].size());
}

// Bit 0 of the server flags gives 12 outright, before the skill array is looked at. Otherwise
// entry 266 decides: 0 gives 0, and 3 gives 5. A non-null array must hold at least 267 entries.
std::int32_t Tbl_GetExpandLevel(const std::uint8_t* skillLevels) {
  if (State_GetServerFlags() & 1u) return 12;
  if (skillLevels == nullptr || skillLevels[266] == 0) return 0;
  return skillLevels[266] + 2;
}

// ---- light ----

void Tbl_SetLightLevel(std::int32_t level) {
  LightState& l = Mg().light;
  // Without a map the request is dropped and the stored level does not change.
  if (l.map.empty()) return;
  level = std::clamp(level, 0, 16);
  // An unchanged level skips the refill, so whatever was written into the map since then stays;
  // Tbl_BuildLightMap has to work around this test.
  if (level != l.level) {
    std::fill(l.map.begin(), l.map.end(), static_cast<std::uint8_t>(level));
    Gfx_FillShadeMap(level);
  }
  l.level = level;
}

std::int32_t Tbl_GetLightLevel() { return Mg().light.level; }

// Returns the brightest value along a horizontal span centred on x, so something partly in the
// light counts as lit. At full light, or without a map, the answer is 16 without sampling.
std::int32_t Tbl_SampleLightMap(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t scale) {
  const LightState& l = Mg().light;
  if (l.level >= 16 || l.map.empty() || l.width < 2) return 16;
  const std::uint32_t s = static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(scale)) & 0xFFFFFFFF);
  const std::int64_t half = (static_cast<std::int64_t>(width) * ((s >> 1) & 0x7FFF7FFFu)) >> 17;
  const std::int64_t left = std::max<std::int64_t>(0, x - half);
  const std::int64_t right = std::min<std::int64_t>(l.width - 2, x + half);
  // A span wholly off the side of the screen is dark, whereas a row above or below is read from
  // the nearest edge.
  if (l.height <= 0 || left > right) return 0;
  y = std::clamp(y, 0, l.height - 1);
  std::uint8_t best = 0;
  const std::uint8_t* row = l.map.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(l.width);
  // Every second pixel is read, which is why the right end stops at width - 2.
  for (std::int64_t i = left; i <= right; i += 2) best = std::max(best, row[i]);
  return best;
}

void Tbl_BuildLightMap() {
  LightState& l = Mg().light;
  // A negative size would become an enormous count once converted to size_t.
  const std::int32_t w = std::max(Gfx_GetScreenWidth(), 0), h = std::max(Gfx_GetScreenHeight(), 0);
  // Detaches the old map first, because the assign below may free the memory the drawing code
  // points at.
  Gfx_SetShadeMap(nullptr);
  l.map.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  l.width = w;
  l.height = h;
  if (l.map.empty()) return;
  Gfx_SetShadeMap(l.map.data());
  Gfx_SetShadeMapSpan(0, 0, w, h);
  // The new map is all zeros and the level has not changed, so Tbl_SetLightLevel would skip the
  // fill. Storing a different level first forces it: 16 becomes 0 for a moment, then the call
  // fills the map with 16.
  const std::int32_t level = l.level;
  l.level = level == 0 ? 1 : 0;  // so that the refill happens
  Tbl_SetLightLevel(level);
}

// Sets the level and the map contents separately, so the two can differ, unlike in
// Tbl_SetLightLevel. If no map exists, a 64 by 64 one is made here without being handed to the
// drawing code.
void Tbl_SetLightState(std::int32_t level, std::int32_t mapValue) {
  LightState& l = Mg().light;
  if (l.map.empty()) {
    l.width = l.height = 64;
    l.map.assign(64 * 64, 0);
  }
  l.level = std::clamp(level, 0, 16);
  std::fill(l.map.begin(), l.map.end(), static_cast<std::uint8_t>(std::clamp(mapValue, 0, 16)));
  // The bytes were changed directly, so the drawing code has to be told.
  Gfx_NoteShadeMapWritten();
}

void Tbl_LoadLight() {
  // Set before the build, because Tbl_BuildLightMap keeps whatever level it finds.
  Mg().light.level = 16;
  Tbl_BuildLightMap();
  Mg().light.shape = Shape_LookupName("shape\\light.shp");
}

std::int32_t Tbl_GetLightShape() { return Mg().light.shape; }
void Tbl_SetLightShape(std::int32_t shape) { Mg().light.shape = shape; }

namespace {
constexpr std::uint32_t kLitGround = 0x10C000u;    // ground spans shaded by the light map
constexpr std::uint32_t kPlainGround = 0x4000u;
constexpr std::uint32_t kLitDecal = 0x10E000u;     // a shape lying on the ground, shaded
constexpr std::uint32_t kPlainDecal = 0x6000u;
constexpr std::uint32_t kLightSpan = 0x44000u;     // a shape added into the light map
constexpr std::uint32_t kLightSpanZoomed = 0x8044000u;
bool BelowFullLight() { return Mg().light.level < 16; }
}  // namespace

std::intptr_t Tbl_DrawLit(DrawCommand* frame) {
  if (frame == nullptr) return 0;
  // Overwrites the caller's flags, so the choice between shaded and plain ground is made afresh on
  // each draw.
  frame->flags = BelowFullLight() ? kLitGround : kPlainGround;
  intptr_t result = 0;
  DrawListEntry* e = Gfx_AddDrawCommand(frame, &result);
  // The result is the queued entry's address when there is one, otherwise the value the call left
  // in result.
  return e ? reinterpret_cast<std::intptr_t>(e) : result;
}

std::intptr_t Tbl_DrawLitAt(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t frame) {
  // Auxiliary word 0: the ground of the current depth table.
  return Gfx_DrawShapeTinted(BelowFullLight() ? kLitDecal : kPlainDecal, x, y, frame, z, 0, 0);
}

std::intptr_t Tbl_DrawLight(std::int32_t x, std::int32_t y, std::int32_t scale, std::int32_t size) {
  const LightState& l = Mg().light;
  // At full light there is nothing to brighten, and a negative shape means none has been set.
  if (l.level >= 16 || l.shape < 0 || size > 2) return 0;
  // Frames run opposite to size: size 2 uses the first frame of the shape, 1 the second and 0 the
  // third.
  const std::int32_t frame = l.shape + 2 - size;
  // Both 0 and 0x10000 mean unscaled and take the plain draw.
  if (scale != 0 && scale != 0x10000)
    return Gfx_DrawShapeZoomed(kLightSpanZoomed, x, y, frame, 0, 0, 0, scale, scale);
  return Gfx_DrawShapeTinted(kLightSpan, x, y, frame, 0, 0, 0);
}

std::string Tbl_DescribeMagicRecord(std::int32_t code) {
  const MagicRecord* r = MagicTableFind(code, nullptr);
  if (r == nullptr) return "";
  std::string s = Tbl_FormatFields(kMagicFields, r, sizeof *r);
  // Damage is added by hand because MagicPostRead reads it, not the field table.
  s += " damage=" + std::to_string(r->damage[0]) + "," + std::to_string(r->damage[1]) +
       " summon_item=" + std::to_string(r->summonItem);
  // Adds one part for each job that can learn the magic, such as " learn3=20,300" for job 3 at
  // level 20 with value 300.
  for (std::int32_t job = 1; job <= kJobs; ++job)
    if (const LearnLevelEntry* e = Tbl_FindLearnLevel(job, code))
      s += " learn" + std::to_string(job) + "=" + std::to_string(e->level) + "," + std::to_string(e->value);
  return s;
}
