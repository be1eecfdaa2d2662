/*
 * Checks how the text of table files turns into numbers, ranges, lists, names and id-to-text
 * entries. The fixture supplies the sources a value can be looked up in: defines, sound-effect
 * names and shape names. It also collects each reported problem, so tests can compare both the
 * result and the exact sequence of problem numbers. A DefTextScope makes its text the current
 * database and names the current file until it is destroyed.
 */
#include "client/tables/table_read.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/resource/deftext.h"
#include "engine/resource/shape_names.h"
#include "engine/sound/sound.h"
#include "tests/support/test_env.h"
#include "tools/shapewriter/shape_writer.h"

namespace {

class TableReadingRules : public ::testing::Test {
 protected:
  void SetUp() override {
    Plat_InitDirectories();
    // The sink captures this and appends to problems_, so TearDown has to remove it before the
    // fixture is destroyed.
    Tbl_SetProblemSink([this](const TableProblem& p) { problems_.push_back(p); });
    // A sound-effect list of two names and a shape-name table of two files.
    Snd_LoadEffectList((dir_.str() + "/").c_str(), "");
    // The 0 means success and is not the number of the name: both calls return it.
    ASSERT_EQ(Snd_AddEffectName("", "", "BOOM.WAV"), 0);
    ASSERT_EQ(Snd_AddEffectName("", "", "HIT.WAV"), 0);
    // Shape ids are positions from 0, so SWORD.SHP is id 1. Sound names count from 1, which makes
    // HIT.WAV 2.
    shapes_ = {"SHAPE\\A.SHP", "SHAPE\\SWORD.SHP"};
    const std::vector<std::uint8_t> table = shapewriter::EncodeNameTable(shapes_);
    ASSERT_EQ(Shape_LoadNameTableImage(table.data(), std::uint32_t(table.size())), 1);
    dir_.Write("defs.h", "#define SWORD_KIND 0x1F\n#define NAME_ONLY hello\n");
    Res_SetIncludeDir((dir_.str() + "/").c_str());
  }
  void TearDown() override {
    Res_FreeTexts();
    Res_SetIncludeDir("");
    Shape_FreeNameTable();
    Snd_Shutdown();
    Tbl_SetProblemSink(nullptr);
  }
  // Reduces the problems to their numbers in order of arrival, so one comparison covers count,
  // kind and sequence.
  std::vector<std::int32_t> Numbers() const {
    std::vector<std::int32_t> n;
    for (const TableProblem& p : problems_) n.push_back(p.number);
    return n;
  }
  qvtest::TempDir dir_;
  std::vector<std::string> shapes_;
  std::vector<TableProblem> problems_;
};

// The second argument of Tbl_ParseValue, 77, comes back when the text can't be read, together with
// one problem 206. The call passes no file name; the problem takes it from the open scope.
TEST_F(TableReadingRules, ValueTexts) {
  // Loads the defines first, as a table file that includes them would.
  DefTextScope text("#include defs.h\n[x]\nk=1\n", "values.txt");
  ASSERT_TRUE(text.ok());
  struct Case {
    const char* name;
    const char* text;
    std::int32_t want;
    bool problem;
  } cases[] = {
      {"hex behind blanks", "  0x1F", 31, false},
      {"bitwise not", "~0", -1, false},
      {"negative", "-5", -5, false},
      {"numeric define", "SWORD_KIND", 31, false},
      {"sound effect name is its 1-based number", "hit.wav", 2, false},
      {"dotted shape name is its shape id", "shape\\sword.shp", 1, false},
      {"inner blank is no whole number", "5 6", 77, true},
      {"define that holds no number", "NAME_ONLY", 77, true},
      {"none of them", "sword", 77, true},
  };
  for (const Case& c : cases) {
    // Problems pile up in the fixture, so they are cleared before each case.
    problems_.clear();
    EXPECT_EQ(Tbl_ParseValue(c.text, 77), c.want) << c.name;
    if (c.problem) {
      ASSERT_EQ(problems_.size(), 1u) << c.name;
      EXPECT_EQ(problems_[0].number, 206) << c.name;
      EXPECT_EQ(problems_[0].file, "values.txt") << c.name;
    } else {
      EXPECT_TRUE(problems_.empty()) << c.name;
    }
  }
}

TEST_F(TableReadingRules, RangesAndOrLists) {
  DefTextScope text("[b]\nr=3,1\ns=7\no=1,,2\n", "t.txt");
  const BlockRef b = text.First("b");
  // A range is packed as the lower bound times 65536 plus the upper one. The bounds in 3,1 are put
  // in order first: 1 * 65536 + 3 = 65539. The single 7 serves as both bounds: 7 * 65536 + 7 =
  // 458759.
  EXPECT_EQ(b.Range("r", -9), 65539);
  EXPECT_EQ(b.Range("s", -9), 458759);
  EXPECT_EQ(b.Range("missing", -9), -9);
  EXPECT_EQ(Tbl_GetRange("r", 1, b.handle(), 0), 65539);
  // The empty part adds nothing: 1 | 2 = 3.
  EXPECT_EQ(b.OrList("o", 0), 3);
  EXPECT_EQ(Tbl_ParseRange(",,", 5), 5);
  // An upper bound of 0 is taken as equal to the lower one, not sorted in front of it.
  EXPECT_EQ(Tbl_PackRange(2, 0), (2 << 16) + 2);
  // A list key reads its selector, then hands the rest of the split on.
  EXPECT_EQ(Tbl_ParseRange("4,9,1,2", 0), (4 << 16) + 9);
  // Null continues the split the call above left open, so the two must stay together. The parts 1
  // and 2 remain, and 1 | 2 = 3.
  EXPECT_EQ(Tbl_ParseOrList(nullptr), 3);
  EXPECT_TRUE(problems_.empty());
}

// Both splitters return how many values they stored but differ in what they report as 209: the
// plain one too many parts, the exact one too few. A limit of 0 leaves the size of the output as
// the bound.
TEST_F(TableReadingRules, ListSplits) {
  struct Case {
    const char* name;
    const char* text;
    std::int32_t limit;
    bool exact;
    std::vector<std::int32_t> want;
    bool problem;
  } cases[] = {
      {"empty parts read 0", "1,,2", 0, false, {1, 0, 2}, false},
      {"more parts than the limit", "1,2,3,4", 3, false, {1, 2, 3}, true},
      {"fewer parts than the limit", "1,2", 3, false, {1, 2}, false},
      {"exact: fewer parts than required", "1,2", 3, true, {1, 2}, true},
      {"exact: more parts are not reported", "1,2,3,4", 3, true, {1, 2, 3}, false},
      {"no limit but the span's room", "1,2,3,4,5,6,7,8,9", 0, false, {1, 2, 3, 4, 5, 6, 7, 8}, true},
  };
  for (const Case& c : cases) {
    problems_.clear();
    std::int32_t out[8] = {};
    const std::int32_t n = c.exact ? Tbl_SplitIntListExact(c.text, out, c.limit) : Tbl_SplitIntList(c.text, out, c.limit);
    EXPECT_EQ(std::vector<std::int32_t>(out, out + n), c.want) << c.name;
    EXPECT_EQ(Numbers(), c.problem ? std::vector<std::int32_t>{209} : std::vector<std::int32_t>{}) << c.name;
  }
}

TEST_F(TableReadingRules, NameAndValues) {
  char name[6];
  std::int32_t values[3];
  EXPECT_EQ(Tbl_SplitNameValues("scCall, 4, 5", name, values), 2);
  EXPECT_STREQ(name, "scCal");  // cut to the buffer
  EXPECT_EQ(values[0], 4);
  EXPECT_EQ(values[1], 5);
  // The array was not initialised, so this 0 shows that values without a part are cleared.
  EXPECT_EQ(values[2], 0);
  EXPECT_EQ(Tbl_SplitNameValues("alone", name, values), 0);
  EXPECT_STREQ(name, "alone");
}

TEST_F(TableReadingRules, IdTextPairs) {
  DefTextScope text("[msg]\nt=1,first\nt=nocomma\nt=9,far\nt=1,again\nt=0x2,\nt=-1,neg\n", "err.txt");
  IdTextPairs pairs;
  // Two ids are stored, 1 and 2. The repeat of id 1 replaces its text and is reported as 211 but
  // not counted again, while 9 and -1 are out of range and give 210.
  EXPECT_EQ(Tbl_LoadIdTextPairs("msg", "t", pairs, 3), 2);
  EXPECT_EQ(pairs.texts[1], "again");
  EXPECT_TRUE(pairs.present[2]);
  EXPECT_EQ(pairs.texts[2], "");
  EXPECT_EQ(Numbers(), (std::vector<std::int32_t>{209, 210, 211, 210}));
  EXPECT_EQ(problems_[0].id, 2);  // the position of the value without a comma
  EXPECT_EQ(problems_[2].text, "msg");
}

TEST_F(TableReadingRules, IdTextPairsIntoAnArea) {
  DefTextScope text("[msg]\nt=2,two\nt=5,far\nt=2,again\nt=1,one\n", "err.txt");
  char area[32];
  // The filler means that each NUL found later must have been written by the loader.
  std::memset(area, 'x', sizeof area);
  const char* texts[4] = {};
  auto seen = [&](std::int32_t id) { return texts[id] != nullptr; };
  auto store = [&](std::int32_t id, char* t) { texts[id] = t; };
  auto upper = [](char* t) {
    for (; *t; ++t) *t = static_cast<char>(std::toupper(static_cast<unsigned char>(*t)));
  };
  // The loader copies each accepted text into the area, lets upper change the copy and passes its
  // address to store; seen tells it whether an id is a repeat. A replaced text keeps its room, so
  // "two" still counts in the end position.
  char* end = Tbl_LoadIdTextPairs("msg", "t", IdLineRules{3, false}, area, area + sizeof area, seen, store, upper);
  EXPECT_STREQ(texts[2], "AGAIN");
  EXPECT_STREQ(texts[1], "ONE");
  EXPECT_EQ(texts[3], nullptr);
  EXPECT_EQ(end, area + 4 + 6 + 4) << "three copies with their NULs";
  EXPECT_EQ(Numbers(), (std::vector<std::int32_t>{210, 211}));

  // Any id with a count of 0; a text that does not fit ends the reading.
  problems_.clear();
  std::map<std::int32_t, const char*> any;
  // Eight bytes hold "two" and "far" with their NULs exactly. "again" needs six more, so reading
  // stops there and the line for id 1 is not reached.
  char small[8];
  end = Tbl_LoadIdTextPairs("msg", "t", IdLineRules{0, false}, small, small + sizeof small,
                            [&](std::int32_t id) { return any.count(id) != 0; },
                            [&](std::int32_t id, char* t) { any[id] = t; });
  EXPECT_STREQ(any[2], "two");
  EXPECT_STREQ(any[5], "far");
  EXPECT_EQ(any.size(), 2u) << "\"again\" does not fit behind them";
  EXPECT_EQ(end, small + 8);
  EXPECT_EQ(Numbers(), (std::vector<std::int32_t>{211})) << "the repeat is told before it does not fit";
  // Without a matching block the area is untouched and its start is returned.
  EXPECT_EQ(Tbl_LoadIdTextPairs("none", "t", IdLineRules{3, false}, area, area + sizeof area, seen, store), area);
}

TEST_F(TableReadingRules, IdListsCompileTheirValues) {
  DefTextScope text(
      "#include defs.h\n[shp]\ns=1, 7, , 8\ns=SWORD_KIND,9,bad,10\ns=2,5,0,6\ns=40,1\ns=nocomma\ns=1,11\n",
      "shp.txt");
  // Each value becomes one byte; "bad" cannot be read; 0 ends the entry.
  auto parser = [](const char* value, IdListEntry& entry) -> std::int32_t {
    // The parser's result steers the loader: -1 reports the value and goes on, 0 ends the entry, 1
    // goes on. In the line for id 31 the 10 behind "bad" is therefore still stored, and in the
    // line for id 2 the 6 behind the 0 is not.
    if (std::strcmp(value, "bad") == 0) return -1;
    const int v = std::atoi(value);
    if (v == 0) return 0;
    entry.push_back(static_cast<std::uint8_t>(v));
    return 1;
  };
  std::vector<IdListEntry> entries;
  // Counts stored lines and not ids: the lines for 1, 31, 2 and 1 again make 4.
  EXPECT_EQ(Tbl_LoadIdTextList("shp", "s", entries, 31, parser), 4);
  // The highest id, 31, is itself valid, so 32 entries are needed. Every filled entry below ends
  // in four zero bytes behind its values.
  ASSERT_EQ(entries.size(), 32u);
  EXPECT_EQ(entries[1], (IdListEntry{11, 0, 0, 0, 0})) << "the later line wins";
  EXPECT_EQ(entries[2], (IdListEntry{5, 0, 0, 0, 0}));
  EXPECT_EQ(entries[31], (IdListEntry{9, 10, 0, 0, 0, 0})) << "ids read as values (a #define)";
  EXPECT_TRUE(entries[0].empty());
  EXPECT_EQ(Numbers(), (std::vector<std::int32_t>{209, 210, 209, 211}));
  EXPECT_EQ(problems_[0].text, "bad");
  EXPECT_EQ(problems_[0].id, 2) << "the line's position";
  EXPECT_EQ(problems_[1].id, 40) << "the id out of range";
}

// Length is counted in bytes, so a single two-byte character passes where a single letter fails.
// Bytes are judged in pairs once a lead byte is met, which is why a lead byte at the end or a bad
// trail byte refuses the whole name.
TEST_F(TableReadingRules, NameChecks) {
  struct Case {
    const char* name;
    std::string text;
    std::int32_t want;
  } cases[] = {
      {"plain", "Guan", 1},
      {"15 bytes", std::string(15, 'a'), 0},
      {"one byte", "a", 0},
      {"blank", "ab cd", 0},
      {"comma", "ab,cd", 0},
      {"full-width blank", "a\xA1\x40", 0},
      {"one Big5 character", "\xA4\x40", 1},
      {"lead byte at the end", "ab\xA4", 0},
      {"bad trail byte", "\xA4\x20", 0},
      {"refused range", "\xC7\x40", 0},
      {"control byte", "ab\x01", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Tbl_CheckNameChars(c.text.c_str()), c.want) << c.name;
  // The text has three bytes and the minimum is four; a wrong length gives -1, apart from the 0
  // for a bad character.
  EXPECT_EQ(Tbl_CheckAlnum("abc", 4, 8, 0), -1);
  EXPECT_EQ(Tbl_CheckAlnum("a!c1", 2, 8, 0), 1);  // odd positions are not checked
  EXPECT_EQ(Tbl_CheckAlnum("!bc", 2, 8, 0), 0);
  // The last argument is the first position checked: starting at 1 passes over the exclamation
  // mark.
  EXPECT_EQ(Tbl_CheckAlnum("!bc", 2, 8, 1), 1);
}

TEST_F(TableReadingRules, FixedTextsKeepDoubleByteCharactersWhole) {
  char field[4];
  EXPECT_EQ(Tbl_CopyText(field, "a\xA4\x40\xA4\x41"), 3u);
  EXPECT_EQ(std::string(field, 4), std::string("a\xA4\x40\0", 4));
  EXPECT_EQ(Tbl_CopyText(field, "ab\xA4\x40"), 2u);  // the character does not fit: cut before it
  // The earlier copy left 0x40 in the third byte, so comparing all four shows that the rest of the
  // field is cleared.
  EXPECT_EQ(std::string(field, 4), std::string("ab\0\0", 4));
}

TEST_F(TableReadingRules, ScopeReadsBlocksInFileOrderAndNamesTheFile) {
  {
    DefTextScope text("[item]\ncode=2\n[other]\ncode=9\n[ITEM]\ncode=1\n", "x.txt");
    std::vector<std::int32_t> codes;
    for (BlockRef b : text.Blocks("item")) codes.push_back(b.Int("code", 0));
    // Block names match without regard to case, and the order is that of the file, not of the
    // codes.
    EXPECT_EQ(codes, (std::vector<std::int32_t>{2, 1}));
    EXPECT_STREQ(Tbl_GetCurrentFile(), "x.txt");
  }
  EXPECT_EQ(Res_FindBlock("item", 1), 0);  // the database is gone with the scope
  EXPECT_STREQ(Tbl_GetCurrentFile(), "");
  DefTextScope missing((dir_.str() + "/none.txt").c_str());
  EXPECT_FALSE(missing.ok());
  // A scope that failed to open can still be asked for blocks; it gives an empty reference.
  EXPECT_FALSE(missing.First("item"));
}

}  // namespace
