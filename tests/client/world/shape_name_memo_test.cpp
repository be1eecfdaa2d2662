// The remembered shape ids: whatever tables come and go and whatever buffers the names come in,
// the memo answers what the table's own lookup answers.

#include "client/world/shape_name_memo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/resource/shape_names.h"
#include "tools/shapewriter/shape_writer.h"

namespace {

void LoadTable(const std::vector<std::string>& names) {
  const std::vector<uint8_t> image = shapewriter::EncodeNameTable(names);
  ASSERT_EQ(Shape_LoadNameTableImage(image.data(), uint32_t(image.size())), 1);
}

class ShapeNameMemoTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Shape_FreeNameTable();
    Shape_ResetNameSettings();
  }
};

TEST_F(ShapeNameMemoTest, AnswersAsTheTableThroughTableChanges) {
  const std::vector<std::vector<std::string>> tables = {
      {"SHAPE\\MENU\\A.SHP", "SHAPE\\MENU\\B.SHP", "SHAPE\\MENU\\W0.SHP"},
      // New names ahead of the old ones move their ids.
      {"SHAPE\\AAA.SHP", "SHAPE\\MENU\\A.SHP", "SHAPE\\MENU\\AB.SHP", "SHAPE\\MENU\\B.SHP", "SHAPE\\MENU\\W0.SHP"},
      // One name gone, one still there at another id, one new.
      {"SHAPE\\MENU\\B.SHP", "SHAPE\\MENU\\C.SHP"},
      // The same count as before, other names at the old ids.
      {"SHAPE\\MENU\\A.SHP", "SHAPE\\MENU\\W0.SHP"},
      {},
      {"SHAPE\\MENU\\A.SHP", "SHAPE\\MENU\\B.SHP", "SHAPE\\MENU\\C.SHP", "SHAPE\\MENU\\W0.SHP"},
  };
  struct Query {
    const char* directory;
    const char* name;
  };
  const Query queries[] = {{"", "Shape\\Menu\\a.shp"}, {"Shape\\Menu\\", "B.SHP"}, {"Shape\\Menu\\", "c.Shp"},
                           {"", "Shape\\Menu\\w0.SHP"}, {"Shape\\", "Menu\\W0.shp"}, {"", "Shape\\Menu\\none.shp"}};
  ShapeNameMemo memo;
  for (std::size_t t = 0; t < tables.size(); ++t) {
    if (tables[t].empty()) {
      Shape_FreeNameTable();
    } else {
      LoadTable(tables[t]);
    }
    for (int round = 0; round < 3; ++round) {
      for (const Query& q : queries) {
        const std::string whole = std::string(q.directory) + q.name;
        EXPECT_EQ(memo.Find(q.directory, q.name), Shape_LookupName(whole.c_str()))
            << "table " << t << " round " << round << " " << whole;
      }
    }
  }
}

TEST_F(ShapeNameMemoTest, NamesAreTakenByTheirText) {
  LoadTable({"SHAPE\\MENU\\A.SHP", "SHAPE\\MENU\\B.SHP", "SHAPE\\MENU\\C.SHP"});
  ShapeNameMemo memo;
  char buffer[32];
  struct Case {
    const char* text;
    const char* table;  // the table name it means, or null when absent
  };
  const Case cases[] = {{"Shape\\Menu\\a.shp", "SHAPE\\MENU\\A.SHP"}, {"Shape\\Menu\\b.shp", "SHAPE\\MENU\\B.SHP"},
                        {"Shape\\Menu\\x.shp", nullptr}, {"Shape\\Menu\\a.shp", "SHAPE\\MENU\\A.SHP"},
                        {"Shape\\Menu\\c.shp", "SHAPE\\MENU\\C.SHP"}};
  // One buffer whose text changes between calls.
  for (const Case& c : cases) {
    std::strcpy(buffer, c.text);
    for (int call = 0; call < 2; ++call) {
      const ShapeId id = memo.Find(buffer);
      if (c.table == nullptr) {
        EXPECT_EQ(id, kShapeNone) << c.text;
      } else {
        ASSERT_NE(id, kShapeNone) << c.text;
        EXPECT_STREQ(Shape_GetName(id), c.table);
      }
    }
  }
  // The same texts from other places.
  for (const Case& c : cases) {
    const std::string copy = c.text;
    EXPECT_EQ(memo.Find(copy.c_str()), Shape_LookupName(c.text)) << c.text;
  }
  // A directory and name that join to the same text as a whole name.
  EXPECT_EQ(memo.Find("Shape\\Menu\\", "B.shp"), memo.Find("shape\\menu\\b.SHP"));
}

}  // namespace
