// The help data files: helpex records and their lookups, PLUG destinations, taibai weights and
// caps, and the help line wrapper's cases (colour carried, Big5 kept whole, indent, "#", the end
// of the text).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/forms/help_data.h"

namespace {

// Collects the wrapped lines for comparison. The text is passed as a C string, so it ends at its
// first NUL.
std::vector<std::string> WrapOf(const std::string& text, std::int32_t indent, std::int32_t width) {
  std::vector<std::string> lines;
  Help_WrapText(text.c_str(), &lines, indent, width);
  return lines;
}

struct WrapCase {
  const char* name;
  // "#" forces a break, except right after a Big5 lead byte, where it is the character's second
  // half. "@" with a digit sets a colour. A lead byte or "@" left alone at the end is dropped,
  // since its second half is missing.
  std::string text;
  // One step puts two spaces in front of each line and these count towards the width: 40 letters
  // at indent 1 and width 32 become 30 and 10. An empty text still yields the prefix as a line.
  std::int32_t indent;
  // Counted in bytes, without the colour codes. A Big5 character that begins inside the width is
  // finished rather than split, so "abc" plus one such character makes a line of five bytes at
  // width 4.
  std::int32_t width;
  // A line that follows a colour code starts with that code again. So "a@1b@2c" at width 3 leaves
  // a second line holding just "@2", while 32 plain letters at width 32 leave no second line.
  std::vector<std::string> lines;
};

class HelpWrap : public testing::TestWithParam<WrapCase> {};

TEST_P(HelpWrap, Lines) {
  const WrapCase& c = GetParam();
  EXPECT_EQ(WrapOf(c.text, c.indent, c.width), c.lines);
}

// \xa4\xa4 is one Big5 character.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelpWrap,
    testing::Values(
        WrapCase{"HashBreaks", "ab#cd", 0, 32, {"ab", "cd"}},
        WrapCase{"HashAlone", "#", 0, 32, {""}},
        WrapCase{"HashTwice", "a##b", 0, 32, {"a", "", "b"}},
        WrapCase{"Empty", "", 0, 32, {}},
        WrapCase{"EmptyIndentedKeepsPrefix", "", 1, 32, {"  "}},
        WrapCase{"IndentCountsInWidth", std::string(40, 'x'), 1, 32,
                 {"  " + std::string(30, 'x'), "  " + std::string(10, 'x')}},
        WrapCase{"ExactWidthBreaksOnce", std::string(32, 'x'), 0, 32, {std::string(32, 'x')}},
        WrapCase{"ColourCarriedAcrossHash", "@4abc#def", 0, 32, {"@4abc", "@4def"}},
        WrapCase{"ColourCarriedAcrossWidth", "@2abcdef", 0, 4, {"@2abcd", "@2ef"}},
        WrapCase{"ColourCodesNotCounted", "a@1b@2c", 0, 3, {"a@1b@2c", "@2"}},
        WrapCase{"Big5NeverSplit", "abc\xa4\xa4" "d", 0, 4, {"abc\xa4\xa4", "d"}},
        WrapCase{"Big5Whole", "\xa4\xa4\xa4\xa4\xa4\xa4", 0, 4, {"\xa4\xa4\xa4\xa4", "\xa4\xa4"}},
        WrapCase{"TrailingLeadByteDropped", "ab\xa4", 0, 32, {"ab"}},
        WrapCase{"TrailingAtDropped", "ab@", 0, 32, {"ab"}},
        WrapCase{"LoneLeadByteOnly", "\xa4", 0, 32, {}},
        WrapCase{"HashAsTrailByteIsText", "\xa4#x", 0, 32, {"\xa4#x"}}),
    [](const testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

// Written as an array because a string literal would not show the bytes behind the NUL. If the NUL
// were taken as the lead byte's second half, the two z would appear in the result.
TEST(HelpWrapNul, StopsAtNulWithoutReadingOn) {
  // The byte after the NUL must never be taken: the buffer ends at a lead byte and its NUL.
  const char text[] = {'a', '\xa4', 0, 'z', 'z', 0};
  std::vector<std::string> lines;
  Help_WrapText(text, &lines, 0, 32);
  EXPECT_EQ(lines, std::vector<std::string>{"a"});
}

class HelpData : public testing::Test {
 protected:
  // The records live in one global store, so it is emptied before and after each test.
  void SetUp() override { Help_ResetData(); }
  void TearDown() override { Help_ResetData(); }
  // Takes the text by value because the reader is handed a writable pointer; the copy may be
  // changed without harm to the caller.
  void Read(std::string text) { Help_ReadText(Form_GetHelpData(), text.data()); }
};

// Holds one record of each kind in a single text. "a;;to:3,10,20" splits into three pieces, the
// middle one empty, whereas "b;" gives just "b".
TEST_F(HelpData, ReadsRecordsInFileOrderAndSkipsLinesBeforeTheFirstHeader) {
  Read(
      "NAME = stray\r\n"
      "[PAGE]\r\nNAME = Page one\r\nBUTTON = b1\r\nBUTTON = b2\r\n"
      "[BUTTON]\r\nID = b1\r\nNAME = First\r\nOPEN = o1\r\n"
      "[OPEN]\r\nID = o1\r\nNAME = Open\r\nMENU = m1\r\nMENU = m2\r\n"
      "[MENU]\r\nID = m1\r\nNAME = Menu\r\nITEM = i1\r\n"
      "[ITEM]\r\nID = i1\r\nNAME = Item\r\nPLUG = a;;to:3,10,20\r\nPLUG = b;\r\nTEXT = t1\r\nTEXT = t2\r\n"
      "[TEXT]\r\nID = t1\r\nNAME = Name\r\nTIP = Tip\r\nNAME = Later\r\n"
      "[BOGUS]\r\nID = ignored\r\n");
  // The leading colons are needed: inside this test the plain name means the fixture class, not
  // the data type.
  const ::HelpData& d = Form_GetHelpData();
  // One page: the NAME line before the first header had no record to go to and did not create one.
  ASSERT_EQ(d.pages.size(), 1u);
  EXPECT_EQ(d.pages[0].name, "Page one");
  EXPECT_EQ(d.pages[0].buttons, (std::vector<std::string>{"b1", "b2"}));
  ASSERT_EQ(d.opens.size(), 1u);
  EXPECT_EQ(d.opens[0].menus, (std::vector<std::string>{"m1", "m2"}));
  ASSERT_EQ(d.items.size(), 1u);
  // Pieces that end at ";" stay even when empty; the piece after the last only when not empty.
  EXPECT_EQ(d.items[0].plugs, (std::vector<std::string>{"a", "", "to:3,10,20", "b"}));
  EXPECT_EQ(d.items[0].texts, (std::vector<std::string>{"t1", "t2"}));
  ASSERT_EQ(d.texts.size(), 1u);
  // A repeated single field is overwritten by the later line, unlike BUTTON, MENU, PLUG and TEXT,
  // whose repeated lines add to a list.
  EXPECT_EQ(d.texts[0].name, "Later");
  EXPECT_EQ(d.texts[0].tip, "Tip");
  // The unknown header is a field line of the text record, matching no key.
  EXPECT_EQ(d.texts[0].id, "ignored");
}

TEST_F(HelpData, LookupsIgnoreAsciiCaseAndReturnTheFirstOfDuplicates) {
  Read("[BUTTON]\r\nID = Btn\r\nNAME = one\r\n[BUTTON]\r\nID = BTN\r\nNAME = two\r\n[TEXT]\r\nID = t\r\n");
  ASSERT_NE(Help_FindButton("bTN"), nullptr);
  EXPECT_EQ(Help_FindButton("bTN")->name, "one");
  // The whole id has to match; a beginning of it is not enough.
  EXPECT_EQ(Help_FindButton("Bt"), nullptr);
  EXPECT_EQ(Help_FindButton(nullptr), nullptr);
  EXPECT_NE(Help_FindText("T"), nullptr);
  // The id "t" exists, but as a text record. Each kind is searched in its own list.
  EXPECT_EQ(Help_FindOpen("t"), nullptr);
}

TEST_F(HelpData, AnOverlongLineEndsTheReadingAndKeepsWhatCameBefore) {
  Read("[TEXT]\r\nID = a\r\nNAME = " + std::string(2100, 'x') + "\r\n[TEXT]\r\nID = b\r\n");
  // The long NAME line stops the reading, so the record with id b is not reached. The first record
  // stays because its header and ID line had already been taken in.
  ASSERT_EQ(Form_GetHelpData().texts.size(), 1u);
  EXPECT_EQ(Form_GetHelpData().texts[0].id, "a");
}

TEST_F(HelpData, MissingFileLeavesTheDataEmpty) {
  Help_LoadFile();  // no game directory in the test's folder
  EXPECT_TRUE(Form_GetHelpData().pages.empty());
  EXPECT_TRUE(Form_GetHelpData().texts.empty());
}

struct PlugCase {
  const char* name;
  // "to:" may stand behind other text, and blanks after the commas are allowed. The two long
  // entries test the limit of the scan: after 1030 letters the "to:" is not seen, and after 1017
  // it is seen but its three numbers are cut off.
  std::string entry;
  HelpPlugResult result;
  HelpDestination destination;
};
class HelpDataPlug : public testing::TestWithParam<PlugCase> {};
TEST_P(HelpDataPlug, Destination) {
  const PlugCase& c = GetParam();
  HelpDestination d{};
  EXPECT_EQ(Help_ParsePlug(c.entry, &d), c.result);
  // The destination is compared for found entries alone; for the other results the test makes no
  // demand on what was written to it.
  if (c.result == HelpPlugResult::kFound) {
    EXPECT_EQ(d.stage, c.destination.stage);
    EXPECT_EQ(d.x, c.destination.x);
    EXPECT_EQ(d.y, c.destination.y);
  }
}
INSTANTIATE_TEST_SUITE_P(
    Cases, HelpDataPlug,
    testing::Values(PlugCase{"Plain", "to:3,120,88", HelpPlugResult::kFound, {3, 120, 88}},
                    PlugCase{"AfterOtherText", "go to:1, 2, 3", HelpPlugResult::kFound, {1, 2, 3}},
                    PlugCase{"NoTo", "npc:5", HelpPlugResult::kNone, {}},
                    PlugCase{"TwoNumbers", "to:3,120", HelpPlugResult::kIncomplete, {}},
                    PlugCase{"OneNumber", "to:3", HelpPlugResult::kIncomplete, {}},
                    PlugCase{"BeyondTheScanBuffer", std::string(1030, 'x') + "to:1,2,3", HelpPlugResult::kNone, {}},
                    PlugCase{"CutInsideTheScanBuffer", std::string(1017, 'x') + "to:1,2,3", HelpPlugResult::kIncomplete,
                             {}}),
    [](const testing::TestParamInfo<PlugCase>& info) { return std::string(info.param.name); });

class HelpDataTaibai : public testing::Test {
 protected:
  void SetUp() override { Taibai_ResetData(); }
  void TearDown() override { Taibai_ResetData(); }
  void Read(std::string text) { Taibai_ReadText(Taibai_GetData(), text.data()); }
  // Looks a box up by its exact name and gives null when no such box can be reached, which the
  // tests use as a result in itself. The box still belongs to the data store.
  const TaibaiBox* Box(const char* name) {
    auto it = Taibai_GetData().boxes.find(name);
    return it == Taibai_GetData().boxes.end() ? nullptr : it->second;
  }
};

TEST_F(HelpDataTaibai, ItemWeightsQuantitiesAndTheHundredCap) {
  Read(
      "[BOX]\r\nNAME = a\r\nITEM = 1200*3,4\r\nITEM = 1201*0,4\r\nITEM = 0*1,9\r\nITEM = 7\r\n"
      "[BOX]\r\nNAME = big\r\nITEM = 5*1,60\r\nITEM = 6*2,60\r\n");
  const TaibaiBox* a = Box("a");
  ASSERT_NE(a, nullptr);
  // "1200*3,4" means item 1200, quantity 3, weight 4: the weight becomes four equal entries, each
  // with the item in the upper 16 bits and the quantity in the lower.
  std::vector<std::uint32_t> expected(4, (1200u << 16) | 3u);
  // Without "*" and "," both quantity and weight are 1. The lines with quantity 0 and with item 0
  // add nothing, so five entries remain.
  expected.push_back((7u << 16) | 1u);
  EXPECT_EQ(a->entries, expected);
  const TaibaiBox* big = Box("big");
  ASSERT_NE(big, nullptr);
  // Two weights of 60 would make 120 entries. The first item fills 0 to 59 and the second gets
  // what is left, 60 to 99, with its last 20 dropped.
  ASSERT_EQ(big->entries.size(), kTaibaiBoxEntries);
  EXPECT_EQ(big->entries[59], (5u << 16) | 1u);
  EXPECT_EQ(big->entries[99], (6u << 16) | 2u);
}

TEST_F(HelpDataTaibai, TablesKeepSixteenBoxesAndSkipUnknownOnes) {
  std::string text = "[BOX]\r\nNAME = b\r\nITEM = 1\r\n[TBL]\r\nNAME = t\r\nBOX = nobody,5\r\n";
  // Seventeen valid lines with weights 1 to 17, one more than a table has slots for, so the last
  // must be dropped.
  for (int i = 0; i < 17; ++i) text += "BOX = b," + std::to_string(i + 1) + "\r\n";
  Read(text);
  auto it = Taibai_GetData().tables.find("t");
  ASSERT_NE(it, Taibai_GetData().tables.end());
  const TaibaiTable& t = *it->second;
  for (std::size_t i = 0; i < kTaibaiTableSlots; ++i) {
    EXPECT_EQ(t.slots[i].box, Box("b"));
    // Slot 0 has weight 1, which shows that the unknown box before it was skipped without using up
    // a slot.
    EXPECT_EQ(t.slots[i].weight, static_cast<std::int32_t>(i + 1));
  }
}

TEST_F(HelpDataTaibai, ARecordOnlyNamedOrNamedTwiceIsNotReachable) {
  Read(
      "[BOX]\r\nNAME = only\r\n"
      "[BOX]\r\nNAME = dup\r\nITEM = 1\r\n"
      "[BOX]\r\nNAME = dup\r\nITEM = 2\r\n"
      "ITEM = 3\r\n");
  // A name alone does not make a box reachable; this one has no ITEM line.
  EXPECT_EQ(Box("only"), nullptr);
  ASSERT_NE(Box("dup"), nullptr);
  // The first "dup" keeps the name. Items 2 and 3 belong to the second record, so they must not
  // turn up in the first one's entries either.
  EXPECT_EQ(Box("dup")->entries, std::vector<std::uint32_t>{1u << 16 | 1u});
}

}  // namespace
