// Dismantling and stage effect tables (see dismantle_tables.h).

#include "client/tables/dismantle_tables.h"

#include <algorithm>
#include <vector>

#include "client/tables/set_tables.h"
#include "client/tables/table_store.h"

namespace {

// Reads two text tables into one shared in-memory state and answers lookups by number from it.
// Both loaders fill a zeroed record from a block through a field list, adjust it by hand and store
// it in the slot of its number less one. Dismantling records are numbered by block position, stage
// effects by the code written in the block. The getters return pointers into that state, so a
// pointer must not be kept across a later load or clear. The describing functions print records
// through the same field lists.
const FieldDesc kDismantleTablesDismantleFields[] = {
    TBL_INT(DismantleRecord, level, "level", 0), TBL_INT(DismantleRecord, wItem, "w_item", 0), TBL_INT(DismantleRecord, wNum, "w_num", 0),
    TBL_INT(DismantleRecord, aItem, "a_item", 0), TBL_INT(DismantleRecord, aNum, "a_num", 0),
};
const FieldDesc kStageEffectFields[] = {
    TBL_INT(StageEffectRecord, code, "code", 0),
    TBL_INT(StageEffectRecord, effectMode, "effect_mode", 0),
};

struct DismantleState {
  std::vector<DismantleRecord> records;  // empty without a table
  std::uint16_t count = 0;
  std::vector<StageEffectRecord> stageEffects;  // index = code - 1
};
DismantleState& Ds() {
  static DismantleState s;
  return s;
}

}  // namespace

// A text that cannot be read leaves the records and count of an earlier load as they were; a
// readable one replaces them whole.
void Tbl_LoadDismantlingTable(const char* path) {
  DefTextScope text(path);
  if (!text.ok()) return;
  DismantleState& s = Ds();
  s.records.assign(kDismantleSlots, DismantleRecord{});
  std::int32_t n = 0;
  for (BlockRef block : text.Blocks("Dismantling")) {
    // Blocks past the table are dropped.
    if (n >= kDismantleSlots) break;
    DismantleRecord r{};
    Tbl_ApplyFields(block, kDismantleTablesDismantleFields, &r, sizeof r);
    // A block of level 0 stores nothing but still uses up its number: if the third of ten blocks
    // has level 0, the count is 10, record 3 is null and the fourth block stays record 4.
    if (r.level != 0) {
      if (r.wNum == 0) r.wItem = 0;
      if (r.aNum == 0) r.aItem = 0;
      s.records[static_cast<std::size_t>(n)] = r;
    }
    ++n;
  }
  s.count = static_cast<std::uint16_t>(n);
}

const DismantleRecord* Tbl_GetDismantleRecord(std::int32_t n) {
  const DismantleState& s = Ds();
  if (n < 1 || n > s.count || s.records.empty()) return nullptr;
  const DismantleRecord& r = s.records[static_cast<std::size_t>(n - 1)];
  return r.level != 0 ? &r : nullptr;
}

std::uint16_t Tbl_GetDismantleCount() { return Ds().count; }

void Tbl_LoadStageEffectTable(const char* path) {
  DefTextScope text(path);
  if (!text.ok()) return;
  const BlockRef ini = text.First("ini");
  const std::int32_t max = ini ? ini.Int("max", 0) : 0;
  // Without a positive max the table of an earlier load stays in force.
  if (max <= 0) return;
  std::vector<StageEffectRecord>& table = Ds().stageEffects;
  table.assign(static_cast<std::size_t>(std::min(max, kTblMaxCapacity)), StageEffectRecord{});
  for (BlockRef block : text.Blocks("stage_effect")) {
    const std::int32_t code = block.Int("code", 0);
    // With max 3, code 3 goes to slot 2 and code 4 is ignored. When a code is given twice, the
    // later block replaces the earlier one.
    if (code < 1 || code > static_cast<std::int32_t>(table.size())) continue;
    StageEffectRecord r{};
    Tbl_ApplyFields(block, kStageEffectFields, &r, sizeof r);
    std::int32_t n = 0;
    block.ForEach("effct_type", [&](const char* value, std::int32_t) {
      std::int32_t v[2] = {0, 0};
      Tbl_SplitIntListExact(value, v, 2);
      // Lines past the fifteenth pair are dropped.
      if (n >= kStageEffectPairs) return;
      r.effects[n].kind = static_cast<std::uint16_t>(v[0]);
      r.effects[n].value = static_cast<std::uint16_t>(v[1]);
      // Reached only for pairs that are kept, so a sixteenth line of type 76 or 77 changes neither
      // copy.
      if (v[0] == 76) r.value76 = static_cast<std::uint16_t>(v[1]);
      if (v[0] == 77) r.value77 = static_cast<std::uint16_t>(v[1]);
      ++n;
    });
    table[static_cast<std::size_t>(code - 1)] = r;
  }
}

const StageEffectRecord* Tbl_GetStageEffectRecord(std::int32_t code) {
  const std::vector<StageEffectRecord>& table = Ds().stageEffects;
  if (code < 1 || code > static_cast<std::int32_t>(table.size())) return nullptr;
  const StageEffectRecord& r = table[static_cast<std::size_t>(code - 1)];
  // Slots no block has filled keep code 0 from the zeroed assign, which is how a gap in the codes
  // is told from a record.
  return r.code != 0 ? &r : nullptr;
}

std::int32_t Tbl_GetStageEffectCapacity() { return static_cast<std::int32_t>(Ds().stageEffects.size()); }

std::int32_t Tbl_CountStageEffects() {
  std::int32_t n = 0;
  for (std::int32_t c = 1; c <= Tbl_GetStageEffectCapacity(); ++c) n += Tbl_GetStageEffectRecord(c) != nullptr ? 1 : 0;
  return n;
}

void Tbl_ClearDismantleTables() { Ds() = DismantleState{}; }

std::string Tbl_DescribeDismantleRecord(std::int32_t n) {
  const DismantleRecord* r = Tbl_GetDismantleRecord(n);
  return r == nullptr ? std::string{} : Tbl_FormatFields(kDismantleTablesDismantleFields, r, sizeof *r);
}

std::string Tbl_DescribeStageEffectRecord(std::int32_t code) {
  const StageEffectRecord* r = Tbl_GetStageEffectRecord(code);
  if (r == nullptr) return {};
  return Tbl_FormatFields(kStageEffectFields, r, sizeof *r) + " " + Tbl_DescribePairs16(r->effects, kStageEffectPairs) +
         " t76=" + std::to_string(r->value76) + " t77=" + std::to_string(r->value77);
}
