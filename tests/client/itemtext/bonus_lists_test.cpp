// Bonus totals, set blocks, blessings and slot effects against golden texts (id n reads "T<n>").

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "client/itemtext/bonus_lists.h"
#include "client/tables/stage_groups.h"
#include "tests/client/itemtext/itemtext_fixture.h"
#include "tests/client/itemtext/table_fill.h"

namespace {

using itemtest::DescriptionTest;

// The bonus tables outlive a test, so they are emptied before and after each one. The base fixture
// is set up first and taken down last, so the clearing runs while it still stands.
class Sets : public DescriptionTest {
 protected:
  void SetUp() override {
    DescriptionTest::SetUp();
    itemtest::ClearBonusTables();
  }
  void TearDown() override {
    itemtest::ClearBonusTables();
    DescriptionTest::TearDown();
  }
  // Builds the lines for one list of pairs. The totals are new on every call, so nothing adds up
  // between cases, and the text is returned as a string of its own, independent of the buffer it
  // was written in.
  static std::string Totals(std::vector<BonusPair16> pairs, std::int32_t level = 0, std::int32_t mode = 0,
                            bool book = false) {
    char* t = Text();
    BonusTotals totals;
    if (book)
      ItemText_AddBonusTotalsBook(t, &totals, pairs.data(), static_cast<std::int32_t>(pairs.size()), level, mode, 0);
    else
      ItemText_AddBonusTotals(t, &totals, pairs.data(), static_cast<std::int32_t>(pairs.size()), level, mode, 0);
    return t;
  }
  // The ASSERT leaves only this helper, not the test that called it; a record that failed to go in
  // also shows later as a missing part.
  static void PutItem(std::uint16_t code, std::int32_t name, std::uint16_t set) {
    ItemRecord r;
    r.code = code;
    r.name = name;
    r.setCode = set;
    ASSERT_TRUE(Tbl_PutItemRecord(r));
  }
  // Writes an item code straight into the player's own record, where each slot takes 138 bytes:
  // slot 1 starts at 812 + 1947 + 138 = 2897.
  static void Wear(int slot, std::uint16_t code) { SetOwn<std::uint16_t>(812 + 1947 + 138 * slot, code); }
  // Pairs not given stay zero, which counts as absent. The list must not be longer than the
  // record's array, as the loop does not check.
  static void PutEffect(std::int32_t code, std::vector<BonusPair16> pairs) {
    SetEffectRecord e{};
    e.code = code;
    for (std::size_t i = 0; i < pairs.size(); ++i) e.pairs[i] = pairs[i];
    itemtest::PutSetEffect(e);
  }
};

// Cases whose lines do not depend on level or mode pass 0 for both.
struct TotalsCase {
  const char* name;
  std::vector<BonusPair16> pairs;
  std::int32_t level, mode;
  bool book;
  const char* expected;
};

TEST_F(Sets, TotalsLines) {
  // Kind 7 raises every attribute, so 5 from it and 2 from kind 1 give the first line +7 and the
  // others +5. The golden texts also fix the order of the lines, which does not follow the text
  // ids. Two-part values read the high byte first, so 0x0309 shows as 3,9, and 0xFFFE is taken as
  // signed and shows as -2. In "T240345%" text 24034 is followed by 5%.
  const TotalsCase cases[] = {
      {"all attributes and one more", {{7, 5}, {1, 2}}, 0, 0, false,
       "T24006+7#T24007+5#T24010+5#T24008+5#T24009+5#T24011+5"},
      {"kind 30 keeps the last, kind 27 adds up", {{30, 3}, {30, 5}, {27, 2}, {27, 4}}, 0, 0, false,
       "T24031+6#T24013T24062"},
      {"attack percentages on one line", {{9, 3}, {12, 4}}, 0, 0, false, "#T24035T24042+3%,T24038T24042+4%"},
      {"the book puts them on two", {{9, 3}, {12, 4}}, 0, 0, true, "#T24035T24042+3%#T24038T24042+4%"},
      {"all defence percentages", {{25, 1}}, 0, 0, false,
       "#T24034T24043+1%,T24035T24043+1%,T24036T24043+1%,T24037T24043+1%,T24038T24043+1%,T24039T24043+1%,"
       "T24040T24043+1%,T24041T24043+1%"},
      {"enhancement of movement or defence", {{26, 25}}, 3, 2, false, "T24029+45#T24025+8"},
      {"enhancement of attack", {{26, 25}}, 3, 1, false, "T24298+32"},
      {"enhancement without a stat kind", {{26, 25}}, 3, 0, false, ""},
      {"magic power", {{58, 5}}, 0, 0, false, "T24028+5%"},
      {"the book's magic power", {{58, 5}}, 0, 0, true, "T5005248+5"},
      {"attack speed only in the book", {{29, 3}}, 0, 0, false, ""},
      {"the book's attack speed", {{29, 3}}, 0, 0, true, "T24024+3"},
      {"the book's attack speed of equipment", {{29, 3}}, 0, 4, true, "T24030+3"},
      {"skill attack", {{48, 5}}, 0, 0, false, "#T24364:T240345%"},
      {"counter functions, all six", {{46, 2}}, 0, 0, false,
       "T24043T24049+2%#T24043T24050+2%#T24043T24051+2%#T24043T24052+2%#T24043T24053+2%#T24043T24054+2%"},
      {"leech by bytes", {{59, 0x0309}, {60, 0x0200}, {61, 0x0104}}, 0, 0, false, "T24407:3,9#T24408:1,4"},
      {"damage reductions", {{62, 4}, {63, 0xFFFE}}, 0, 0, false, "T5000006+4#T5000007-2"},
      {"hit, miss, HP and MP", {{47, 1}, {27, 2}, {28, 3}, {33, 4}, {34, 5}}, 0, 0, false,
       "T24033+1#T24031+2#T24032+3#T24025+4#T24026+5"},
      {"a kind word with a high byte only", {{0x0100, 9}}, 0, 0, false, ""},
      {"ignored kinds", {{35, 9}, {66, 9}, {200, 9}}, 0, 0, false, ""},
  };
  for (const TotalsCase& c : cases) EXPECT_EQ(Totals(c.pairs, c.level, c.mode, c.book), c.expected) << c.name;
}

TEST_F(Sets, SummingReportsPresentPairs) {
  BonusTotals t;
  const BonusPair16 none[2] = {{0, 5}, {0, 7}};
  // The return value tells whether a pair was present, not whether a total changed. A kind word of
  // 0x0100 is not zero and so counts, but its low byte, which picks the total, is 0.
  EXPECT_EQ(ItemText_SumExtraPairs(&t, none, 2), 0);
  const BonusPair16 highOnly[1] = {{0x0100, 9}};
  EXPECT_EQ(ItemText_SumExtraPairs(&t, highOnly, 1), 1) << "present, though it changes no total";
  for (std::int32_t k = 0; k < BonusTotals::kKinds; ++k) EXPECT_EQ(t.total[k], 0) << k;

  // Totals already in the record are written only when asked.
  const BonusPair16 str[1] = {{1, 4}};
  // Leaves 4 in the total of kind 1. Both calls below pass no pairs, so only their last argument
  // decides whether that total is written.
  ItemText_SumExtraPairs(&t, str, 1);
  char* text = Text();
  EXPECT_EQ(ItemText_AddBonusTotals(text, &t, nullptr, 0, 0, 0, 0), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(ItemText_AddBonusTotals(text, &t, nullptr, 0, 0, 0, 1), 1);
  EXPECT_STREQ(text, "T24006+4");
}

TEST_F(Sets, TheSkillOfATitle) {
  MagicRecord m;
  m.code = 7;
  m.name = 20100;
  m.type = 2;
  m.powerUp = 10;
  ASSERT_TRUE(Tbl_PutMagicRecord(m));
  // Kind 64 names the skill by its code and kind 65 gives its level, hence the 3 after the colon.
  // The 10% is the record's powerUp, and type 2 puts T20019 before the skill's name.
  EXPECT_EQ(Totals({{64, 7}, {65, 3}}), "#@4T24208:3,T20019: T20100@1#T24097+10%");
  m.type = 3;
  ASSERT_TRUE(Tbl_PutMagicRecord(m));
  // Twenty characters reach just past the skill's name, where the missing T20019 shows; the rest
  // of the text is not compared for this type.
  EXPECT_EQ(Totals({{64, 7}, {65, 3}}).substr(0, 20), "#@4T24208:3,T20100@1");
}

TEST_F(Sets, ThePartsOfASetWornAndMissing) {
  // A part's place in items decides which slots can hold it, so the gap between 1 and 6 is
  // deliberate. Effects start at two pieces: effects[0] belongs to two worn, effects[1] to three.
  SetItemRecord set{};
  set.code = 5;
  set.name = 20500;
  set.pieceCount = 3;
  set.items[0] = 1001;  // weapon
  set.items[1] = 1002;  // armour
  set.items[6] = 1003;  // head
  set.effects[0] = 11;  // two pieces
  set.effects[1] = 12;  // three
  itemtest::PutSetItem(set);
  PutEffect(11, {{27, 2}});
  PutEffect(12, {{27, 5}});
  PutItem(1001, 20601, 5);
  PutItem(1002, 20602, 5);
  PutItem(1003, 20603, 5);
  const ItemRecord* weapon = Tbl_GetItemRecord(1001);

  // Both modes list the parts, worn ones under @7 and missing ones under @2. Mode 0 adds the
  // full-set bonus below the list until the set is complete; mode 1 puts the bonus already earned
  // above it. What is worn builds up from one check to the next, so their order matters.
  auto build = [&](std::int32_t mode) {
    char* t = Text();
    ItemText_AddSetList(mode, weapon, t, nullptr);
    return std::string(t);
  };
  EXPECT_EQ(build(0), "@6T20500(0/3)@1#@2T20601#@2T20602#@2T20603#@1T24382@5#T24031+5") << "none worn";
  Wear(1, 1001);
  Wear(0, 1001);
  EXPECT_EQ(build(0), "@6T20500(1/3)@1#@7T20601#@2T20602#@2T20603#@1T24382@5#T24031+5")
      << "one piece in two slots counts once; mode 0 shows the full-set bonus";
  EXPECT_EQ(build(1), "@6T20500(1/3)@1#@7T20601#@2T20602#@2T20603") << "mode 1 has no bonus for one piece";
  Wear(2, 1002);
  EXPECT_EQ(build(1), "@4#T24031+2##@6T20500(2/3)@1#@7T20601#@7T20602#@2T20603") << "the two-piece bonus";
  // The same place as Wear(20, 1003) would write.
  SetOwn<std::uint16_t>(812 + 1947 + 138 * 20, 1003);  // further entry 3 counts for the head
  EXPECT_EQ(build(0), "@6T20500(3/3)@1#@7T20601#@7T20602#@7T20603") << "all worn: no bonus line in mode 0";
  EXPECT_EQ(build(1), "@4#T24031+5##@6T20500(3/3)@1#@7T20601#@7T20602#@7T20603");

  char* t = Text();
  // No record was put under code 999.
  ItemText_AddSetList(0, Tbl_GetItemRecord(999), t, nullptr);
  EXPECT_STREQ(t, "") << "no record";
}

TEST_F(Sets, ABlessedAccessory) {
  BlessRecord b{};
  b.code = 11;
  b.pairs[0] = {33, 50};
  itemtest::PutBless(b);
  ItemRecord r;
  r.code = 2001;
  r.useMagicId = 65480;
  r.useMagicLevel = 10;
  r.type2 = 0x400;
  CarriedItem item{};
  // A kind and its value, two bytes each. The value 2 goes into the blessing code, so the block
  // must find record 11 and show its pair {33, 50}.
  const std::uint16_t pair[2] = {26, 2};
  std::memcpy(item.raw + 44, pair, sizeof pair);  // the second extra pair

  char* t = Text();
  ItemText_AddBlessBlock(&r, &item, t);
  EXPECT_STREQ(t, "@E#T24025+50") << "blessing code 10 + 2 - 1";
  r.type2 = 0x10;
  ItemText_AddBlessBlock(&r, &item, Text());
  EXPECT_STREQ(ItemText_GetTipText(), "") << "not an accessory";
  // The type changes along with the use code because 0x10 already gave an empty text by itself and
  // would hide the reason tested here.
  r.type2 = 0x4000;
  r.useMagicId = 1;
  ItemText_AddBlessBlock(&r, &item, Text());
  EXPECT_STREQ(ItemText_GetTipText(), "") << "another use code";
}

TEST_F(Sets, AttachedEffectsAndSlots) {
  PutEffect(11, {{27, 2}});
  ItemRecord r;
  r.code = 2002;
  r.itemx[0] = 7;
  CarriedItem item{};
  // Byte 130 holds the number of filled slots and byte 136 the code of the attached effect, whose
  // pair {27, 2} becomes T24031+2.
  const std::uint16_t filled = 3, effect = 11;
  std::memcpy(item.raw + 130, &filled, 2);
  std::memcpy(item.raw + 136, &effect, 2);
  char* t = Text();
  ItemText_AddSlotEffects(&r, t, &item);
  std::string expected = "#@4T5050033@5#T24031+2#";
  for (int i = 0; i < 3; ++i) expected += "@1T5050043";
  for (int i = 0; i < 7; ++i) expected += "@1T5050042";
  EXPECT_EQ(t, expected);

  // More slots filled than itemx states: each still gets its T5050043 mark, and no T5050042 marks
  // follow.
  const std::uint16_t many = 12;
  std::memcpy(item.raw + 130, &many, 2);
  t = Text();
  ItemText_AddSlotEffects(&r, t, &item);
  expected = "#@4T5050033@5#T24031+2#";
  for (int i = 0; i < 12; ++i) expected += "@1T5050043";
  EXPECT_EQ(t, expected);

  r.itemx[0] = 0;
  t = Text();
  ItemText_AddSlotEffects(&r, t, &item);
  EXPECT_STREQ(t, "#@4T5050033@5#T24031+2#") << "no slots without itemx";
}

TEST_F(Sets, AHugeFilledCountStopsAtTheEndOfTheText) {
  ItemRecord r;
  r.itemx[0] = 7;
  CarriedItem item{};
  // The largest count the field can hold. At ten characters a mark it would need 655350
  // characters.
  const std::uint16_t filled = 65535;
  std::memcpy(item.raw + 130, &filled, 2);
  char* t = Text();
  ItemText_AddSlotEffects(&r, t, &item);
  EXPECT_LT(std::strlen(t), static_cast<std::size_t>(kTipTextBytes));
  // The lower bound shows that marks are written until the buffer is nearly full, rather than a
  // count this large being dropped altogether.
  EXPECT_GT(std::strlen(t), static_cast<std::size_t>(kTipTextBytes - 20));
}

}  // namespace
