// Formation, mission, officer and army tables (see army_tables.h).

#include "client/tables/army_tables.h"

#include <vector>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "client/tables/effect_block.h"
#include "client/tables/game_state.h"
#include "client/tables/table_store.h"

namespace {

using M = MatrixRecord;
using O = OfficerRecord;

// Holds the formation, mission, officer and army records in one shared state and answers lookups
// by code. For the first three, a Load function opens the text and hands it to the matching Apply
// function, which clears the old table and refills it: the field list reads the simple keys, then
// a Post functor reads the lines that need their own parsing. Army records come from no text here;
// they are appended one at a time. The Describe functions print a record through the same field
// lists, plus lists used for showing only.
const FieldDesc kMatrixFields[] = {
    TBL_INT(M, code, "code", 0),       TBL_INT(M, hp, "hp", 0),           TBL_INT(M, intel, "int", 0),
    TBL_INT(M, attack, "attack", 0),   TBL_INT(M, defense, "defense", 0), TBL_INT(M, move, "move", 0),
};
// Only for Tbl_DescribeMatrixRecord: MatrixPost fills these members, so the table reader is not
// given this list. The 20 values of pos are ten members with an x and a y each.
const FieldDesc kMatrixShown[] = {
    FieldDesc{"pos", FieldKind::kList, offsetof(M, pos), 4, 20, 0},
    TBL_LIST(M, attrResist, "attr_resist", FieldKind::kList),
    TBL_LIST(M, attrAttack, "attr_attack", FieldKind::kList),
};

// Describes one element of the addAttr array as a field with its own key; index 2 lies 8 bytes
// after the start of the array.
#define OFFICER_ATTR(i, key) \
  FieldDesc { key, FieldKind::kInt, static_cast<std::uint32_t>(offsetof(O, addAttr) + (i) * 4), 4, 1, 0 }
const FieldDesc kOfficerFields[] = {
    TBL_INT(O, code, "code", 0),
    TBL_INT(O, name, "name", 0),
    TBL_INT(O, explain, "explain", 0),
    TBL_INT(O, level, "level", 0),
    TBL_INT(O, pin, "pin", 0),
    TBL_INT(O, limitLevel, "limit_level", 0),
    TBL_INT(O, honor, "honor", 0),
    TBL_INT(O, gold, "gold", 0),
    TBL_INT(O, addHp, "add_hp", 0),
    TBL_INT(O, addMp, "add_mp", 0),
    TBL_INT(O, addSt, "add_st", 0),
    OFFICER_ATTR(0, "add_attr_str"),
    OFFICER_ATTR(1, "add_attr_int"),
    OFFICER_ATTR(2, "add_attr_mind"),
    OFFICER_ATTR(3, "add_attr_con"),
    OFFICER_ATTR(4, "add_attr_dex"),
    OFFICER_ATTR(5, "add_attr_leader"),
    TBL_INT(O, addDefense, "add_defense", 0),
    TBL_INT(O, addAttackX2Ratio, "add_attackx2_ratio", 0),
    TBL_INT(O, move, "move", 0),
    TBL_INT(O, addWeaponHit, "add_weapon_hit", 0),
    TBL_INT(O, addWeaponMissHit, "add_weapon_misshit", 0),
};
// Shown but not read as plain fields, because OfficerPost has to split, check or combine their
// lines first.
const FieldDesc kOfficerShown[] = {
    TBL_LIST(O, magicResist, "eq_magic_resist", FieldKind::kList),
    TBL_INT(O, functionFlags, "function_flags", 0),
    TBL_LIST(O, statusResist, "anti_status_ratio", FieldKind::kList),
    TBL_LIST(O, addSkill, "add_skill", FieldKind::kList),
    TBL_LIST(O, addSkillLevel, "add_skill_level", FieldKind::kList),
};

// A list of (attribute 0..8, value) pairs of up to 16 values, used only when even.
void ReadAttributePairs(BlockRef block, const char* key, std::uint8_t (&bytes)[9]) {
  std::int32_t v[16] = {};
  const std::int32_t n = block.List(key, v, 16);
  // An odd count drops the whole list. The values 3,20,8,5 set entry 3 to 20 and entry 8 to 5;
  // only the low 8 bits of a value are kept.
  if (n == 0 || n % 2 != 0) return;
  for (std::int32_t i = 0; i + 1 < n; i += 2)
    if (v[i] >= 0 && v[i] <= 8) bytes[v[i]] = static_cast<std::uint8_t>(v[i + 1]);
}

struct MatrixPost {
  void operator()(M& r, BlockRef block, std::int32_t) const {
    std::int32_t v[20] = {};
    const std::int32_t n = block.List("pos", v, 20);
    // Pairs are copied straight over the rows of pos: 10,20,-10,20 gives member 0 (10, 20) and
    // member 1 (-10, 20). Members not listed keep their values, and an odd count copies nothing.
    if (n > 0 && n % 2 == 0) std::memcpy(r.pos, v, sizeof(std::int32_t) * static_cast<std::size_t>(n));
    ReadAttributePairs(block, "attr_resist", r.attrResist);
    ReadAttributePairs(block, "attr_attack", r.attrAttack);
  }
};

// The first `want` values of a line of at least `want` values (more are not reported); false
// for a shorter line.
bool SplitLeading(const char* text, std::int32_t* out, std::int32_t want) {
  // Counts commas before splitting, so an empty text still counts as one part. With want 2,
  // "5,7,9" gives 5 and 7, and "5" is refused.
  std::int32_t parts = 1;
  for (const char* p = text; *p; ++p) parts += *p == ',';
  if (parts < want) return false;
  Tbl_SplitIntListExact(text, std::span<std::int32_t>(out, static_cast<std::size_t>(want)), want);
  return true;
}

struct OfficerPost {
  void operator()(O& r, BlockRef block, std::int32_t) const {
    block.ForEach("eq_magic_resist", [&](const char* value, std::int32_t) {
      // The first number picks the attribute, and everything after the first comma is parsed as a
      // range. A line without a comma, or with an attribute outside 0 to 8, is skipped.
      if (std::strchr(value, ',') == nullptr) return;
      std::int32_t attr[2] = {};
      Tbl_SplitIntList(value, attr, 2);
      if (attr[0] < 0 || attr[0] > 8) return;
      const char* rest = std::strchr(value, ',') + 1;
      r.magicResist[attr[0]] = static_cast<std::uint8_t>(Tbl_ParseRange(rest, 0) & 0xFF);
    });
    EffectBlock effect;
    Tbl_ParseEffectBlock(&effect, block);
    // Of the parsed effect only the kinds word is kept; the rest is discarded with the local.
    r.functionFlags = effect.kinds;
    block.ForEach("anti_status_ratio", [&](const char* value, std::int32_t) {
      std::int32_t v[2] = {};
      if (!SplitLeading(value, v, 2)) return;
      // Maps a status bit to its place in statusResist: "4,25" stores 25 at index 3. A first value
      // that is not exactly one of these six, such as a sum of bits, is ignored.
      static constexpr std::int32_t kBits[6] = {2, 16, 32, 4, 1, 8};
      for (std::int32_t b = 0; b < 6; ++b)
        if (v[0] == kBits[b]) r.statusResist[b] = static_cast<std::uint8_t>(v[1]);
    });
    std::int32_t skills = 0;
    block.ForEach("add_skill", [&](const char* value, std::int32_t) {
      std::int32_t v[2] = {};
      // Only the first two usable lines are kept. A line that is too short does not use up a
      // place, and skill and level stay paired under one index.
      if (skills >= 2 || !SplitLeading(value, v, 2)) return;
      r.addSkill[skills] = static_cast<std::uint16_t>(v[0]);
      r.addSkillLevel[skills] = static_cast<std::uint16_t>(v[1]);
      ++skills;
    });
  }
};

struct ArmyState {
  CodeTable<M> matrix;
  std::int32_t matrixCount = 0;
  CodeTable<MissionRecord> missions;
  CodeTable<O> officers;
  std::vector<ArmyRecord> bosses;
};
// Built on first use, so it is ready even for a call made while other globals are still being
// constructed.
ArmyState& A() {
  static ArmyState s;
  return s;
}

}  // namespace

void Tbl_LoadMatrixTable(const char* path) {
  DefTextScope text(path);
  Tbl_ApplyMatrixText(text);
}

void Tbl_ApplyMatrixText(const DefTextScope& text) {
  // Cleared before the text is checked, so an unreadable file leaves no formations and a count of
  // 0 rather than the old ones.
  A().matrix.Clear();
  A().matrixCount = 0;
  if (!text.ok()) return;
  // count = max + 1; codes 0..count.
  TableShape shape{"matrix"};
  // The shape serves twice: first only to learn the size from [ini], then with a fixed capacity
  // for the real read. A max of 30 gives a count of 31 and a capacity of 32, so codes 0 to 31 fit.
  // The minimum leaves room for that extra record under kTblMaxCapacity. Without [ini] only code 0
  // remains.
  shape.fromIni = true;
  const std::int32_t iniRecords = Tbl_ShapeCapacity(shape);  // max + 1, or 1 without [ini]
  const bool ini = static_cast<bool>(text.First("ini"));
  A().matrixCount = ini ? std::min(iniRecords, kTblMaxCapacity - 1) : 0;
  shape.fromIni = false;
  shape.capacity = A().matrixCount + 1;
  shape.codeZeroValid = true;
  // Code 0 is a real formation here, so a block without a code must not default to it.
  shape.codeDefault = -1;
  A().matrix.Apply(text, shape, kMatrixFields, MatrixPost{});
}

const MatrixRecord* Tbl_GetMatrixRecord(std::int32_t code) { return A().matrix.Get(code); }
std::int32_t Tbl_GetMatrixCount() { return A().matrixCount; }

bool Tbl_GetMatrixSlot(std::int32_t code, std::int32_t member, std::int32_t facing, std::int32_t* x, std::int32_t* y) {
  const MatrixRecord* r = Tbl_GetMatrixRecord(code);
  if (r == nullptr || member < 0 || member > 9) return false;
  const std::int32_t px = r->pos[member][0];
  // Facing 5 mirrors the formation: an x of 48 becomes -48 and y is unchanged. The negation is
  // done unsigned because negating the lowest 32-bit value would overflow. Either output pointer
  // may be null.
  if (x != nullptr) x[0] = facing == 5 ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(px)) : px;
  if (y != nullptr) y[0] = r->pos[member][1];
  return true;
}

namespace {
const FieldDesc kMissionFields[] = {
    TBL_INT(MissionRecord, code, "code", 0),
    TBL_INT(MissionRecord, repeat, "repeat", 0),
};
struct MissionPost {
  void operator()(MissionRecord& r, BlockRef block, std::int32_t) const {
    block.ForEach("step", [&](const char* value, std::int32_t) {
      std::int32_t v[4] = {};
      std::int32_t parts = 1;
      for (const char* p = value; *p; ++p) parts += *p == ',';
      // A step line needs exactly four values, the row and its three numbers: "2,10,5,1" fills row
      // 2 with 10, 5, 1. Other lengths and rows out of range are skipped.
      if (parts != 4) return;
      Tbl_SplitIntList(value, v, 4);
      if (v[0] < 0 || v[0] >= kMissionRows) return;
      std::copy_n(v + 1, 3, r.rows[v[0]]);
    });
  }
};
}  // namespace

void Tbl_LoadMissionTable(const char* path) {
  DefTextScope text(path);
  Tbl_ApplyMissionText(text);
}
void Tbl_ApplyMissionText(const DefTextScope& text) {
  A().missions.Clear();
  // One more than the highest code, because records are indexed by code and code 0 has a place
  // too, though the lookup refuses it.
  const TableShape shape{"mission", "code", kMissionMaxCode + 1};
  A().missions.Apply(text, shape, kMissionFields, MissionPost{});
}
const MissionRecord* Tbl_GetMissionRecord(std::int32_t code) {
  return code < 1 || code > kMissionMaxCode ? nullptr : A().missions.Get(code);
}

void Tbl_LoadOfficerTable(const char* path) {
  DefTextScope text(path);
  Tbl_ApplyOfficerText(text);
}
void Tbl_ApplyOfficerText(const DefTextScope& text) {
  A().officers.Clear();
  const TableShape shape{"officer", "code", kOfficerSlots + 1};
  A().officers.Apply(text, shape, kOfficerFields, OfficerPost{});
}
const OfficerRecord* Tbl_GetOfficerRecord(std::int32_t code) {
  // Valid codes stop at kOfficerSlots - 1, unlike missions, whose top code is included.
  return code < 1 || code >= kOfficerSlots ? nullptr : A().officers.Get(code);
}
const OfficerRecord* State_GetOfficerRecord(const WorldCharacter* record) {
  return record == nullptr ? nullptr : Tbl_GetOfficerRecord(State_GetOfficerCode(record));
}

std::int32_t Tbl_GetArmyCount() { return static_cast<std::int32_t>(A().bosses.size()); }
// Armies are numbered from 1. The pointer goes into a vector, so it must not be kept across
// Tbl_PutArmyRecord, which may move the records, or Tbl_ClearArmyTables.
const ArmyRecord* Tbl_GetArmyRecord(std::int32_t n) {
  return n >= 1 && n <= Tbl_GetArmyCount() ? &A().bosses[static_cast<std::size_t>(n - 1)] : nullptr;
}
std::int32_t Tbl_PutArmyRecord(const ArmyRecord& record) {
  A().bosses.push_back(record);
  // The stored index is always the record's place counted from 1, whatever the caller's copy held;
  // the same number is returned and finds it in Tbl_GetArmyRecord.
  A().bosses.back().index = static_cast<std::uint32_t>(A().bosses.size());
  return Tbl_GetArmyCount();
}
const ArmyRecord* Tbl_GetArmyListRecord(std::int32_t) { return nullptr; }

// Replaces the whole state, so formations, missions, officers and armies go together, and record
// pointers handed out earlier must be dropped.
void Tbl_ClearArmyTables() { A() = ArmyState{}; }

std::string Tbl_DescribeMatrixRecord(std::int32_t code) {
  const M* r = Tbl_GetMatrixRecord(code);
  return r == nullptr ? "" : Tbl_FormatFields(kMatrixFields, r, sizeof *r) + " " + Tbl_FormatFields(kMatrixShown, r, sizeof *r);
}
std::string Tbl_DescribeMissionRecord(std::int32_t code) {
  const MissionRecord* r = Tbl_GetMissionRecord(code);
  if (r == nullptr) return "";
  std::string s = Tbl_FormatFields(kMissionFields, r, sizeof *r);
  for (std::int32_t row = 0; row < kMissionRows; ++row) {
    const auto& v = r->rows[row];
    // Rows of three zeros are left out, so a row given as zeros looks the same as one never given.
    // Row 2 from the step example prints as " row2=10,5,1".
    if (v[0] == 0 && v[1] == 0 && v[2] == 0) continue;
    s += " row" + std::to_string(row) + "=" + std::to_string(v[0]) + "," + std::to_string(v[1]) + "," +
         std::to_string(v[2]);
  }
  return s;
}
std::string Tbl_DescribeOfficerRecord(std::int32_t code) {
  const O* r = Tbl_GetOfficerRecord(code);
  return r == nullptr ? "" : Tbl_FormatFields(kOfficerFields, r, sizeof *r) + " " + Tbl_FormatFields(kOfficerShown, r, sizeof *r);
}

// Batched with other files (unity build), the helper macros must not reach them.
#undef OFFICER_ATTR
