// Soldier job, soul set, city guard and history battle tables (see soldier_tables.h).

#include "client/tables/soldier_tables.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "client/tables/text_tables.h"
#include "client/tables/rules.h"
#include "client/tables/stage_table.h"
#include "client/tables/table_store.h"
#include "engine/platform/errors.h"

namespace {

using J = JobUpRecord;
using X = ChangeItemRecord;
using H = HistoryBattleRecord;

// Loads job-up, change-item, soul set, city guard and history battle records and answers lookups
// by code or map. Field lists describe the plain keys; post-read steps parse the repeated or
// composite lines that the lists do not cover. A load whose text is not open leaves the old table
// in place; otherwise the table is cleared and refilled. The history load also marks stage records
// and fills two map indexes, which the force name and colour functions use, so the stage table has
// to be loaded before it.
const FieldDesc kJobUpFields[] = {
    TBL_INT(J, code, "code", 0),
    TBL_INT(J, dovType, "dov_type", 0),
    TBL_INT(J, level, "level", 0),
};
// Used for printing only: JobUpPost fills these two arrays, because the text holds the pairs in
// repeated "new_job" lines.
const FieldDesc kJobUpShown[] = {
    TBL_LIST(J, newJobFirst, "new_job_first", FieldKind::kList),
    TBL_LIST(J, newJobSecond, "new_job_second", FieldKind::kList),
};
// Splits the "new_job" pairs into two parallel arrays: a first line "3,7" puts 3 in newJobFirst[0]
// and 7 in newJobSecond[0].
struct JobUpPost {
  void operator()(J& r, BlockRef block, std::int32_t) const {
    std::int32_t n = 0;
    block.ForEach("new_job", [&](const char* value, std::int32_t) {
      // A line without a comma is skipped without using up a slot, so the pairs stay packed from
      // index 0; pairs after the eighth are ignored.
      if (n >= 8 || std::strchr(value, ',') == nullptr) return;
      std::int32_t v[2] = {};
      Tbl_SplitIntList(value, v, 2);
      r.newJobFirst[n] = v[0];
      r.newJobSecond[n] = v[1];
      ++n;
    });
  }
};

const FieldDesc kChangeItemFields[] = {
    TBL_INT(X, code, "code", 0),           TBL_INT(X, dovCode, "dov_code", 0),
    TBL_INT(X, dovLevel, "dov_level", 0),  TBL_INT(X, itemCode, "item_code", 0),
    TBL_INT(X, newJobItem, "new_job_item", 0),
};

const FieldDesc kSoulSetFields[] = {
    TBL_INT(SoulSetRecord, code, "code", 0),
    TBL_INT(SoulSetRecord, mapCode, "map_code", 0),
    TBL_INT(SoulSetRecord, battleMap1, "battle_map_1", 0),
    TBL_INT(SoulSetRecord, battleMap2, "battle_map_2", 0),
};
// Describes the positions for printing; they are kept in pixels, after ReadCellPos has converted
// them.
const FieldDesc kSoulSetShown[] = {
    TBL_LIST(SoulSetRecord, battleMapPos, "battle_map_pos", FieldKind::kList),
    TBL_LIST(SoulSetRecord, pos1, "battle_pos_1", FieldKind::kList),
    TBL_LIST(SoulSetRecord, pos2, "battle_pos_2", FieldKind::kList),
};

// The "guard_data" lines are missing here because CityGuardPost reads them.
const FieldDesc kCityGuardFields[] = {
    TBL_INT(CityGuardRecord, city, "city", 0),
    TBL_LIST(CityGuardRecord, selectRole, "select_role", FieldKind::kList),
    TBL_LIST(CityGuardRecord, selectRole2, "select_role2", FieldKind::kList),
};

const FieldDesc kHistoryFields[] = {
    TBL_INT(H, code, "code", 0),
    TBL_INT(H, type, "type", 0),
    TBL_INT(H, enterMap, "enter_map", 0),
    TBL_INT(H, battleMap, "battle_map", 0),
    TBL_INT(H, cost, "cost", 0),
    TBL_INT(H, honor, "honor", 0),
    TBL_INT(H, levelMin, "level_min", 0),
    TBL_INT(H, levelMax, "level_max", 0),
    TBL_INT(H, limitPlayer, "limit_player", 0),
    TBL_INT(H, leftCountry, "left_country", 0),
    TBL_LIST(H, leftRebornArea, "left_reborn_area", FieldKind::kExactList),
    TBL_INT(H, rightCountry, "right_country", 0),
    TBL_LIST(H, rightRebornArea, "right_reborn_area", FieldKind::kExactList),
    TBL_INT(H, cmdStart, "cmd_start", 0),
    TBL_INT(H, cmdLoop, "cmd_loop", 0),
    TBL_INT(H, rewardMinPlayer, "reward_min_player", 0),
    TBL_INT(H, rewardMinScore, "reward_min_score", 0),
    TBL_LIST(H, rewardItem, "reward_item", FieldKind::kExactList),
    TBL_INT(H, rewardHonor, "reward_honor", 0),
    TBL_INT(H, noDisplayOnBoard, "no_display_on_board", 0),
    TBL_INT(H, rewardWinRscore, "reward_win_rscore", 0),
    TBL_INT(H, rewardLoseRscore, "reward_lose_rscore", 0),
    TBL_INT(H, rewardWinScore, "reward_win_score", 0),
    TBL_INT(H, rewardLoseScore, "reward_lose_score", 0),
    TBL_INT(H, rewardKillPlayer, "reward_kill_player", 0),
};
// Kept apart from kHistoryFields because the text gives colours as "r,g,b", which ColourOf packs
// into one number; this list just prints the result.
const FieldDesc kHistoryShown[] = {
    TBL_INT(H, leftColor, "left_color", 0),
    TBL_INT(H, rightColor, "right_color", 0),
};

// Parts of a comma list (empty parts count).
std::int32_t CountParts(const char* text) {
  // Starts at 1, so an empty text counts as one part and "1,,3" as three.
  std::int32_t parts = 1;
  for (const char* p = text; *p; ++p) parts += *p == ',';
  return parts;
}

// Exactly three values r, g, b -> RGB565; 0 otherwise.
std::uint16_t ColourOf(BlockRef block, const char* key) {
  const char* text = block.Value(key);
  if (text == nullptr || CountParts(text) != 3) return 0;
  std::int32_t v[3] = {};
  Tbl_SplitIntList(text, v, 3);
  // Each value is cut to 8 bits, then loses its low bits: 3 for red and blue, 2 for green.
  const auto c = [&](int i, int shift) { return static_cast<std::uint32_t>(v[i] & 0xFF) >> shift; };
  // "255,128,0" becomes (31 << 11) + (32 << 5) + 0 = 64512.
  return static_cast<std::uint16_t>((c(0, 3) << 11) + (c(1, 2) << 5) + c(2, 3));
}

// Holds the soldier tables and the map indexes. For the two pairs, For(name) picks the table a
// load fills and Current() the one the getters read.
struct SoldierState {
  ClassicPair<CodeTable<J>> jobUp{"CNPCJobUp_Classic.txt"};
  ClassicPair<CodeTable<X>> changeItem{"CNPC_ChangeItem_Classic.txt"};
  std::vector<SoulSetRecord> soulSets;  // code 0: empty
  CodeTable<CityGuardRecord> cityGuards;
  CodeTable<H> history;
  // Battle map to history code; 0 means no battle. Codes read from here go back through
  // Tbl_GetHistoryRecord.
  std::vector<std::uint16_t> historyOfMap = std::vector<std::uint16_t>(kHistoryMaps, 0);
  // Entry map to the battle map it leads to; 0 means none.
  std::vector<std::uint16_t> battleMapOfEntry = std::vector<std::uint16_t>(kHistoryMaps, 0);
};
SoldierState& SS() {
  static SoldierState s;
  return s;
}

// Common load of the CodeTable tables. The text is checked before the clear, so a missing file
// does not wipe the records already loaded.
template <class R, class Post = NoPostRead>
void SoldierTablesReplaceTable(CodeTable<R>& table, const DefTextScope& text, const char* block, const char* codeKey,
                  std::int32_t slots, std::span<const FieldDesc> fields, Post post = Post{}) {
  if (!text.ok()) return;
  table.Clear();
  const TableShape shape{block, codeKey, slots};
  table.Apply(text, shape, fields, post);
}

// Two values in 64-pixel cells -> pixels; a wrong count stops the client (false).
bool ReadCellPos(BlockRef block, const char* key, std::int32_t (&out)[2], const char* fatal) {
  const char* text = block.Value(key);
  // A missing key is no error: the position keeps its zeros and the load goes on.
  if (text == nullptr) return true;
  if (CountParts(text) != 2) {
    Plat_FatalError(fatal);
    return false;
  }
  std::int32_t v[2] = {};
  Tbl_SplitIntList(text, v, 2);
  // Multiplying as unsigned makes extreme values wrap instead of overflowing a signed type: 3
  // gives 192 and -1 gives -64.
  for (int i = 0; i < 2; ++i) out[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(v[i]) * 64u);
  return true;
}

// The record of a soul set block; false when a fatal error stopped the load.
bool ReadSoulSet(SoulSetRecord& r, BlockRef block) {
  Tbl_ApplyFields(block, kSoulSetFields, &r, sizeof r);
  if (const char* text = block.Value("role")) {
    // Twenty values are four groups of five; a missing "role" key is accepted, a wrong count is
    // not.
    if (CountParts(text) != 20) {
      Plat_FatalError("Soul set ?]?w???~ !");
      return false;
    }
    std::int32_t v[20] = {};
    Tbl_SplitIntList(text, v, 20);
    std::int32_t n = 0;
    for (std::int32_t g = 0; g < 4; ++g) {
      const std::int32_t* q = v + 5 * g;
      // Empty groups are left out and the rest move up: with just groups 0 and 2 filled, they land
      // in roles[0] and roles[1].
      if (q[0] == 0) continue;
      // The first three values of a group are cut to 16 bits, the last two keep 32.
      r.roles[n] = SoulSetRole{static_cast<std::uint16_t>(q[0]), static_cast<std::uint16_t>(q[1]),
                               static_cast<std::uint16_t>(q[2]), q[3], q[4]};
      ++n;
    }
  }
  // The && chain stops at the first bad position, so one block raises at most one fatal error.
  return ReadCellPos(block, "battle_map_pos", r.battleMapPos, "Soul set map pos ?]?w???~ !") &&
         ReadCellPos(block, "battle_pos_1", r.pos1, "Soul set pos 1 ?]?w???~ !") &&
         ReadCellPos(block, "battle_pos_2", r.pos2, "Soul set pos 2 ?]?w???~ !");
}

// Reads up to six "guard_data" lines of six values each into guards, the nth line at index n - 1.
struct CityGuardPost {
  void operator()(CityGuardRecord& r, BlockRef block, std::int32_t) const {
    for (std::int32_t n = 1; n <= 6; ++n) {
      const char* text = block.Value("guard_data", n);
      // The first missing or wrongly sized line ends the reading, so guards after it stay unread
      // even when they are well formed.
      if (text == nullptr || CountParts(text) != 6) break;
      std::int32_t v[6] = {};
      Tbl_SplitIntList(text, v, 6);
      r.guards[n - 1] = CityGuardEntry{static_cast<std::uint16_t>(v[0]), static_cast<std::uint16_t>(v[1]), v[2], v[3],
                                       v[4], v[5]};
    }
  }
};

// Map 0 is left out because 0 means "none" in both map indexes. Check this before indexing them.
bool InMaps(std::int32_t map) { return map >= 1 && map < kHistoryMaps; }

}  // namespace

void Tbl_LoadJobUpTable(const char* path) {
  DefTextScope text(path);
  // The path goes along as the name that picks which table of the pair is filled.
  Tbl_ApplyJobUpText(text, path);
}
void Tbl_ApplyJobUpText(const DefTextScope& text, const char* name) {
  SoldierTablesReplaceTable(SS().jobUp.For(name), text, "CNPCJobUp", "code", kJobUpSlots, kJobUpFields, JobUpPost{});
}

void Tbl_LoadChangeItemTable(const char* path) {
  DefTextScope text(path);
  Tbl_ApplyChangeItemText(text, path);
}
void Tbl_ApplyChangeItemText(const DefTextScope& text, const char* name) {
  SoldierTablesReplaceTable(SS().changeItem.For(name), text, "CNPC_ChangeItem", "code", kChangeItemSlots, kChangeItemFields);
}

void Tbl_LoadSoulSetTable(const char* path) {
  DefTextScope text(path);
  Tbl_ApplySoulSetText(text);
}
void Tbl_ApplySoulSetText(const DefTextScope& text) {
  // Returning here keeps the soul sets of an earlier load.
  if (!text.ok()) return;
  // The blocks go through one by one so that a fatal error ends the load where it stands.
  auto& table = SS().soulSets;
  // Gives the table its full size with code 0 in each slot, which Tbl_GetSoulSetRecord reads as
  // empty.
  table.assign(kSoulSetSlots, SoulSetRecord{});
  for (BlockRef block : text.Blocks("SoulSet")) {
    const std::int32_t code = block.Int("code", 0);
    // Out-of-range codes are skipped before the block is parsed, so a malformed block with such a
    // code raises no fatal error.
    if (code <= 0 || code >= kSoulSetSlots) continue;
    SoulSetRecord r{};
    // The record is built aside, so a failed block is not stored; sets read before it remain.
    if (!ReadSoulSet(r, block)) break;
    // A non-zero code is what marks the slot as used.
    r.code = static_cast<std::uint16_t>(code);
    table[static_cast<std::size_t>(code)] = r;
  }
}

void Tbl_LoadCityGuardTable(const char* path) {
  DefTextScope text(path);
  Tbl_ApplyCityGuardText(text);
}
void Tbl_ApplyCityGuardText(const DefTextScope& text) {
  // This table is keyed by "city" instead of "code".
  SoldierTablesReplaceTable(SS().cityGuards, text, "city_guard", "city", kCityGuardSlots, kCityGuardFields, CityGuardPost{});
}

void Tbl_LoadHistoryTable(const char* path) {
  DefTextScope text(path);
  Tbl_ApplyHistoryText(text);
}
void Tbl_ApplyHistoryText(const DefTextScope& text) {
  if (!text.ok()) return;
  SoldierState& s = SS();
  s.history.Clear();
  // The indexes hold codes and maps of the old records, so they are emptied together with the
  // table.
  std::fill(s.historyOfMap.begin(), s.historyOfMap.end(), 0);
  std::fill(s.battleMapOfEntry.begin(), s.battleMapOfEntry.end(), 0);
  const TableShape shape{"history", "code", kHistorySlots};
  s.history.Apply(text, shape, kHistoryFields, [](H& r, BlockRef block, std::int32_t) {
    // A block of type 0 counts as no battle. Clearing the whole record sets its code to 0, so
    // Tbl_GetHistoryRecord returns null, and the early return keeps it out of the stages and
    // indexes.
    if (r.type == 0) {
      r = H{};
      return;
    }
    r.leftColor = ColourOf(block, "left_color");
    r.rightColor = ColourOf(block, "right_color");
    // Changes the stage table itself. A battle map without a stage record is skipped, and a stage
    // loaded later would miss these marks.
    if (StageRecord* stage = Tbl_GetMutableStageRecord(r.battleMap)) {
      stage->warKind = r.type;
      // Types 4 and 5 leave the stage's mode as it was.
      if (r.type != 4 && r.type != 5) stage->stageMode = 5;
    }
    // When several battles share a map, the last one read wins.
    if (InMaps(r.battleMap)) SS().historyOfMap[r.battleMap] = r.code;
    if (InMaps(r.enterMap)) SS().battleMapOfEntry[r.enterMap] = r.battleMap;
  });
}

// Replaces the state with a fresh one, so record pointers from the getters are no longer valid.
void Tbl_ClearSoldierTables() { SS() = SoldierState{}; }

const JobUpRecord* Tbl_GetJobUpRecord(std::int32_t code) {
  return code < 1 || code >= kJobUpSlots ? nullptr : SS().jobUp.Current().Get(code);
}
const ChangeItemRecord* Tbl_GetChangeItemRecord(std::int32_t code) {
  return code < 1 || code >= kChangeItemSlots ? nullptr : SS().changeItem.Current().Get(code);
}
const SoulSetRecord* Tbl_GetSoulSetRecord(std::int32_t code) {
  const auto& t = SS().soulSets;
  // Before the first load the vector is empty, so the size test also covers that case.
  if (code < 1 || static_cast<std::size_t>(code) >= t.size() || t[static_cast<std::size_t>(code)].code == 0)
    return nullptr;
  return &t[static_cast<std::size_t>(code)];
}
const CityGuardRecord* Tbl_GetCityGuardRecord(std::int32_t city) {
  const CityGuardRecord* r = city < 1 || city >= kCityGuardSlots ? nullptr : SS().cityGuards.Get(city);
  // An unfilled slot has city 0 and is reported as missing.
  return r != nullptr && r->city != 0 ? r : nullptr;
}
const HistoryBattleRecord* Tbl_GetHistoryRecord(std::int32_t code) {
  const H* r = code < 1 || code >= kHistorySlots ? nullptr : SS().history.Get(code);
  return r != nullptr && r->code != 0 ? r : nullptr;
}
const HistoryBattleRecord* Tbl_GetHistoryOfMap(std::int32_t map) {
  // A map without a battle holds 0, which Tbl_GetHistoryRecord turns into null.
  return InMaps(map) ? Tbl_GetHistoryRecord(SS().historyOfMap[static_cast<std::size_t>(map)]) : nullptr;
}
std::int32_t Tbl_GetHistoryIndexOfMap(std::int32_t map) {
  // Despite the name, the result is the battle map that entry map `map` leads to, or 0.
  return InMaps(map) ? SS().battleMapOfEntry[static_cast<std::size_t>(map)] : 0;
}

std::int32_t Tbl_GetStageForceNameId(std::int32_t map, std::int32_t side) {
  if (side < 1 || side > 3) return 0;
  const std::int32_t entry = Tbl_GetHistoryIndexOfMap(map);
  // Accepts an entry map or the battle map itself: when nothing is recorded for `map`, it is taken
  // as the battle map.
  const std::int32_t battle = entry != 0 ? entry : map;
  const StageRecord* stage = Tbl_GetStageRecord(battle);
  if (stage == nullptr) return 0;
  // Text ids by row of war kind and column side - 1; war kind 2, side 1 gives 20075.
  static constexpr std::int32_t kFixed[4][3] = {
      {20074, 20076, 20075},  // 1, 20
      {20075, 20074, 20076},  // 2
      {20075, 20076, 20074},  // 3
      {21563, 21564, 20076},  // 10
  };
  // The fixed kinds come first, so a history record's countries are not looked at for them.
  switch (stage->warKind) {
    case 1: case 20: return kFixed[0][side - 1];
    case 2: return kFixed[1][side - 1];
    case 3: return kFixed[2][side - 1];
    case 10: return kFixed[3][side - 1];
    default: break;
  }
  const HistoryBattleRecord* h = Tbl_GetHistoryOfMap(battle);
  // Without a history record the sides get 20074, 20075 and 20076; with one, side 3 is still
  // 20076.
  if (h == nullptr) return side == 1 ? 20074 : side == 2 ? 20075 : 20076;
  return side == 1 ? h->leftCountry : side == 2 ? h->rightCountry : 20076;
}

const char* Tbl_GetStageForceName(std::int32_t map, std::int32_t side) {
  const char* name = Text_GetName(Tbl_GetStageForceNameId(map, side));
  // Callers can use the result as a string without a null test; an unknown map or side ends up
  // here with id 0.
  return name != nullptr ? name : "";
}

// Fixed war kinds take country colours by number: kind 2 gives country 2 for side 1 and country 1
// for side 2. Other kinds take the history record's own colours.
std::uint32_t Tbl_GetStageSideColor(std::int32_t map, std::int32_t warKind, std::int32_t side) {
  std::int32_t first = 0, second = 0;
  switch (warKind) {
    case 1: case 10: case 20: first = 1; second = 3; break;
    case 2: first = 2; second = 1; break;
    case 3: first = 2; second = 3; break;
    default: {
      // Unlike Tbl_GetStageForceNameId, an entry map is not followed to its battle map here, so
      // pass the battle map to get the record's colours.
      const HistoryBattleRecord* h = Tbl_GetHistoryOfMap(map);
      if (h != nullptr && (side == 1 || side == 2)) return side == 1 ? h->leftColor : h->rightColor;
      return Tbl_GetCountryColor(11);
    }
  }
  // Any side other than 1 and 2 gets country colour 11.
  return Tbl_GetCountryColor(side == 1 ? first : side == 2 ? second : 11);
}

std::uint32_t Tbl_GetStageForceColor(std::int32_t map, std::int32_t warKind, std::int32_t side) {
  return Tbl_GetStageSideColor(map, warKind, side);
}

std::string Tbl_DescribeJobUpRecord(std::int32_t code) {
  const J* r = Tbl_GetJobUpRecord(code);
  // Joins the plain fields and the parsed pairs into one line, since they are described by
  // separate lists.
  return r == nullptr ? "" : Tbl_FormatFields(kJobUpFields, r, sizeof *r) + " " + Tbl_FormatFields(kJobUpShown, r, sizeof *r);
}
std::string Tbl_DescribeChangeItemRecord(std::int32_t code) {
  const X* r = Tbl_GetChangeItemRecord(code);
  return r == nullptr ? "" : Tbl_FormatFields(kChangeItemFields, r, sizeof *r);
}
std::string Tbl_DescribeSoulSetRecord(std::int32_t code) {
  const SoulSetRecord* r = Tbl_GetSoulSetRecord(code);
  if (r == nullptr) return "";
  std::string s = Tbl_FormatFields(kSoulSetFields, r, sizeof *r) + " " + Tbl_FormatFields(kSoulSetShown, r, sizeof *r);
  for (const SoulSetRole& role : r->roles) {
    // Roles are packed from the front, so the unused tail is left out of the line.
    if (role.character == 0) continue;
    s += " role=" + std::to_string(role.character) + "," + std::to_string(role.tip) + "," + std::to_string(role.need) +
         "," + std::to_string(role.need2) + "," + std::to_string(role.need3);
  }
  return s;
}
std::string Tbl_DescribeCityGuardRecord(std::int32_t city) {
  const CityGuardRecord* r = Tbl_GetCityGuardRecord(city);
  if (r == nullptr) return "";
  std::string s = Tbl_FormatFields(kCityGuardFields, r, sizeof *r);
  for (const CityGuardEntry& g : r->guards) {
    // An entry is hidden only when its six values are all zero; a partly filled one is still
    // printed.
    if (g.a == 0 && g.b == 0 && g.c == 0 && g.d == 0 && g.e == 0 && g.f == 0) continue;
    s += " guard=" + std::to_string(g.a) + "," + std::to_string(g.b) + "," + std::to_string(g.c) + "," +
         std::to_string(g.d) + "," + std::to_string(g.e) + "," + std::to_string(g.f);
  }
  return s;
}
std::string Tbl_DescribeHistoryRecord(std::int32_t code) {
  const H* r = Tbl_GetHistoryRecord(code);
  // Colours print as the packed number, not as the r,g,b of the text.
  return r == nullptr ? "" : Tbl_FormatFields(kHistoryFields, r, sizeof *r) + " " + Tbl_FormatFields(kHistoryShown, r, sizeof *r);
}
