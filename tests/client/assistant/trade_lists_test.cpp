// The assistant's buy and sell lists: the definition texts' rules (exact value counts, index
// range, repeated items), the list files' bytes (magic, size 4 + 8n, items not on the list, the
// buy list's shop NPC kept), the save and load on a game directory (round trip, empty places,
// another character's newest file) and a failed write that leaves no half file.

#include "client/assistant/trade_lists.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace {

// Checks the two ways a trade list gets its content: definition text builds the places and their
// default values, and a saved file is then laid over them, matched by item number. The file
// helpers build raw entries and apply them without a disk, while the later tests save and load in
// a temporary game directory. Both lists are global, so the fixture empties them around each test.
// A list must be built from text before bytes can be applied or a file saved.
std::string TradeEntryBytes(std::uint16_t index, std::uint16_t item, std::uint16_t v1, std::uint16_t v2) {
  const AssistTradeEntry e{index, item, v1, v2};
  return std::string(reinterpret_cast<const char*>(&e), sizeof e);
}

bool TradeApply(std::int32_t which, const std::string& bytes) {
  return Assist_ApplyTradeListBytes(which, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

struct TradeDefinitionCase {
  const char* name;
  std::int32_t which;
  const char* text;
  std::int32_t count;
  // The item of places 1..count (0 empty) and, for the first filled place, its two values.
  std::vector<std::uint16_t> items;
};

// TearDown runs SetUp again, so neither list outlasts a test and reaches another suite in the same
// process.
class AssistTradeLists : public ::testing::Test {
 protected:
  void SetUp() override {
    Assist_BuildTradeListFromText(0, "");
    Assist_BuildTradeListFromText(1, "");
  }
  void TearDown() override { SetUp(); }
  // Item 1701 sits at place 2 with keep count 25 and shop NPC 7. The byte and file tests look for
  // changes to exactly these values.
  static void BuildSample() {
    Assist_BuildTradeListFromText(0, "[auto_buy]\nitem=1,1001,20,7\nitem=2,1701,25,7\nitem=3,1002,5,9\n");
    Assist_BuildTradeListFromText(1, "[auto_sell]\nitem=1,2001,1\nitem=2,2002,2\n");
  }
  qvtest::TempDir dir_;
};

// Count is the number of item keys in the first block, not of lines taken. With two keys and the
// indexes 3 and 1, index 3 is over the count and dropped, so place 1 is filled and place 2 stays
// empty. A refused line therefore still leaves a place whose Entry is null.
TEST_F(AssistTradeLists, DefinitionLinesAreTakenOnlyWhenWhole) {
  const TradeDefinitionCase cases[] = {
      {"in order", 0, "[auto_buy]\nitem=1,1001,20,7\nitem=2,1002,5,9\n", 2, {1001, 1002}},
      {"places by index", 0, "[auto_buy]\nitem=2,1001,20,7\nitem=1,1002,5,9\n", 2, {1002, 1001}},
      {"a repeated item keeps its first place", 0, "[auto_buy]\nitem=1,1001,20,7\nitem=2,1001,5,9\n", 2, {1001, 0}},
      {"an index above the key count is dropped", 0, "[auto_buy]\nitem=3,1001,20,7\nitem=1,1002,5,9\n", 2, {1002, 0}},
      {"index 0 is dropped", 0, "[auto_buy]\nitem=0,1001,20,7\n", 1, {0}},
      {"a taken place is not taken again", 0, "[auto_buy]\nitem=1,1001,20,7\nitem=1,1002,5,9\n", 2, {1001, 0}},
      {"too few values", 0, "[auto_buy]\nitem=1,1001,20\n", 1, {0}},
      {"item 0", 0, "[auto_buy]\nitem=1,0,20,7\n", 1, {0}},
      {"only the first block counts", 0, "[auto_buy]\nitem=1,1001,1,1\n[auto_buy]\nitem=1,1002,1,1\nitem=2,1003,1,1\n", 1,
       {1001}},
      {"sell lines have three values", 1, "[auto_sell]\nitem=1,2001,2\nitem=2,2002,1,5\n", 2, {2001, 2002}},
      {"sell lines with two values", 1, "[auto_sell]\nitem=1,2001\n", 1, {0}},
      {"no block", 0, "[other]\nitem=1,1001,20,7\n", 0, {}},
      {"empty text", 1, "", 0, {}},
  };
  for (const TradeDefinitionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Assist_BuildTradeListFromText(c.which, c.text);
    AssistTradeList& list = c.which == 0 ? Assist_BuyList() : Assist_SellList();
    ASSERT_EQ(list.Count(), c.count);
    for (std::int32_t n = 1; n <= c.count; ++n) {
      const AssistTradeEntry* e = list.Entry(n);
      const std::uint16_t item = c.items[static_cast<std::size_t>(n - 1)];
      if (item == 0) {
        EXPECT_EQ(e, nullptr) << n;
        continue;
      }
      ASSERT_NE(e, nullptr) << n;
      EXPECT_EQ(+e->itemNumber, item);
      EXPECT_EQ(+e->index, n);
    }
    // Places run from 1 to Count. Both neighbours of that range must give null, also for a list
    // without any places, where 0 and 1 are asked.
    EXPECT_EQ(list.Entry(0), nullptr);
    EXPECT_EQ(list.Entry(c.count + 1), nullptr);
  }
}

TEST_F(AssistTradeLists, ValuesAndTheSellListsSecondWordComeFromTheText) {
  Assist_BuildTradeListFromText(0, "[auto_buy]\nitem=1,1001,20,7\n");
  Assist_BuildTradeListFromText(1, "[auto_sell]\nitem=1,2001,2\n");
  const AssistTradeEntry buy = *Assist_BuyList().Entry(1);
  const AssistTradeEntry sell = *Assist_SellList().Entry(1);
  // The unary plus turns the 16-bit field into an int of its own, so the macro compares a value
  // and holds no reference to the field.
  EXPECT_EQ(+buy.value1, 20);
  EXPECT_EQ(+buy.value2, 7);
  EXPECT_EQ(+sell.value1, 2);
  // A sell line has no fourth value here, so the second word starts at 0.
  EXPECT_EQ(+sell.value2, 0);
}

TEST_F(AssistTradeLists, ListFileBytesAreTakenOnlyWithTheMagicAndWholeEntries) {
  struct ByteCase {
    const char* name;
    std::string bytes;
    bool taken;
    std::uint16_t keep1701;  // the keep count of item 1701 afterwards (25 before)
  };
  // The stored index 9 lies outside the three-place list, yet the entry reaches place 2, because
  // the item number 1701 decides. Its second word, 99, must not replace the shop NPC 7.
  const std::string entry = TradeEntryBytes(9, 1701, 40, 99);
  const ByteCase cases[] = {
      {"magic only", "ABSD", true, 25},
      {"one entry, its stored index unused", "ABSD" + entry, true, 40},
      {"an item not on the list", "ABSD" + TradeEntryBytes(1, 4444, 40, 0), true, 25},
      {"an empty stored place", "ABSD" + TradeEntryBytes(0, 0, 40, 0) + entry, true, 40},
      {"bad magic", "ABSX" + entry, false, 25},
      {"lower-case magic", "absd" + entry, false, 25},
      {"a size other than 4 + 8n", "ABSD" + entry + "xyz", false, 25},
      {"three bytes", "ABS", false, 25},
      {"empty", "", false, 25},
  };
  for (const ByteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so a keep count of 40 from one case cannot pass for the result of
    // the next.
    BuildSample();
    // The answer tells whether the file's form was accepted, not whether anything changed: a bare
    // magic or an unlisted item gives true and leaves 25. The entry with "xyz" behind it is 15
    // bytes, not 4 + 8n, and is refused whole.
    EXPECT_EQ(TradeApply(0, c.bytes), c.taken);
    EXPECT_EQ(+Assist_BuyList().Entry(2)->value1, c.keep1701);
    // The buy list's shop NPC always stays as the definition text gave it.
    EXPECT_EQ(+Assist_BuyList().Entry(2)->value2, 7);
  }
  // The sell list takes the stored second word too.
  BuildSample();
  EXPECT_TRUE(TradeApply(1, "ABSD" + TradeEntryBytes(1, 2002, 0, 12)));
  EXPECT_EQ(+Assist_SellList().Entry(2)->value1, 0);
  EXPECT_EQ(+Assist_SellList().Entry(2)->value2, 12);
  // Without a list there is nothing to lay the bytes over.
  Assist_BuildTradeListFromText(0, "");
  // The same bytes were accepted in the cases above, so the empty list alone makes this false.
  EXPECT_FALSE(TradeApply(0, "ABSD" + entry));
}

TEST_F(AssistTradeLists, SavedListsComeBackAndEmptyPlacesAreWrittenToo) {
  // Three keys give three places. Index 9 is over that count and dropped, and place 2 gets no
  // line, so the list has a gap between two filled places.
  Assist_BuildTradeListFromText(0, "[auto_buy]\nitem=1,1001,20,7\nitem=3,1002,5,9\nitem=9,1003,1,1\n");
  ASSERT_EQ(Assist_BuyList().Count(), 3);
  Assist_BuyList().Entry(3)->value1 = 77;
  ASSERT_TRUE(Assist_SaveTradeListIn(dir_.path().string(), 1, 0, "Alpha"));
  const std::filesystem::path file = dir_.path() / "Profile" / "0001_Alpha_buy.dat";
  ASSERT_TRUE(std::filesystem::exists(file));
  // The gap is written as an entry of its own: 4 + 3 * 8 = 28 bytes, where two filled entries
  // alone would give 20.
  EXPECT_EQ(std::filesystem::file_size(file), 4u + 3u * 8u);
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));

  // A value other than the saved 77, so that the check below passes only if the load really wrote
  // the entry.
  Assist_BuyList().Entry(3)->value1 = 5;
  Assist_LoadTradeListsIn(dir_.path().string(), 1, 0, "Alpha");
  EXPECT_EQ(+Assist_BuyList().Entry(3)->value1, 77);
  EXPECT_EQ(Assist_BuyList().Entry(2), nullptr);  // the empty place stays empty
}

TEST_F(AssistTradeLists, ACharacterWithoutListsTakesTheNewestListFile) {
  BuildSample();
  const std::filesystem::path profile = dir_.path() / "Profile";
  std::filesystem::create_directories(profile);
  // Gives each file a set modification time, so the choice does not hang on how fast the test
  // runs. The stream is a temporary that closes at the end of its statement; the time is set after
  // that, since a later write would change it again.
  const auto write = [&](const char* name, std::uint16_t keep, std::time_t when) {
    const std::string path = (profile / name).string();
    std::ofstream(path, std::ios::binary) << "ABSD" + TradeEntryBytes(1, 1701, keep, 0);
    const utimbuf times{when, when};
    ASSERT_EQ(::utime(path.c_str(), &times), 0);
  };
  write("0002_Old_buy.dat", 11, 1000000);
  write("0001_Newest_buy.dat", 33, 3000000);
  write("0001_Middle_buy.dat", 22, 2000000);
  // This one has the latest time of all, but its name ends in .tmp, so it must not count as a list
  // file.
  write("0001_Bad_buy.dat.tmp", 44, 4000000);
  Assist_LoadTradeListsIn(dir_.path().string(), 1, 0, "Gamma");
  EXPECT_EQ(+Assist_BuyList().Entry(2)->value1, 33);
  // Its own file wins over every newer one.
  write("0001_Gamma_buy.dat", 55, 500);
  Assist_LoadTradeListsIn(dir_.path().string(), 1, 0, "Gamma");
  EXPECT_EQ(+Assist_BuyList().Entry(2)->value1, 55);
}

TEST_F(AssistTradeLists, AFailedWriteKeepsTheOldFileAndLeavesNoHalfFile) {
  BuildSample();
  const std::filesystem::path profile = dir_.path() / "Profile";
  // A directory where the list file would go: the rename cannot replace it.
  std::filesystem::create_directories(profile / "0001_Alpha_sell.dat");
  EXPECT_FALSE(Assist_SaveTradeListIn(dir_.path().string(), 1, 1, "Alpha"));
  EXPECT_TRUE(std::filesystem::is_directory(profile / "0001_Alpha_sell.dat"));
  EXPECT_FALSE(std::filesystem::exists(profile / "0001_Alpha_sell.dat.tmp"));
  // Nothing is written for an empty name or a list without entries.
  EXPECT_FALSE(Assist_SaveTradeListIn(dir_.path().string(), 1, 0, ""));
  Assist_BuildTradeListFromText(0, "");
  EXPECT_FALSE(Assist_SaveTradeListIn(dir_.path().string(), 1, 0, "Alpha"));
  EXPECT_FALSE(std::filesystem::exists(profile / "0001_Alpha_buy.dat"));
}

// The slash becomes an underscore while the dots stay. Behind the prefix "0003_" they are part of
// a file name and no longer a step up. The load has to filter the name in the same way, or it
// would not find the file and the keep count would stay at 1.
TEST_F(AssistTradeLists, NamesThatWouldLeaveTheProfileFolderAreFiltered) {
  BuildSample();
  ASSERT_TRUE(Assist_SaveTradeListIn(dir_.path().string(), 3, 0, "../x"));
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "Profile" / "0003_.._x_buy.dat"));
  Assist_BuyList().Entry(1)->value1 = 1;
  Assist_LoadTradeListsIn(dir_.path().string(), 3, 0, "../x");
  EXPECT_EQ(+Assist_BuyList().Entry(1)->value1, 20);
}

}  // namespace
