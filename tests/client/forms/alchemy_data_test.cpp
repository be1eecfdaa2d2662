// The alchemy data files: the section, value and row lines of Alchemy.txt (with the room of the
// 16 x 40 table), the recipe and display-name lines of Alchemy_Option.txt with their errors,
// the class and type lookups with their capacities, the mode texts, and the files read again
// after the loaded flag is cleared by a login.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/forms/alchemy_data.h"
#include "client/tables/text_tables.h"
#include "client/tables/item_table.h"
#include "client/world/chat_frame.h"
#include "tests/support/test_env.h"

namespace {

// Feeds alchemy file text from strings to the two readers and checks what the getters hand back.
// Text enters through Alchemy_ReadTablesText or Alchemy_ReadOptionText, lands in tables shared by
// the whole process, and comes out through the section, class, type and name lookups. Complaints
// about bad lines go to the chat ring, which the helper here joins into whole messages: a row with
// lineIndex 0 starts one and the rows after it continue it. Because tables, texts and chat are
// shared, the fixture resets them before and after each test.
std::vector<std::string> AlchemyDataChat() {
  const ChatLineRing& r = Win_Chat_GetRing();
  std::vector<std::string> out;
  for (std::int32_t k = 0; k < r.count; ++k) {
    const ChatLine& line = r.lines[static_cast<std::size_t>((r.oldest + k) % kChatRows)];
    if (line.lineIndex == 0 || out.empty()) out.emplace_back();
    out.back() += line.text;
  }
  return out;
}

// Takes the text by value so that the reader gets a writable buffer of its own, and whatever it
// does to it cannot reach the string held in a test case.
void AlchemyReadTables(std::string text) { Alchemy_ReadTablesText(text.data()); }
void AlchemyReadOption(std::string text) { Alchemy_ReadOptionText(text.data()); }

class AlchemyData : public ::testing::Test {
 protected:
  void SetUp() override {
    Alchemy_ResetTables();
    Win_Chat_GetRing() = ChatLineRing{};
    Text_ResetTables();
    Text_LoadResourceTables(dir_.Write("TEXT.TXT", "[name]\nitem=700,Sword\nitem=5000026,one#two#three\n"
                                                   "item=5000027,Raise\n")
                                .string()
                                .c_str());
    // Item 100 points to text 700, so a recipe that makes product 100 is named "Sword". No other
    // item is defined, which the recipe test uses with product 555.
    Tbl_LoadItemTable(dir_.Write("ITEM.TXT", "[ini]\nmax=65000\n[item]\ncode=100\nname=700\n").string().c_str());
  }
  void TearDown() override {
    Alchemy_ResetTables();
    Tbl_ClearItemTable();
    Text_ResetTables();
    Win_Chat_GetRing() = ChatLineRing{};
  }
  qvtest::TempDir dir_;
};

// p, g, n and m are the values expected from the lines starting with a minus and that letter.
// rowCount counts the row lines taken, including one that yields no numbers.
struct SectionCase {
  const char* name;
  std::string text;
  std::int32_t section;
  std::int32_t p, g, n, m, rowCount;
  std::vector<std::int32_t> row0;  // the first numbers of row 0 (the rest must be 0)
};

// AlchemyData already derives from testing::Test, so only the parameter interface is added;
// deriving from TestWithParam as well would bring in a second Test base.
class AlchemySectionLines : public AlchemyData, public ::testing::WithParamInterface<SectionCase> {};

TEST_P(AlchemySectionLines, Read) {
  const SectionCase& c = GetParam();
  AlchemyReadTables(c.text);
  const AlchemySection& s = Alchemy_GetSection(c.section);
  EXPECT_EQ(s.p, c.p);
  EXPECT_EQ(s.g, c.g);
  EXPECT_EQ(s.n, c.n);
  EXPECT_EQ(s.m, c.m);
  EXPECT_EQ(s.rowCount, c.rowCount);
  for (std::int32_t k = 0; k < kAlchemyColumns; ++k) {
    // Going through the full width also catches a number stored after the row should have ended:
    // for "+ 10, 20" column 1 must be 0, not 20.
    const std::int32_t want = static_cast<std::size_t>(k) < c.row0.size() ? c.row0[static_cast<std::size_t>(k)] : 0;
    EXPECT_EQ(s.rows[0][k], want) << "column " << k;
  }
}

// A value line counts only with a known lower-case letter and a blank after it, and a bad section
// header leaves the current section in force. In LetterRowCountedEmpty, "+ a,1" takes row 0 and
// leaves it all zero, then "+ 4" goes to row 1, hence a count of 2 with an empty row 0. In the
// last case the 7 is number 40 and fills the last column, while 99 is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlchemySectionLines,
    testing::Values(
        SectionCase{"Values", "[2\r\n-p 5\r\n-g 1000\r\n-n 3\r\n-m 9\r\n", 2, 5, 1000, 3, 9, 0, {}},
        SectionCase{"LinesBeforeAnySectionIgnored", "-g 7\r\n+ 1,2\r\n[1\r\n", 1, 0, 0, 0, 0, 0, {}},
        SectionCase{"SevenKeepsSection", "[3\r\n[7\r\n-g 8\r\n", 3, 0, 8, 0, 0, 0, {}},
        SectionCase{"LetterKeepsSection", "[3\r\n[x\r\n-g 8\r\n", 3, 0, 8, 0, 0, 0, {}},
        SectionCase{"SectionNumberThenText", "[4] mode four\r\n-g 9\r\n", 4, 0, 9, 0, 0, 0, {}},
        SectionCase{"ValueWithoutBlankIgnored", "[1\r\n-g5\r\n", 1, 0, 0, 0, 0, 0, {}},
        SectionCase{"OtherLetterIgnored", "[1\r\n-x 5\r\n-G 5\r\n", 1, 0, 0, 0, 0, 0, {}},
        SectionCase{"NegativeValue", "[0\r\n-p -3\r\n", 0, -3, 0, 0, 0, 0, {}},
        SectionCase{"RowBareCommas", "[2\r\n+ 10,20,30\r\n", 2, 0, 0, 0, 0, 1, {10, 20, 30}},
        SectionCase{"BlankAfterCommaEndsRow", "[2\r\n+ 10, 20\r\n", 2, 0, 0, 0, 0, 1, {10}},
        SectionCase{"MinusEndsRow", "[2\r\n+ 10,-20,30\r\n", 2, 0, 0, 0, 0, 1, {10}},
        SectionCase{"LetterRowCountedEmpty", "[2\r\n+ a,1\r\n+ 4\r\n", 2, 0, 0, 0, 0, 2, {}},
        SectionCase{"PlusWithoutBlankIgnored", "[2\r\n+1,2\r\n", 2, 0, 0, 0, 0, 0, {}},
        SectionCase{"FortyFirstNumberIgnored",
                    "[2\r\n+ 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,7,99\r\n", 2,
                    0, 0, 0, 0, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 7}}),
    [](const testing::TestParamInfo<SectionCase>& info) { return std::string(info.param.name); });

TEST_F(AlchemyData, SeventeenthRowHasNoRoomAndOthersAreKept) {
  std::string text = "[3\r\n";
  // Twenty rows numbered from 1 are offered. Row index 15 must hold 16, so the surplus rows are
  // dropped rather than written over the last one.
  for (int k = 0; k < 20; ++k) text += "+ " + std::to_string(k + 1) + "\r\n";
  text += "[5\r\n+ 77\r\n";
  AlchemyReadTables(text);
  const AlchemySection& s = Alchemy_GetSection(3);
  EXPECT_EQ(s.rowCount, kAlchemyRows);
  EXPECT_EQ(s.rows[15][0], 16);
  // A section read after the overfull one still gets its row, so running out of room does not stop
  // the reader.
  EXPECT_EQ(Alchemy_GetSection(5).rows[0][0], 77);
  // An index outside the sections gives a readable section with a zero value, so the caller needs
  // no null check.
  EXPECT_EQ(Alchemy_GetSection(99).g, 0);
}

// materials matters only when accepted is true; a refused line is judged by its chat message and
// by the class having no types.
struct RecipeCase {
  const char* name;
  std::string line;
  bool accepted;
  std::vector<std::int32_t> materials;  // code, count pairs
};

class AlchemyRecipeLines : public AlchemyData, public ::testing::WithParamInterface<RecipeCase> {};

TEST_P(AlchemyRecipeLines, Read) {
  const RecipeCase& c = GetParam();
  AlchemyReadOption("; the recipe book\r\n" + c.line + "\r\n");
  AlchemyTypeEntry types[4];
  const std::int32_t n = Alchemy_GetTypeNames("C", types, 4);
  if (!c.accepted) {
    EXPECT_EQ(n, 0);
    // Comparing the whole list demands exactly one message, with the offending line quoted
    // unchanged and without its line ending.
    EXPECT_EQ(AlchemyDataChat(), std::vector<std::string>{"alchemy error! 2, " + c.line});
    return;
  }
  ASSERT_EQ(n, 1);
  EXPECT_TRUE(AlchemyDataChat().empty());
  ASSERT_EQ(types[0].recipes->size(), 1u);
  const AlchemyRecipe& r = types[0].recipes->front();
  std::vector<std::int32_t> got;
  // A material slot with code 0 is unused. That cannot be confused with a real material, because a
  // line naming material 0 is refused.
  for (const auto& m : r.materials)
    if (m[0] != 0) got.insert(got.end(), {m[0], m[1]});
  EXPECT_EQ(got, c.materials);
}

// The accepted form is entry, class, type, product, equals sign, then one to six materials. A
// count follows a star and defaults to 1, so "5*3,6,7" gives the pairs 5,3 then 6,1 then 7,1. An
// entry, product or material of zero refuses the whole line, as does a seventh material.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlchemyRecipeLines,
    testing::Values(RecipeCase{"CountsAndDefaults", "[-i3]C,T,100*2=5*3,6,7", true, {5, 3, 6, 1, 7, 1}},
                    RecipeCase{"SixMaterials", "[-i3]C,T,100=1,2,3,4,5,6", true, {1, 1, 2, 1, 3, 1, 4, 1, 5, 1, 6, 1}},
                    RecipeCase{"SevenMaterials", "[-i3]C,T,100=1,2,3,4,5,6,7", false, {}},
                    RecipeCase{"EntryZero", "[-i0]C,T,100=5", false, {}},
                    RecipeCase{"NoEntry", "[-i]C,T,100=5", false, {}},
                    RecipeCase{"NoBracket", "[-i3 C,T,100=5", false, {}},
                    RecipeCase{"ProductZero", "[-i3]C,T,0=5", false, {}},
                    RecipeCase{"MaterialZero", "[-i3]C,T,100=5,0", false, {}},
                    RecipeCase{"NoEquals", "[-i3]C,T,100", false, {}},
                    RecipeCase{"NoMaterial", "[-i3]C,T,100=", false, {}},
                    RecipeCase{"EmptyClass", "[-i3],T,100=5", false, {}},
                    RecipeCase{"EmptyType", "[-i3]C,,100=5", false, {}},
                    RecipeCase{"OneComma", "[-i3]C,100=5", false, {}}),
    [](const testing::TestParamInfo<RecipeCase>& info) { return std::string(info.param.name); });

TEST_F(AlchemyData, RecipeFieldsNamesAndOrder) {
  // The name line without an equals sign is passed over silently, unlike a bad recipe line; the
  // empty chat at the end of the test depends on that.
  AlchemyReadOption(
      "[-sXW=Weapons\r\n[-sXW=Ignored\r\n[-sXno equals\r\n[-sXsw=Swords\r\n"
      "[-i7]W,sw,100*2=5*3\r\n[-i8]W,ax,555=5\r\n[-i9]A,hat,100=6\r\n[-i10]W,sw,100=7\r\n");
  ASSERT_EQ(Alchemy_ClassCount(), 2);
  AlchemyClassEntry classes[2];
  ASSERT_EQ(Alchemy_GetClassNames(classes, 2), 2);
  EXPECT_STREQ(classes[0].key, "A");  // key order
  EXPECT_STREQ(classes[0].name, "A");  // no display name: the key
  EXPECT_STREQ(classes[1].key, "W");
  EXPECT_STREQ(classes[1].name, "Weapons");  // the first text kept
  AlchemyTypeEntry types[2];
  ASSERT_EQ(Alchemy_GetTypeNames("W", types, 2), 2);
  EXPECT_STREQ(types[0].key, "sw");  // order first met
  EXPECT_STREQ(types[0].name, "Swords");
  EXPECT_STREQ(types[1].key, "ax");
  ASSERT_EQ(types[0].recipes->size(), 2u);
  const AlchemyRecipe& r = types[0].recipes->front();
  EXPECT_EQ(r.entry, 7u);
  EXPECT_STREQ(r.name, "Sword");
  EXPECT_EQ(r.productCode, 100);
  EXPECT_EQ(r.productCount, 2);
  // Product 555 has no row in the item table, so the recipe is kept and gets this fixed name.
  EXPECT_STREQ(types[1].recipes->front().name, "unknow!");
  // This is the largest number of types in one class: W has sw and ax, A has only hat.
  EXPECT_EQ(Alchemy_MaxTypeCount(), 2);
  EXPECT_EQ(Alchemy_GetTypeNames("nope", types, 2), 0);
  EXPECT_TRUE(AlchemyDataChat().empty());
}

TEST_F(AlchemyData, CapacitiesTooSmallPrintAndGiveNothing) {
  // Two classes, with two types in B, against arrays with room for one. The getters return 0
  // rather than a shortened list, so size the arrays from Alchemy_ClassCount and
  // Alchemy_MaxTypeCount first.
  AlchemyReadOption("[-i1]A,t1,100=5\r\n[-i2]B,t1,100=5\r\n[-i3]B,t2,100=5\r\n");
  AlchemyClassEntry classes[1];
  EXPECT_EQ(Alchemy_GetClassNames(classes, 1), 0);
  AlchemyTypeEntry types[1];
  EXPECT_EQ(Alchemy_GetTypeNames("B", types, 1), 0);
  EXPECT_EQ(AlchemyDataChat(),
            (std::vector<std::string>{"GetClassNames memory not enough!", "GetTypeNames memory not enough!"}));
}

TEST_F(AlchemyData, SixtyFifthTypeIsNeverListed) {
  std::string text;
  // Each line brings a new type key, t0 to t64, all in class C. The one beyond the limit is left
  // out without any chat message.
  for (int k = 0; k < 65; ++k) text += "[-i" + std::to_string(k + 1) + "]C,t" + std::to_string(k) + ",100=5\r\n";
  AlchemyReadOption(text);
  EXPECT_EQ(Alchemy_MaxTypeCount(), kAlchemyTypesPerClass);
  EXPECT_TRUE(AlchemyDataChat().empty());
}

TEST_F(AlchemyData, ModeTextsAndDescriptions) {
  Alchemy_LoadDescriptions();
  EXPECT_STREQ(Alchemy_GetModeName(1), "Raise");
  EXPECT_STREQ(Alchemy_GetModeName(7), "");
  EXPECT_STREQ(Alchemy_GetDescriptionLine(1, 0), "one");
  EXPECT_STREQ(Alchemy_GetDescriptionLine(1, 2), "three");
  EXPECT_STREQ(Alchemy_GetDescriptionLine(1, 3), "");
  EXPECT_STREQ(Alchemy_GetDescriptionLine(1, 18), "");
  EXPECT_STREQ(Alchemy_GetDescriptionLine(0, 0), "");
}

TEST_F(AlchemyData, LoginClearsTheFlagAndTheFilesAreReadAnew) {
  Alchemy_SetLoaded(true);
  Form_SetChatCloseFlag(0x100);  // only the low byte counts
  EXPECT_FALSE(Alchemy_IsLoaded());
  // The low byte of -1 is 0xff, so the same call can also set the flag; 0x100 above has a low byte
  // of 0 and cleared it.
  Form_SetChatCloseFlag(-1);
  EXPECT_TRUE(Alchemy_IsLoaded());
  Form_SetChatCloseFlag(0);
  EXPECT_FALSE(Alchemy_IsLoaded());

  AlchemyReadTables("[1\r\n-g 50\r\n");
  // Gives the section, the book and the name list something to lose, so that the checks after the
  // reload tell cleared from kept.
  AlchemyReadOption("[-sXC=Cls\r\n[-i1]C,T,100=5\r\n");
  // The files are absent here: reading again empties the sections and the book, names stay.
  Alchemy_LoadTables();
  EXPECT_EQ(Alchemy_GetSection(1).g, 0);
  EXPECT_EQ(Alchemy_ClassCount(), 0);
  EXPECT_STREQ(Alchemy_DisplayName("C"), "Cls");
}

}  // namespace
