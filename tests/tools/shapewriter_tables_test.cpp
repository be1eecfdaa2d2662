// The shape writer's shape-table and shape-definition texts: written by the program, read
// back by the engine's loaders, and listed by its dump.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/objects/shape_scripts.h"
#include "engine/resource/shape_names.h"
#include "tests/support/test_env.h"
#include "tests/support/test_helpers.h"
#include "tools/shapewriter/shape_tables.h"
#include "tools/shapewriter/shape_writer.h"

namespace {

namespace fs = std::filesystem;

using qvtest::RunCommand;

TEST(ShapeTablesText, RowsRoundTripThroughTheLoaders) {
  qvtest::TempDir dir;
  shapewriter::TableRow row;
  ASSERT_TRUE(shapewriter::ParseTableRow("7:#3,{0xFFF4,2,!scHit 1", &row));
  EXPECT_EQ(row.index, 7);
  // The part before the colon has to be a number, and index 0 is refused as well.
  EXPECT_FALSE(shapewriter::ParseTableRow("x:#3", &row));
  EXPECT_FALSE(shapewriter::ParseTableRow("0:#3", &row));
  const std::string text = shapewriter::ShapeTableText({{7, "\\SHAPE\\ONE.SHP,#3,{0xFFF4,2,!scHit 1"}}, 9);
  EXPECT_EQ(text, "[shape_table]\nshp_max = 9\nshp = 7, \\SHAPE\\ONE.SHP,#3,{0xFFF4,2,!scHit 1\n");
  // The name has no leading backslash while the table row has one; the two still have to match.
  // The names are loaded before the table that refers to them.
  const std::vector<uint8_t> names = shapewriter::EncodeNameTable({"SHAPE\\ONE.SHP"});
  ASSERT_EQ(Shape_LoadNameTableImage(names.data(), uint32_t(names.size())), 1);
  ASSERT_EQ(Shape_LoadShapeTable(dir.Write("SHAPETABLE.TXT", text).string().c_str()), 1);
  // The upper half of a tagged word is the character that introduced the item: 5C is the
  // backslash, 23 is #, 7B is { and 21 is !. The lower half carries its value, so #3 gives
  // 00230003 and {0xFFF4 gives 007BFFF4.
  EXPECT_EQ(shapewriter::DumpLoadedShapeTable(),
            "7: 005C0001 00000001 00000000 00230003 007BFFF4 00000002 00210005 \"scHit\" 00000001 00000001 00000000\n");
  const std::string defs = shapewriter::ShapeDefsText({{502, "\\Shape\\Nude\\%04d\\n*.shp"}});
  ASSERT_EQ(Shape_LoadShapeDefs(dir.Write("ShapeAutoSet.txt", defs).string().c_str()), 1);
  // The pattern comes back without its leading backslash, and \\n is a backslash followed by the
  // letter n, not a line break.
  EXPECT_STREQ(Shape_GetDefPattern(502), "Shape\\Nude\\%04d\\n*.shp");
  // The loaders keep their tables outside this test, so they are released here.
  Shape_FreeShapeTables();
  Shape_FreeNameTable();
}

TEST(ShapeTablesCli, WritesAndDumpsATable) {
  const fs::path tool = qvtest::BuildDir() / "tools" / "shapewriter" / "shapewriter";
  if (!fs::exists(tool)) GTEST_SKIP() << "the shapewriter program is not built";
  qvtest::TempDir dir;
  int status = 0;
  const std::string help = RunCommand(tool.string() + " --help", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(help.find("shapetable"), std::string::npos);
  const std::string table = (dir.path() / "SHAPETABLE.TXT").string();
  const std::string tbl = (dir.path() / "SHAPENAME.TBL").string();
  // Single quotes stop the shell from consuming the backslashes or, in the next command, expanding
  // the *. Each run overwrites status, so it is checked before the next one.
  RunCommand(tool.string() + " names " + tbl + " 'SHAPE\\FX\\A000.SHP' 'SHAPE\\FX\\A001.SHP'", &status);
  ASSERT_EQ(status, 0);
  RunCommand(tool.string() + " shapetable " + table + " '3:\\SHAPE\\FX\\A*.SHP,#1'", &status);
  ASSERT_EQ(status, 0);
  const std::string dump = RunCommand(tool.string() + " dump-table " + table + " " + tbl, &status);
  EXPECT_EQ(status, 0);
  // The wildcard matches both names, hence the 2 in 005C0002.
  EXPECT_EQ(dump, "3: 005C0002 00000001 00000000 00230001 00000000\n");
  // A row without a colon must make the program fail; its error output is discarded because it is
  // expected.
  RunCommand(tool.string() + " shapetable " + table + " 'bad' 2>/dev/null", &status);
  EXPECT_NE(status, 0);
}

}  // namespace
