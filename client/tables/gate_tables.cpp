// General, convert-item, extra and eight-gates tables (see gate_tables.h).

#include "client/tables/gate_tables.h"

#include <algorithm>
#include <vector>

#include "client/tables/set_tables.h"
#include "client/tables/table_store.h"

namespace {

// Turns definition text into fixed record tables kept in one shared state object, and answers
// lookups, counts and text dumps from it. Each field list maps text keys to record members and
// serves the load; three of them also drive the dumps. Bonus pairs are not in those lists, so a
// second step derives them from the same block. Most tables go through a shared table type, while
// the gate records sit in a plain vector that the first gate file builds and later files add to,
// which makes their load order matter.
const FieldDesc kGeneralFields[] = {
    TBL_INT(GeneralRecord, code, "code", 0),
    TBL_INT(GeneralRecord, rarity, "rarity", 1),
    TBL_INT(GeneralRecord, icon, "icon", 0),
};
const FieldDesc kGeneralSetFields[] = {
    TBL_INT(GeneralSetRecord, code, "code", 0),
    TBL_INT(GeneralSetRecord, name, "name", 0),
    TBL_INT(GeneralSetRecord, level, "level", 0),
};
const FieldDesc kConvertFields[] = {
    TBL_INT(ConvertItemRecord, code, "code", 0),         TBL_INT(ConvertItemRecord, dovCode, "dov_code", 0),
    TBL_INT(ConvertItemRecord, dovLevel, "dov_level", 0), TBL_INT(ConvertItemRecord, dovCost, "dov_cost", 0),
    TBL_INT(ConvertItemRecord, dropId, "drop_id", 0),
};
const FieldDesc kExtraFields[] = {
    TBL_INT(ExtraRecord, code, "code", 0),
    TBL_OR(ExtraRecord, type, "type"),
    TBL_LIST(ExtraRecord, items, "item", FieldKind::kRepeated),
};
const FieldDesc kGateFields[] = {
    TBL_INT(EightGatesRecord, code, "code", 0),
    TBL_INT(EightGatesRecord, type, "type", 0),
    TBL_INT(EightGatesRecord, level, "level", 0),
};
const FieldDesc kNeedFields[] = {
    TBL_INT(EightGatesNeedRecord, number, "number", 0),
    TBL_INT(EightGatesNeedRecord, money, "money", 0),
    TBL_INT(EightGatesNeedRecord, exp, "exp", 0),
};
const FieldDesc kGateSetFields[] = {
    TBL_INT(EightGatesSetRecord, code, "code", 0),      TBL_INT(EightGatesSetRecord, number, "number", 0),
    TBL_INT(EightGatesSetRecord, level, "level", 0),    TBL_INT(EightGatesSetRecord, newExp, "new_exp", 0),
};

// N is taken from the record's own array, so the same code fills the ten pairs of a general set
// and the fifteen of a gate record. The pairs are collected as 32-bit values first and then stored
// in the 16-bit form.
template <std::size_t N>
void FamilyPairs(BlockRef block, BonusPair16 (&out)[N]) {
  std::int32_t built[N][2];
  BonusPairBuilder b(built, false);
  Tbl_AddSetFamilyBonuses(b, block, false);
  Tbl_StorePairs16(built, out);
}

// Handed to a table load to fill the pairs, which the field lists leave out. The call is a
// template so that one type serves both general sets and gate sets.
struct PairsPost {
  template <class R>
  void operator()(R& r, BlockRef block, std::int32_t) const {
    FamilyPairs(block, r.pairs);
  }
};

// Collects the lines by attribute first and then packs the non-zero ones to the front, so the
// pairs come out in ascending attribute order whatever the order in the text. A later line for the
// same attribute replaces the earlier one.
struct ExtraPost {
  void operator()(ExtraRecord& r, BlockRef block, std::int32_t) const {
    std::int32_t values[9] = {};
    block.ForEach("extra_attack_type", [&](const char* text, std::int32_t) {
      std::int32_t v[3] = {0, 0, 0};
      // A line needs at least an attribute and a low value. The attribute must be checked here
      // because it indexes the nine-entry array below.
      if (Tbl_SplitIntList(text, v, 3) < 2 || v[0] < 0 || v[0] > 8) return;
      // A missing or zero third number means the high value equals the low one. "3, 5, 8" gives 5
      // << 16 | 8 = 327688, and "3, 5" gives 327685; both become kind 67 + 3 = 70. The mask keeps
      // a large or negative high value out of the low half.
      const std::uint32_t high = static_cast<std::uint32_t>(v[2] != 0 ? v[2] : v[1]) & 0xFFFFu;
      values[v[0]] = static_cast<std::int32_t>((static_cast<std::uint32_t>(v[1]) << 16) | high);
    });
    std::int32_t n = 0;
    for (int a = 0; a < 9 && n < 9; ++a) {
      if (values[a] == 0) continue;
      r.pairs[n][0] = 67 + a;
      r.pairs[n][1] = values[a];
      ++n;
    }
  }
};

struct GateState {
  CodeTable<GeneralRecord> generals;
  CodeTable<GeneralSetRecord> generalSets;
  CodeTable<ConvertItemRecord> convert;
  CodeTable<ExtraRecord> extra;
  std::vector<EightGatesRecord> gates;  // index = code; empty without a table
  ClassicPair<CodeTable<EightGatesNeedRecord>> need{"EightGatesNeed_Classic.txt"};
  EightGatesSettings settings{};
  EightGatesSettings classicSettings{};
  CodeTable<EightGatesSetRecord> gateSets;
};
// The one state object behind every load and lookup here, built on first use.
GateState& G() {
  static GateState s;
  return s;
}

TableShape GateTablesFixed(const char* block, std::int32_t slots, const char* codeKey = "code") {
  TableShape shape{block};
  shape.capacity = slots;
  shape.codeKey = codeKey;
  return shape;
}

// For tables where a slot may exist without having been filled: a record whose code is still 0
// counts as absent. The range test comes first, so code 0 is refused before the table is asked.
template <class R>
const R* NonZero(const CodeTable<R>& table, std::int32_t code, std::int32_t last) {
  if (code < 1 || code > last) return nullptr;
  const R* r = table.Get(code);
  return r != nullptr && r->code != 0 ? r : nullptr;
}

}  // namespace

void Tbl_LoadGeneralTable(const char* path) {
  G().generals.Load(path, GateTablesFixed("set_general", kGeneralSlots), kGeneralFields);
}
void Tbl_LoadGeneralSetTable(const char* path) {
  G().generalSets.Load(path, GateTablesFixed("set_general_set", kGeneralSlots), kGeneralSetFields, PairsPost{});
}
void Tbl_LoadConvertItemTable(const char* path) {
  G().convert.Load(path, GateTablesFixed("CNPC_ConvertItem", kConvertItemSlots), kConvertFields);
}
void Tbl_LoadExtraTable(const char* path) {
  TableShape shape{"extra"};
  shape.fromIni = true;
  shape.iniCap = kExtraCap;
  G().extra.Load(path, shape, kExtraFields, ExtraPost{});
}

// Reads from whatever definition text is currently loaded, so the caller must keep its
// DefTextScope alive around this call. Without a built table it does nothing.
void Tbl_LoadEightGatesTable() {
  std::vector<EightGatesRecord>& gates = G().gates;
  if (gates.empty()) return;
  for (DefinitionBlock h = Res_FindBlock("eight_gates", 1); h != 0; h = Res_NextBlock("eight_gates", h)) {
    const BlockRef block(h);
    const std::int32_t code = block.Int("code", 0);
    // The vector holds kEightGatesSlots + 1 entries, so 1 to 800 index it directly; a block with
    // code 0 or 801 is skipped.
    if (code < 1 || code > kEightGatesSlots) continue;
    EightGatesRecord& r = gates[static_cast<std::size_t>(code)];
    // The record is cleared before it is filled, so a repeated code, even from a later file,
    // replaces the earlier record whole instead of mixing with it.
    r = EightGatesRecord{};
    Tbl_ApplyFields(block, kGateFields, &r, sizeof r);
    FamilyPairs(block, r.pairs);
  }
}

// The text is opened before the table is touched, so a failed open keeps the old records. A
// successful one drops them, including those added by the other gate files, which therefore have
// to be loaded again afterwards.
void Tbl_LoadEightGatesFirst(const char* path) {
  DefTextScope text(path);
  if (!text.ok()) return;
  G().gates.assign(kEightGatesSlots + 1, EightGatesRecord{});
  Tbl_LoadEightGatesTable();
}

void Tbl_AddEightGatesFile(const char* path) {
  // Without the first file there is no table to add to.
  if (G().gates.empty()) return;
  DefTextScope text(path);
  if (!text.ok()) return;
  Tbl_LoadEightGatesTable();
}

void Tbl_LoadEightGates1Table(const char* path) { Tbl_LoadEightGatesFirst(path); }
void Tbl_LoadEightGates2Table(const char* path) { Tbl_AddEightGatesFile(path); }
void Tbl_LoadEightGates3Table(const char* path) { Tbl_AddEightGatesFile(path); }
void Tbl_LoadEightGates4Table(const char* path) { Tbl_AddEightGatesFile(path); }
void Tbl_LoadEightGates5Table(const char* path) { Tbl_AddEightGatesFile(path); }

// One open text feeds both the need table and the settings, so the two stay in step for the copy
// that the path selects.
void Tbl_LoadEightGatesNeedTable(const char* path) {
  DefTextScope text(path);
  if (!text.ok()) return;
  // For picks the classic or the normal table by path; comparing addresses tells which one it was,
  // so the settings go to the matching copy.
  const bool classic = &G().need.For(path) == &G().need.classic();
  G().need.For(path).Apply(text, GateTablesFixed("eight_gates_need", kEightGatesNeedSlots + 1, "number"), kNeedFields);
  EightGatesSettings& settings = classic ? G().classicSettings : G().settings;
  // Reset first, so a file without an eight_gates_active block leaves zeros rather than the values
  // of an earlier load.
  settings = EightGatesSettings{};
  if (const BlockRef active = text.First("eight_gates_active")) {
    settings.success = static_cast<std::uint16_t>(active.Int("success", 0));
    settings.active = static_cast<std::uint16_t>(active.Int("active", 0));
  }
}

void Tbl_LoadEightGatesSetTable(const char* path) {
  G().gateSets.Load(path, GateTablesFixed("eight_gates_set", kEightGatesSetSlots + 1), kGateSetFields, PairsPost{});
}

// Empties the gate vector too, so the add-on gate files are ignored until the first one is loaded
// again. Record pointers fetched earlier must not be used after this.
void Tbl_ClearGateTables() { G() = GateState{}; }
bool Tbl_PutGeneralSetRecord(const GeneralSetRecord& record) { return G().generalSets.Put(record.code, record); }
bool Tbl_PutExtraRecord(const ExtraRecord& record) { return G().extra.Put(record.code, record); }

const GeneralRecord* Tbl_GetSetGeneralRecord(std::int32_t code) { return NonZero(G().generals, code, 6400); }

// Scans every code through the lookup, so empty slots do not count.
std::int32_t Tbl_GetSetGeneralMaxCode() {
  std::int32_t best = 1;
  for (std::int32_t c = 1; c <= 6400; ++c)
    if (Tbl_GetSetGeneralRecord(c) != nullptr) best = std::max(best, c);
  return best;
}

const GeneralSetRecord* Tbl_GetSetGeneralSetRecord(std::int32_t code) {
  return code < 1 || code > 6400 ? nullptr : G().generalSets.Get(code);
}

// The search stops at the first empty pair, so a matching kind behind a gap is not found. With
// kinds 5, 0, 7, adding kind 7 fills the middle pair and leaves two of kind 7. Sums are cut to 16
// bits: 65535 + 2 becomes 1. If either pointer is null, nothing changes.
void Tbl_MergeBonusPairs(BonusPair16* pairs, std::int32_t n, const BonusPair16* added, std::int32_t m) {
  if (pairs == nullptr || added == nullptr) return;
  for (std::int32_t a = 0; a < m; ++a) {
    if (added[a].kind == 0) continue;
    std::int32_t firstEmpty = -1, same = -1;
    for (std::int32_t i = 0; i < n; ++i) {
      if (pairs[i].kind == 0) {
        firstEmpty = i;
        break;
      }
      if (pairs[i].kind == added[a].kind) {
        same = i;
        break;
      }
    }
    if (same >= 0) pairs[same].value = static_cast<std::uint16_t>(pairs[same].value + added[a].value);
    else if (firstEmpty >= 0) pairs[firstEmpty] = added[a];
  }
}

const ConvertItemRecord* Tbl_GetConvertItemRecord(std::int32_t code) {
  return code < 1 || code > 2000 ? nullptr : G().convert.Get(code);
}

const ExtraRecord* Tbl_GetExtraRecord(std::int32_t code) { return G().extra.Get(code); }

// The empty test guards the indexing, since the vector has no entries until the first gate file is
// loaded.
const EightGatesRecord* Tbl_GetEightGatesRecord(std::int32_t code) {
  const std::vector<EightGatesRecord>& gates = G().gates;
  if (code < 1 || code > kEightGatesSlots || gates.empty()) return nullptr;
  const EightGatesRecord& r = gates[static_cast<std::size_t>(code)];
  return r.code != 0 ? &r : nullptr;
}

const EightGatesNeedRecord* Tbl_GetEightGatesNeedRecord(std::int32_t number) {
  if (number < 1 || number > kEightGatesNeedSlots) return nullptr;
  const EightGatesNeedRecord* r = G().need.Current().Get(number);
  return r != nullptr && r->number != 0 ? r : nullptr;
}

// Makes the same choice between copies as the need lookup, so costs and settings come from the
// same file.
const EightGatesSettings* Tbl_GetEightGatesSettings() {
  GateState& g = G();
  return &g.need.Current() == &g.need.classic() ? &g.classicSettings : &g.settings;
}

const EightGatesSetRecord* Tbl_GetEightGatesSetRecord(std::int32_t code) {
  return NonZero(G().gateSets, code, kEightGatesSetSlots);
}

// With success 7, n = 3 gives b = 120 and returns 100, n = 12 gives 30 + 7 = 37, and n = 15 gives
// b = 0 and returns 12. The clamp also keeps extreme n from overflowing the arithmetic.
std::int32_t Tbl_GetEightGatesSuccessRate(std::int32_t n) {
  const std::int32_t success = Tbl_GetEightGatesSettings()->success;
  const std::int32_t b = (15 - std::clamp(n, 0, 1000)) * 10;
  if (b > 100) return 100;
  if (b >= 5) return b == 100 ? 100 : b + success;
  return success + 5;
}

std::int32_t Tbl_CountGenerals() { return G().generals.count(); }
std::int32_t Tbl_CountGeneralSets() { return G().generalSets.count(); }
std::int32_t Tbl_CountConvertItems() { return G().convert.count(); }
std::int32_t Tbl_CountExtras() { return G().extra.count(); }
// Counted through the lookup because the vector also holds unfilled slots.
std::int32_t Tbl_CountEightGates() {
  std::int32_t n = 0;
  for (std::int32_t c = 1; c <= kEightGatesSlots; ++c) n += Tbl_GetEightGatesRecord(c) != nullptr ? 1 : 0;
  return n;
}
// Counts the copy currently in use, so the result can differ between the classic and normal modes.
std::int32_t Tbl_CountEightGatesNeed() {
  std::int32_t n = 0;
  for (std::int32_t c = 1; c <= kEightGatesNeedSlots; ++c) n += Tbl_GetEightGatesNeedRecord(c) != nullptr ? 1 : 0;
  return n;
}
std::int32_t Tbl_CountEightGatesSets() { return G().gateSets.count(); }

std::string Tbl_DescribeEightGatesRecord(std::int32_t code) {
  const EightGatesRecord* r = Tbl_GetEightGatesRecord(code);
  return r == nullptr ? std::string{}
                      : Tbl_FormatFields(kGateFields, r, sizeof *r) + " " + Tbl_DescribePairs16(r->pairs, 15);
}

std::string Tbl_DescribeGeneralSetRecord(std::int32_t code) {
  const GeneralSetRecord* r = Tbl_GetSetGeneralSetRecord(code);
  return r == nullptr ? std::string{}
                      : Tbl_FormatFields(kGeneralSetFields, r, sizeof *r) + " " + Tbl_DescribePairs16(r->pairs, 10);
}

// Pairs of kind 0 are left out, and the value is printed in its packed form: attribute 3 with low
// 5 and high 8 shows as (70,327688).
std::string Tbl_DescribeExtraRecord(std::int32_t code) {
  const ExtraRecord* r = Tbl_GetExtraRecord(code);
  if (r == nullptr) return {};
  std::string out = Tbl_FormatFields(kExtraFields, r, sizeof *r);
  for (const auto& p : r->pairs)
    if (p[0] != 0) out += " (" + std::to_string(p[0]) + "," + std::to_string(p[1]) + ")";
  return out;
}
