// Feeds arbitrary definition texts to the record-table kit: a schema'd code table with an
// [ini] capacity, the list, range and id-text readers, and the level list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "client/tables/table_read.h"
#include "client/tables/table_store.h"

namespace {

#pragma pack(push, 1)
struct FuzzRecord {
  std::int32_t a;
  std::uint16_t b;
  std::int32_t range;
  std::int32_t flags;
  std::int16_t list[5];
  std::uint8_t steps[4];
  char name[15];
};
#pragma pack(pop)

const FieldDesc kFields[] = {
    TBL_INT(FuzzRecord, a, "a", 1),
    TBL_INT(FuzzRecord, b, "b", 0),
    TBL_RANGE(FuzzRecord, range, "r", 0),
    TBL_OR(FuzzRecord, flags, "f"),
    TBL_LIST(FuzzRecord, list, "l", FieldKind::kList),
    TBL_LIST(FuzzRecord, steps, "s", FieldKind::kRepeated),
    TBL_TEXT(FuzzRecord, name, "n"),
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool once = [] {
    Tbl_SetProblemSink([](const TableProblem&) {});
    return true;
  }();
  (void)once;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  DefTextScope scope(text, "fuzz.txt");
  if (!scope.ok()) return 0;
  CodeTable<FuzzRecord> table;
  table.Apply(scope, TableShape{"x", "code", 0, true, 5000}, kFields);
  for (std::int32_t code = -1; code <= table.capacity(); ++code) {
    if (const FuzzRecord* r = table.Get(code)) (void)Tbl_FormatFields(kFields, r, sizeof *r);
  }
  for (BlockRef block : scope.Blocks("x")) {
    std::int32_t out[6];
    block.List("l", out, 3, true);
    block.List("l", out, 0);
    (void)block.Range("r", 0);
    char name[3];
    std::int32_t values[2];
    if (const char* v = block.Value("n")) Tbl_SplitNameValues(v, name, values);
  }
  IdTextPairs pairs;
  Tbl_LoadIdTextPairs("x", "t", pairs, 50);
  LevelList levels;
  levels.Read(scope, "x", "e", 100);
  (void)levels.Get(levels.count() - 1, 0);
  return 0;
}
