// The level, attribute-level and AI tables and the day and night light (see level_tables.h).

#include "client/tables/level_tables.h"

#include <algorithm>
#include <cstddef>
#include <ctime>

#include "client/tables/table_store.h"

namespace {

// Parses definition text into four in-memory tables (character and soldier experience lists,
// attribute rows, AI records) and answers bounds-checked lookups, alongside a day and night light
// rule that uses no table. The load functions open a file and hand its text to the matching apply
// function, which empties its table before checking the text, so a failed read leaves nothing
// stale behind. The level lists are filled in strict index order, while the attribute and AI
// tables share one template that places blocks by code. All tables sit in a single static state
// reached through L(), and record lookups return pointers straight into it.
struct LevelState {
  LevelUpList exp;
  LevelUpList soldierExp;
  std::vector<AttrLevelRow> attrRows;
  std::vector<AiRecord> ai;
};
LevelState& L() {
  static LevelState s;
  return s;
}

// Rows and records beyond this are refused whatever the [ini] block asks for.
constexpr std::int32_t kMaxRows = 10000;

// Maps text keys to members, with the value for a missing key last; the same array drives both the
// reading and the describe line, so a new member needs an entry here to appear in either.
const FieldDesc kAttrFields[] = {
    TBL_INT(AttrLevelRow, str, "str", 1),   TBL_INT(AttrLevelRow, intel, "int", 1),
    TBL_INT(AttrLevelRow, mind, "mind", 1), TBL_INT(AttrLevelRow, con, "con", 1),
    TBL_INT(AttrLevelRow, dex, "dex", 1),   TBL_INT(AttrLevelRow, leader, "leader", 1),
};

const FieldDesc kAiFields[] = {
    TBL_INT(AiRecord, ratioLock, "ai_ratio_lock", 20),
    TBL_INT(AiRecord, ratioCast, "ai_ratio_cast", 20),
    TBL_INT(AiRecord, ratioCheckStatus, "ai_ratio_checkstatus", 20),
    TBL_INT(AiRecord, magicStatus, "ai_magic_status", 0),
    TBL_INT(AiRecord, ratioCheckHp, "ai_ratio_checkhp", 20),
    TBL_INT(AiRecord, magicHp, "ai_magic_hp", 0),
    TBL_INT(AiRecord, magicHpPerc, "ai_magic_hp_perc", 10),
    TBL_INT(AiRecord, ratioEscape, "ai_ratio_escape", 10),
    TBL_INT(AiRecord, escapeHp, "ai_escape_hp", 10),
    TBL_INT(AiRecord, ratioHpLow, "ai_ratio_hplow", 60),
    TBL_INT(AiRecord, hpLowPercent, "ai_hplow_percent", 15),
    TBL_INT(AiRecord, attackOther, "ai_attack_other", 0),
    TBL_INT(AiRecord, moveRange, "ai_move_range", 0),
    TBL_INT(AiRecord, lockLeaderTarget, "ai_lock_leader_target", 10),
    TBL_INT(AiRecord, lockAttackLeader, "ai_lock_attack_leader", 10),
    TBL_INT(AiRecord, returnRatio, "ai_return_ratio", 20),
    TBL_INT(AiRecord, returnRange, "ai_return_range", 10),
};

// Rows 0..key + 1 of the first [ini] block's key; row 0 alone without one.
std::size_t RowsFromIni(const DefTextScope& text, const char* key) {
  const BlockRef ini = text.First("ini");
  if (!ini) return 1;
  // A missing key reads as 0 and so still gives two rows, 0 and 1.
  const std::int32_t max = ini.Int(key, 0);
  if (max < 0) return 1;
  // The clamp comes before the addition, so a huge number cannot overflow: 5 gives 7 rows (0 to
  // 6), and anything from 9998 up gives 10000.
  return static_cast<std::size_t>(std::min(max, kMaxRows - 2) + 2);
}

// Fills records by the block's key; blocks without it or outside the rows are skipped.
template <class R>
void FillRows(const DefTextScope& text, const char* blockName, const char* codeKey, const char* iniKey,
              std::span<const FieldDesc> fields, std::vector<R>& rows) {
  // Every row starts zeroed, and rows that no block names stay that way, so a lookup there gives a
  // record of zeros rather than null or the field defaults.
  rows.assign(RowsFromIni(text, iniKey), R{});
  for (BlockRef block : text.Blocks(blockName)) {
    const std::int32_t code = block.Int(codeKey, -1);
    if (block.Value(codeKey) == nullptr || code < 0 || static_cast<std::size_t>(code) >= rows.size()) continue;
    R& r = rows[static_cast<std::size_t>(code)];
    // Resetting first means a repeated code replaces the earlier block completely instead of
    // merging with it.
    r = R{};
    Tbl_ApplyFields(block, fields, &r, sizeof r);
  }
}

}  // namespace

std::int32_t Tbl_ReadLevelList(BlockRef block, LevelUpList& out) {
  out = LevelUpList{};
  if (!block) return 0;
  const std::int32_t n = block.Int("item_max", 0);
  if (n <= 0) return 0;
  const std::int32_t max = std::min(n, kMaxRows);
  // One extra slot lets a level index the vector directly; item_max = 3 allocates slots 0 to 3.
  out.values.assign(static_cast<std::size_t>(max) + 1, 0);
  std::int32_t last = 0;
  block.ForEach("level", [&](const char* value, std::int32_t) {
    std::int32_t pair[2] = {0, 0};
    if (Tbl_SplitIntList(value, pair, 2) < 2) return;
    if (pair[0] != last + 1 || pair[0] > max) return;
    out.values[static_cast<std::size_t>(pair[0])] = pair[1];
    last = pair[0];
  });
  // The count is the last index taken, not item_max, so allocated slots past it answer kNoLevelExp
  // instead of their filler 0.
  out.count = last;
  return last;
}

void Tbl_LoadLevelUpTable(const char* path) {
  L().exp = LevelUpList{};
  L().soldierExp = LevelUpList{};
  DefTextScope text(path);
  Tbl_ApplyLevelUpText(text);
}

void Tbl_ApplyLevelUpText(const DefTextScope& text) {
  L().exp = LevelUpList{};
  L().soldierExp = LevelUpList{};
  if (!text.ok()) return;
  // The two lists are independent: a missing block empties only its own list.
  Tbl_ReadLevelList(text.First("exp"), L().exp);
  Tbl_ReadLevelList(text.First("soldier_exp"), L().soldierExp);
}

std::int32_t Tbl_GetLevelUpExp(std::int32_t level) { return L().exp.Get(level); }
std::int32_t Tbl_GetSoldierLevelExp(std::int32_t level) { return L().soldierExp.Get(level); }
std::int32_t Tbl_GetSoldierLevelUpExp(std::int32_t level) { return Tbl_GetSoldierLevelExp(level); }
std::int32_t Tbl_GetLevelUpCount() { return L().exp.count; }
std::int32_t Tbl_GetSoldierLevelCount() { return L().soldierExp.count; }

void Tbl_LoadAttrLevelTable(const char* path) {
  DefTextScope text(path);
  Tbl_ApplyAttrLevelText(text);
}

void Tbl_ApplyAttrLevelText(const DefTextScope& text) {
  L().attrRows.clear();
  if (!text.ok()) return;
  FillRows(text, "type", "attr_level", "type_max", kAttrFields, L().attrRows);
}

// The pointer aims into the vector, so it must not be kept across a reload or
// Tbl_ClearLevelTables.
const AttrLevelRow* Tbl_GetAttrLevelRow(std::int32_t level) {
  const auto& rows = L().attrRows;
  return level < 0 || static_cast<std::size_t>(level) >= rows.size() ? nullptr : &rows[static_cast<std::size_t>(level)];
}
std::int32_t Tbl_GetAttrLevelRowCount() { return static_cast<std::int32_t>(L().attrRows.size()); }

void Tbl_LoadAiTable(const char* path) {
  DefTextScope text(path);
  Tbl_ApplyAiText(text);
}

void Tbl_ApplyAiText(const DefTextScope& text) {
  L().ai.clear();
  if (!text.ok()) return;
  FillRows(text, "ai", "code", "ai_max", kAiFields, L().ai);
}

const AiRecord* Tbl_GetAiRecord(std::int32_t code) {
  const auto& rows = L().ai;
  return code < 0 || static_cast<std::size_t>(code) >= rows.size() ? nullptr : &rows[static_cast<std::size_t>(code)];
}
std::int32_t Tbl_GetAiRecordCount() { return static_cast<std::int32_t>(L().ai.size()); }

void Tbl_ClearLevelTables() { L() = LevelState{}; }

// Integer division moves the light one step every 20 seconds: 300 gives 16, 320 gives 15, 519
// gives 6 and 520 gives 5. The rise mirrors it, from 5 at 2700 to 15 at 2919, then 16.
std::int32_t Tbl_DayNightLightOfCycle(std::int32_t s) {
  if (s < 300) return 16;
  if (s < 520) return 16 - (s - 300) / 20;
  if (s < 2700) return 5;
  if (s < 2920) return 5 + (s - 2700) / 20;
  return 16;
}

std::int32_t Tbl_GetDayNightLight(std::int32_t time) {
  const std::time_t t = time;
  std::tm parts{};
  // UTC stands in when local time cannot be worked out, and full light when neither conversion
  // succeeds.
  if (localtime_r(&t, &parts) == nullptr && gmtime_r(&t, &parts) == nullptr) return 16;
  // Cycles start at even local hours: 02:08:00 is 7680 seconds into the day, 480 into the cycle,
  // which gives 16 - 180 / 20 = 7.
  const std::int32_t s = (parts.tm_sec + 60 * parts.tm_min + 3600 * parts.tm_hour) % 7200;
  return Tbl_DayNightLightOfCycle(s);
}

std::string Tbl_DescribeLevelUp(std::int32_t level) {
  // The bounds are tested here because the getter would answer kNoLevelExp outside the list, and
  // that number would be printed as if it were real experience.
  const bool character = level >= 1 && level <= L().exp.count;
  const bool soldier = level >= 1 && level <= L().soldierExp.count;
  if (!character && !soldier) return "";
  std::string s;
  if (character) s += "exp=" + std::to_string(Tbl_GetLevelUpExp(level));
  if (soldier) s += std::string(s.empty() ? "" : " ") + "soldier_exp=" + std::to_string(Tbl_GetSoldierLevelExp(level));
  return s;
}

std::string Tbl_DescribeAttrLevelRow(std::int32_t level) {
  const AttrLevelRow* r = Tbl_GetAttrLevelRow(level);
  return r == nullptr ? "" : Tbl_FormatFields(kAttrFields, r, sizeof *r);
}

std::string Tbl_DescribeAiRecord(std::int32_t code) {
  const AiRecord* r = Tbl_GetAiRecord(code);
  return r == nullptr ? "" : Tbl_FormatFields(kAiFields, r, sizeof *r);
}
