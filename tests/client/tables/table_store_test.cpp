/*
 * Loads small table files through one field schema into the different record stores and checks
 * what each keeps. The schema turns the keys of a block into the fields of a packed DemoRecord,
 * and a TableShape says which block and code key to read and how many codes fit. The stores differ
 * in how they index, count and limit records. The fixture collects problem numbers and puts the
 * shared server mode back to 0 around each test.
 */
#include "client/tables/table_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/tables/state.h"
#include "engine/resource/deftext.h"
#include "tests/support/test_env.h"

namespace {

#pragma pack(push, 1)
// Packed to 40 bytes, so range starts at offset 6 and is not aligned. EXPECT_EQ takes its
// arguments by reference, which a packed field does not allow; the unary plus in the tests makes a
// copy to compare.
struct DemoRecord {
  std::int32_t level;
  std::uint16_t kind;
  std::int32_t range;
  std::int32_t flags;
  std::int16_t list[4];
  std::uint8_t repeated[3];
  char name[15];
};
#pragma pack(pop)

// Ties keys to fields by offset, and key and field names may differ, as with damage and range. A
// list field reads one line with commas, a repeated one takes a line for each element. The code
// key is absent here because the TableShape names it.
const FieldDesc kDemoFields[] = {
    TBL_INT(DemoRecord, level, "level", 1),
    TBL_INT(DemoRecord, kind, "kind", 0),
    TBL_RANGE(DemoRecord, range, "damage", 0),
    TBL_OR(DemoRecord, flags, "flag"),
    TBL_LIST(DemoRecord, list, "list", FieldKind::kList),
    TBL_LIST(DemoRecord, repeated, "step", FieldKind::kRepeated),
    TBL_TEXT(DemoRecord, name, "name"),
};

class RecordTables : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink refers to this fixture, so TearDown has to take it away again.
    Tbl_SetProblemSink([this](const TableProblem& p) { problems_.push_back(p.number); });
    State_SetServerMode(0);
  }
  void TearDown() override {
    Tbl_SetProblemSink(nullptr);
    State_SetServerMode(0);
  }
  std::string Write(const std::string& name, const std::string& text) { return dir_.Write(name, text).string(); }
  qvtest::TempDir dir_;
  std::vector<std::int32_t> problems_;
};

TEST_F(RecordTables, CodeTableReadsSchemaDefaultsAndOverwrites) {
  const std::string path = Write("demo.txt",
                                 "[demo]\ncode=3\nlevel=7\nkind=0x10001\ndamage=10,20\nflag=1,,4\nlist=5,,6\n"
                                 "step=1\nstep=2\nname=Sword\n"
                                 "[demo]\ncode=2\n"
                                 "[demo]\ncode=3\nlevel=8\n");
  CodeTable<DemoRecord> table;
  const TableShape shape{"demo", "code", 10};
  // Counts the blocks read, not the records kept: code 3 comes twice and still makes 3.
  EXPECT_EQ(table.Load(path.c_str(), shape, kDemoFields), 3);
  ASSERT_NE(table.Get(2), nullptr);
  EXPECT_EQ(+table.Get(2)->level, 1);  // the schema's default
  const DemoRecord* r = table.Get(3);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(+r->level, 8);  // the later block replaced the whole record
  // The first block for code 3 gave a kind, the second does not, so the field is back at its
  // default.
  EXPECT_EQ(+r->kind, 0);
  EXPECT_EQ(table.Get(1), nullptr);  // no block: empty
  EXPECT_EQ(table.Get(10), nullptr);
  EXPECT_EQ(table.Get(-1), nullptr);
  EXPECT_TRUE(problems_.empty());

  const std::string one = Write("one.txt", "[demo]\ncode=4\nkind=0x10001\ndamage=10,20\nflag=1,,4\nlist=5,,6\n"
                                           "step=1\nstep=2\nname=Sword\n");
  ASSERT_EQ(table.Load(one.c_str(), shape, kDemoFields), 1);
  r = table.Get(4);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(+r->kind, 1);  // truncated to the field's 16 bits
  // The lower bound goes into the high half: 10 * 65536 + 20 = 655380, the number the formatted
  // text shows for damage.
  EXPECT_EQ(+r->range, (10 << 16) + 20);
  // The empty part is skipped: 1 | 4 = 5.
  EXPECT_EQ(+r->flags, 5);
  EXPECT_EQ(+r->list[0], 5);
  EXPECT_EQ(+r->list[1], 0);
  EXPECT_EQ(+r->list[2], 6);
  EXPECT_EQ(+r->repeated[1], 2);
  EXPECT_STREQ(r->name, "Sword");
  // Lists are printed without their trailing zeros, while a zero between values stays: the four
  // elements 5, 0, 6, 0 give [5,0,6].
  EXPECT_EQ(Tbl_FormatFields(kDemoFields, r, sizeof *r),
            "level=1 kind=1 damage=655380 flag=5 list=[5,0,6] step=[1,2] name=\"Sword\"");
}

TEST_F(RecordTables, HostileTableLoadsBounded) {
  std::string text = "[demo]\ncode=-5\nlevel=1\n[demo]\ncode=99999999\nlevel=1\n[demo]\ncode=0x7FFFFFFF\n"
                     "[demo]\ncode=1\nlist=";
  for (int i = 0; i < 200; ++i) text += std::to_string(i) + ",";
  text += "\n";
  for (int i = 0; i < 200; ++i) text += "step=" + std::to_string(i) + "\n";
  text += "name=" + std::string(1024, '\xA4') + "\n";
  const std::string path = Write("hostile.txt", text);
  CodeTable<DemoRecord> table;
  // With room for four codes, three of the blocks are skipped and the one with code 1 is loaded.
  EXPECT_EQ(table.Load(path.c_str(), TableShape{"demo", "code", 4}, kDemoFields), 1);
  const DemoRecord* r = table.Get(1);
  ASSERT_NE(r, nullptr);
  // Of the 200 values the first four are kept and the rest dropped; the repeated field keeps its
  // first three in the same way.
  EXPECT_EQ(+r->list[3], 3);
  EXPECT_EQ(+r->repeated[2], 2);
  // The field has 15 bytes. One is needed for the NUL, and the other 14 hold seven whole pairs.
  EXPECT_EQ(std::string(r->name).size(), 14u);  // 1 KB of double-byte text, cut to whole characters
  EXPECT_EQ(problems_, (std::vector<std::int32_t>{209, 209}));
}

TEST_F(RecordTables, IniCapacityAndMissingIni) {
  const std::string withIni = Write("a.txt", "[ini]\nmax=5\n[demo]\ncode=5\n[demo]\ncode=6\n");
  const std::string without = Write("b.txt", "[demo]\ncode=1\n");
  const std::string huge = Write("c.txt", "[ini]\nmax=2000000000\n[demo]\ncode=150\n");
  CodeTable<DemoRecord> table;
  // The fourth shape member takes the capacity from max in [ini]. Codes up to 5 need six places,
  // so code 5 is stored and code 6 is skipped.
  EXPECT_EQ(table.Load(withIni.c_str(), TableShape{"demo", "code", 0, true}, kDemoFields), 1);
  EXPECT_EQ(table.capacity(), 6);
  EXPECT_EQ(table.Load(without.c_str(), TableShape{"demo", "code", 0, true}, kDemoFields), 0);
  EXPECT_EQ(table.capacity(), 1);  // one record, code 0, which is skipped
  EXPECT_EQ(table.Load(huge.c_str(), TableShape{"demo", "code", 0, true, 100}, kDemoFields), 0);
  EXPECT_EQ(table.capacity(), 100);  // cut to the table's cap
  // A table that needs [ini] keeps what it had when the file has none.
  EXPECT_EQ(table.Load(without.c_str(), TableShape{"demo", "code", 0, true, 0, true}, kDemoFields), 0);
  EXPECT_EQ(table.capacity(), 100);
  // A file that can't be opened gives -1 and leaves the loaded table alone.
  EXPECT_EQ(table.Load((dir_.str() + "/missing.txt").c_str(), TableShape{"demo", "code", 4}, kDemoFields), -1);
  EXPECT_EQ(table.capacity(), 100);
}

TEST_F(RecordTables, ExtensionFilesNeedTheirTable) {
  const std::string base = Write("base.txt", "[demo]\ncode=1\nlevel=4\n");
  const std::string ext = Write("ext.txt", "[demo]\ncode=2\nlevel=5\n");
  CodeTable<DemoRecord> table;
  // The last argument marks an extension, which adds to a loaded table and does not start one.
  // NoPostRead{} fills the place of the rule in front of it.
  EXPECT_EQ(table.Load(ext.c_str(), TableShape{"demo", "code", 4}, kDemoFields, NoPostRead{}, true), 0);
  EXPECT_FALSE(table.loaded());
  table.Load(base.c_str(), TableShape{"demo", "code", 4}, kDemoFields);
  EXPECT_EQ(table.Load(ext.c_str(), TableShape{"demo", "code", 4}, kDemoFields, NoPostRead{}, true), 1);
  // Record 1 from the base file survives the extension.
  EXPECT_EQ(+table.Get(1)->level, 4);
  EXPECT_EQ(+table.Get(2)->level, 5);
}

TEST_F(RecordTables, PostReadRuleSeesTheBlock) {
  const std::string path = Write("p.txt", "[demo]\ncode=1\nlevel=0\n");
  CodeTable<DemoRecord> table;
  // The rule runs after the fields are read and may change the record. The file gives level=0, so
  // the schema's default of 1 does not apply and the rule raises the value.
  table.Load(path.c_str(), TableShape{"demo", "code", 4}, kDemoFields, [](DemoRecord& r, BlockRef, std::int32_t) {
    if (r.level == 0) r.level = 1;
  });
  EXPECT_EQ(+table.Get(1)->level, 1);
}

// For() picks the copy by file name when loading, Current() by server mode when reading. Mode 4
// selects the classic copy, but only once that copy has been loaded.
TEST_F(RecordTables, ClassicTwinByPathAndServerMode) {
  const std::string normal = Write("Drop.txt", "[demo]\ncode=1\nlevel=1\n");
  const std::string classic = Write("DropClassic.txt", "[demo]\ncode=1\nlevel=2\n");
  ClassicPair<CodeTable<DemoRecord>> pair("DropClassic.txt");
  const TableShape shape{"demo", "code", 4};
  pair.For(normal.c_str()).Load(normal.c_str(), shape, kDemoFields);
  State_SetServerMode(4);
  EXPECT_EQ(+pair.Current().Get(1)->level, 1);  // no classic copy loaded: the normal one
  pair.For(classic.c_str()).Load(classic.c_str(), shape, kDemoFields);
  EXPECT_EQ(+pair.Current().Get(1)->level, 2);
  State_SetServerMode(-1);
  // A negative mode is stored as 0, which brings the normal copy back.
  EXPECT_EQ(State_GetServerMode(), 0);
  EXPECT_EQ(+pair.Current().Get(1)->level, 1);
}

TEST_F(RecordTables, DenseIndexedLevelAndGrowingStorage) {
  const std::string path = Write("d.txt", "[demo]\nlevel=1\ncode=3\n[demo]\nlevel=2\ncode=-1\n[demo]\nlevel=3\ncode=3\n"
                                          "[levels]\nexp=10\nexp=20\nexp=30\n");
  DenseTable<DemoRecord> dense;
  // The dense table stores blocks in file order and ignores code, so the block with code=-1
  // becomes entry 1. The limit of 2 leaves out the third block without a problem.
  EXPECT_EQ(dense.Load(path.c_str(), "demo", 2, kDemoFields), 2);
  EXPECT_EQ(+dense.At(1)->level, 2);
  EXPECT_EQ(dense.At(2), nullptr);

  IndexedPool<DemoRecord> pool;
  // Unlike CodeTable, the pool counts records and not blocks: both blocks with code 3 share one,
  // the later winning, and code -1 is skipped.
  EXPECT_EQ(pool.Load(path.c_str(), TableShape{"demo", "code", 4000}, kDemoFields), 1);
  EXPECT_EQ(+pool.Get(3)->level, 3);
  EXPECT_EQ(pool.Get(-1), nullptr);
  EXPECT_EQ(pool.Get(4000), nullptr);

  DefTextScope text(path.c_str());
  LevelList levels;
  // The third exp line exceeds the limit of 2 and raises the single 209 checked next.
  EXPECT_EQ(levels.Read(text, "levels", "exp", 2), 2);
  EXPECT_EQ(problems_, (std::vector<std::int32_t>{209}));
  EXPECT_EQ(levels.Get(1, -7), 20);
  EXPECT_EQ(levels.Get(2, -7), -7);
  // Levels are indexed from 0, and an index outside the list gives the caller's fallback.
  EXPECT_EQ(levels.Get(-1, -7), -7);

  // Starts with 50 slots, grows in steps of 10 and stops at 1000. Index 70 needs 71 slots, which
  // rounds up to 80; index 1000 would need one more than the maximum.
  GrowArray<DemoRecord> grow(50, 10, 1000);
  grow.Reset();
  EXPECT_EQ(grow.size(), 50);
  ASSERT_NE(grow.Slot(70), nullptr);
  EXPECT_EQ(grow.size(), 80);
  EXPECT_EQ(grow.Slot(1000), nullptr);
  EXPECT_EQ(grow.Slot(-1), nullptr);
}

}  // namespace
