// Label boxes and the comma-split text box: the layout cases of the two columns, the box's
// placement beside its anchor, and the label box's placement inside the screen.

#include "client/itemtext/label_boxes.h"

#include <filesystem>
#include <string>
#include <vector>

#include "engine/draw/draw_command.h"
#include "engine/resource/shape_bank.h"
#include "tests/client/itemtext/itemtext_fixture.h"
#include "tools/shapewriter/shape_writer.h"

namespace {

// Splits comma-separated texts into a label and a value column and checks the resulting strings
// and pixel sizes, then checks where that box and a one-line label box land on a 1024 x 768
// screen. A test mounts its own text table through Texts, has an id laid out, and reads the shared
// box that the layout fills. That box remembers the last id it was given, so it is reset before
// and after a test. The drawing tests empty the draw list first and then look at the entries of
// one plane.
class CommaBox : public itemtest::DescriptionTest {
 protected:
  void SetUp() override {
    DescriptionTest::SetUp();
    ItemText_ResetCommaTextBox();
  }
  void TearDown() override {
    ItemText_ResetCommaTextBox();
    DescriptionTest::TearDown();
  }
  // Mounts a second table where the ids below read as given.
  void Texts(const std::vector<std::pair<int, std::string>>& rows) {
    // This table replaces the fixture's, so the fixture's ids no longer read "T<n>" afterwards.
    // The texts hold commas themselves: in a row such as "item = 30020,A,B" just the first comma
    // ends the id.
    std::string table = "[name]\r\nitem = 1,T1\r\n";
    for (const auto& [id, text] : rows) table += "item = " + std::to_string(id) + "," + text + "\r\n";
    Pak_CloseAllArchives();
    Text_ResetTables();
    const std::string pak = (dir_.path() / "comma.pak").string();
    ASSERT_TRUE(paktool::BuildArchive(pak, {{"DATA\\COMMA.TXT", table}}, {}).empty());
    ASSERT_NE(Pak_MountArchive(pak.c_str(), 0), -1);
    Text_LoadResourceTables("@:DATA\\COMMA.TXT");
  }
  static std::vector<const DrawListEntry*> Plane(std::int32_t plane) {
    std::vector<const DrawListEntry*> out;
    for (const DrawListEntry* e = Gfx_GetPlaneHead(plane); e != nullptr; e = e->next) out.push_back(e);
    return out;
  }
};

// Class 1 cells are 8 pixels wide.
TEST_F(CommaBox, LayoutCases) {
  struct Case {
    const char* name;
    const char* text;
    const char* labels;
    const char* values;
    std::int32_t height, rightOffset, width;
  };
  // Expected strings join the lines of a column with '#', and a line is 16 pixels high. For
  // "AB,12345,ABCD,1" the widest label is 32 and the widest value 40, so values start at 32 + 16 =
  // 48 and the box is 48 + 40 = 88 wide. The single entry has no 16 pixel gap: 56 is halved into
  // 28 and 28.
  const Case cases[] = {
      {"two pairs", "AB,12345,ABCD,1", "AB#ABCD", "12345#1", 32, 48, 88},
      {"empty first label", ",FULLLINE,AB,12", "FULLLINE#AB", "#12", 32, 48, 80},
      {"a single entry: right offset is the label width", "ONLYONE", "ONLYONE", "", 16, 28, 56},
      {"a last entry without a value", "A,B,CCCCCCCCCC", "A#CCCCCCCCCC", "B#", 32, 56, 96},
  };
  // Ids are handed out in case order twice, once for the table rows and once for the layout calls,
  // so both loops must start from the same number.
  std::int32_t id = 30001;
  std::vector<std::pair<int, std::string>> rows;
  for (const Case& k : cases) rows.emplace_back(id++, k.text);
  Texts(rows);
  id = 30001;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(ItemText_LayoutCommaText(id++), 1);
    const CommaTextBox& b = ItemText_GetCommaTextBox();
    EXPECT_STREQ(b.labels, k.labels);
    EXPECT_STREQ(b.values, k.values);
    EXPECT_EQ(b.height, k.height);
    EXPECT_EQ(b.rightOffset, k.rightOffset);
    EXPECT_EQ(b.width, k.width);
  }
}

// An entry with an empty label, or a last one without a value, spans both columns. What it needs
// beyond label plus value width is split evenly between them. The gap does not count towards that
// room, so the 80 pixel line ends up in a box of 96.
TEST_F(CommaBox, FullLinesWidenTheColumns) {
  // "A,B" then a full line of ten cells: labels 8, values 8, full 80: each grows by 32.
  Texts({{30010, "A,B,CCCCCCCCCC"}, {30011, ",FULLLINE,AB,12"}});
  ItemText_LayoutCommaText(30010);
  EXPECT_EQ(ItemText_GetCommaTextBox().rightOffset, 8 + 32 + 16);
  EXPECT_EQ(ItemText_GetCommaTextBox().width, 8 + 32 + 16 + 8 + 32);
  ItemText_LayoutCommaText(30011);
  // Labels 16 (AB), values 16 (12), full 64: each grows by 16.
  EXPECT_EQ(ItemText_GetCommaTextBox().rightOffset, 16 + 16 + 16);
  EXPECT_EQ(ItemText_GetCommaTextBox().width, 48 + 32);
}

TEST_F(CommaBox, TheSameIdIsLaidOutOnce) {
  Texts({{30020, "A,B"}});
  EXPECT_EQ(ItemText_LayoutCommaText(30020), 1);
  EXPECT_EQ(ItemText_LayoutCommaText(30020), 0);
  // Going from 30020 to 0 is a change of id, so it reports a new layout, and that layout has no
  // lines.
  EXPECT_EQ(ItemText_LayoutCommaText(0), 1);
  EXPECT_EQ(ItemText_GetCommaTextBox().height, 0);
}

TEST_F(CommaBox, BoxGoesLeftOfTheAnchorWhenItDoesNotFitRight) {
  Texts({{30030, "ABCD,1234"}});
  ItemText_LayoutCommaText(30030);
  const CommaTextBox& b = ItemText_GetCommaTextBox();
  ASSERT_EQ(b.width, 32 + 16 + 32);
  struct Case {
    const char* name;
    std::int32_t anchorX, anchorY, left, top;
  };
  // The box is 80 x 16. On the right it would end at 1000 + 20 + 8 + 80 = 1108, past 1024, so it
  // goes to 886. Vertically it starts 5 below the anchor unless that crosses the bottom: 765 + 16
  // exceeds 768, which gives 744.
  const Case cases[] = {
      {"room on the right", 100, 100, 100 + 20 + 8, 105},
      {"no room on the right", 1000, 100, 1000 - 80 - 34, 105},
      {"kept above the bottom", 100, 760, 128, 768 - 16 - 8},
  };
  for (const Case& k : cases) {
    std::int32_t left = -1, top = -1;
    ItemText_PlaceCommaBox(k.anchorX, k.anchorY, 20, &left, &top);
    EXPECT_EQ(left, k.left) << k.name;
    EXPECT_EQ(top, k.top) << k.name;
  }
}

// The world map's information panel: a place's info text is the comma box of its text id
// beside the panel; a place without one shows none.
TEST_F(CommaBox, InfoTextIsTheCommaBoxOfItsId) {
  Texts({{30040, "Rain,Heavy"}});
  Gfx_ResetDrawList();
  ItemText_DrawInfoText(0, 100, 100, 200, 140, 396);
  EXPECT_TRUE(Plane(396).empty());
  EXPECT_EQ(ItemText_GetCommaTextBox().lastId, 0);
  ItemText_DrawInfoText(30040, 100, 100, 200, 140, 396);
  EXPECT_EQ(ItemText_GetCommaTextBox().lastId, 30040);
  EXPECT_EQ(std::string(ItemText_GetCommaTextBox().labels), "Rain");
  EXPECT_EQ(std::string(ItemText_GetCommaTextBox().values), "Heavy");
}

TEST_F(CommaBox, LabelBoxPlacement) {
  std::filesystem::create_directories(dir_.path() / "DATA");
  ASSERT_TRUE(shapewriter::WriteFile((dir_.path() / "DATA" / "SHAPENAME.TBL").string(),
                                     shapewriter::EncodeNameTable({"Shape\\Unused.SHP"})));
  ASSERT_EQ(Shape_InitBank(dir_.str().c_str(), (dir_.str() + "\\DATA\\SHAPENAME.TBL").c_str(), 1 << 20, 0), 1);
  // Declared after the bank is up, so the bank is freed on every way out of the test, including an
  // ASSERT that returns early.
  struct BankEnd {
    ~BankEnd() { Shape_FreeBank(); }
  } bankEnd;
  struct Case {
    const char* name;
    const char* text;
    std::int32_t centre;
    std::int32_t boxX;  // the box is drawn 2 pixels left of the text
    std::size_t draws;
  };
  const std::string wide(130, 'W');  // 1300 pixels in class 0
  // Class 0 cells are 10 pixels wide, so "ABCD" takes 40 and is centred by going back 20.
  const Case cases[] = {
      {"empty text draws nothing", "", 500, 0, 0},
      {"centre at 0 starts at 1", "ABCD", 0, 1 - 2, 1},
      {"wider than the screen", wide.c_str(), 500, 1024 - 1300 - 1 - 2, 1},
      {"centred", "ABCD", 500, 500 - 20 - 2, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Gfx_ResetDrawList();
    ItemText_DrawLabelBox(0, 0, k.centre, 300, k.text, 396, 1);
    const auto entries = Plane(396);
    if (k.draws == 0) {
      EXPECT_TRUE(entries.empty());
      continue;
    }
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0]->shape, Shape_GetScreenWhite());
    // A box that begins left of the screen is clipped at 0: both the start at -1 and the wide
    // text's -279 give 0 here.
    EXPECT_EQ(entries[0]->clipX1, std::max(k.boxX, 0));
    EXPECT_EQ(entries[0]->clipY2, 300 + 2 + 21);
  }
}

}  // namespace
