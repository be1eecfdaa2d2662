// Officer, formation, AI-mode, general and equipment-book tips against golden texts (id n reads
// "T<n>"), with their cache keys and frames.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "client/itemtext/officer_tips.h"
#include "client/tables/army_tables.h"
#include "client/tables/table_read.h"
#include "tests/client/itemtext/itemtext_fixture.h"
#include "tests/client/itemtext/table_fill.h"

namespace {

using itemtest::DescriptionTest;

// Builds tooltips from small hand-made tables and compares body, title, footer and cache key with
// exact strings. A test fills the tables from text blocks or records, calls a Show function, and
// reads the result back from the shared tip text and frame. A repeated call with an unchanged key
// keeps the old text, which is why many calls move the anchor by a pixel to get a fresh build.
// Append mode instead adds to the text passed in. The army and bonus tables are emptied around
// each test because the base fixture does not clear them.
class Officer : public DescriptionTest {
 protected:
  void SetUp() override {
    DescriptionTest::SetUp();
    Tbl_ClearArmyTables();
    itemtest::ClearBonusTables();
  }
  void TearDown() override {
    Tbl_ClearArmyTables();
    itemtest::ClearBonusTables();
    DescriptionTest::TearDown();
  }
  static void Officers(const char* blocks) {
    DefTextScope text(blocks, "Officer.txt");
    Tbl_ApplyOfficerText(text);
  }
  static void Matrices(const char* blocks) {
    DefTextScope text(blocks, "Matrix.txt");
    Tbl_ApplyMatrixText(text);
  }
  static std::string Tip() { return ItemText_GetTipText(); }
  static const TipFrame& Frame() { return ItemText_GetTipFrame(); }
  static std::string Footer() { return Frame().footer != nullptr ? Frame().footer : "(none)"; }
};

TEST_F(Officer, TitleBonusesResistancesAndStatuses) {
  // Both records carry the status ratio 1,3, but the first alone has a function line, and it alone
  // lists statuses. A status is given as a bit: 1 reads T24049 and 32, the sixth bit, reads
  // T24054. Resistances count from T24033, so element 2 reads T24035, and they share one line,
  // parted by a comma.
  Officers(
      "[officer]\ncode=3\nname=20700\nexplain=20701\nhonor=30\nadd_hp=10\nadd_attr_dex=2\nmove=-1\n"
      "eq_magic_resist=2,5\neq_magic_resist=3,7\nanti_status_ratio=1,3\nanti_status_ratio=32,4\nfunction=0x2000,9\n"
      "[officer]\ncode=4\nname=20702\nanti_status_ratio=1,3\n");
  ItemText_ShowOfficerTip(500, 400, 30, 3, kOfficerTipHonour);
  EXPECT_EQ(Tip(), "T24220 30#@8#T24025+10#T24010+2#T24030-1#T24035T24043+5%,T24036T24043+7%#T24043T24049+3%"
                   "#T24043T24054+4%");
  EXPECT_STREQ(Frame().title, "T24135T20700");
  EXPECT_EQ(Footer(), "T20701");
  EXPECT_EQ(ItemText_GetTipCache().kind, kTipOfficer);

  // The mode differs from the call before, yet the text stays, so the mode is not part of the key.
  // The next call moves x to 501 to have the plain text built.
  ItemText_ShowOfficerTip(500, 400, 30, 3, kOfficerTipPlain);
  EXPECT_EQ(Tip().substr(0, 2), "T2") << "same kind, code and anchor: the kept text";
  ItemText_ShowOfficerTip(501, 400, 30, 3, kOfficerTipPlain);
  EXPECT_EQ(Tip().substr(0, 13), "@8#T24025+10#") << "no honour line outside mode 1";

  ItemText_ShowOfficerTip(501, 400, 30, 4, kOfficerTipOther);
  EXPECT_EQ(ItemText_GetTipCache().kind, kTipOtherOfficer);
  EXPECT_EQ(Tip(), "") << "statuses hidden without an effect flag word; the lone colour code removed";
  EXPECT_STREQ(Frame().title, "T24135T20702");
  EXPECT_EQ(Footer(), "T1") << "no explanation text: the text of id 0 is the text of id 1";
}

TEST_F(Officer, CodeZeroIsOneAndAMissingRecordIsAnEmptyTip) {
  Officers("[officer]\ncode=1\nname=20703\nadd_mp=4\n");
  ItemText_ShowOfficerTip(500, 400, 30, 0, kOfficerTipPlain);
  EXPECT_EQ(Tip(), "@8#T24026+4");
  // A stale title is planted to show that a missing record clears it rather than leaving the
  // previous tip's.
  std::strcpy(ItemText_GetTipFrame().title, "old");
  ItemText_ShowOfficerTip(500, 400, 30, 77, kOfficerTipPlain);
  EXPECT_EQ(Tip(), "");
  EXPECT_STREQ(Frame().title, "");
  EXPECT_EQ(Frame().width, 4) << "placed empty";

  // In append mode the third argument is the text to extend. The bonuses follow "abc" directly,
  // with no separator put in between.
  char* text = Text("abc");
  ItemText_ShowOfficerTip(0, 0, text, 77, kOfficerTipAppend);
  EXPECT_STREQ(text, "abc") << "append mode without record";
  ItemText_ShowOfficerTip(0, 0, text, 1, kOfficerTipAppend);
  EXPECT_STREQ(text, "abc@8#T24026+4");
}

TEST_F(Officer, TitleSkillsInAppendMode) {
  MagicRecord m;
  m.code = 9;
  m.name = 20100;
  m.type = 1;
  m.damageLevelAdd = 5;
  ASSERT_TRUE(Tbl_PutMagicRecord(m));
  // The skill's name comes from the magic record with the pair's code, and the pair's level 2
  // becomes the number in T24208.
  Officers("[officer]\ncode=6\nadd_skill=9,2\nadd_skill=10,0\n");
  char* text = Text("x");
  ItemText_ShowOfficerTip(0, 0, text, 6, kOfficerTipAppend);
  EXPECT_STREQ(text, "x@8#@4T24208:2,T20020: T20100@1#@1") << "a general's skill, the second pair has no level";
}

TEST_F(Officer, FormationNamesAndTips) {
  // Two id ranges serve the ten names: codes 0 to 4 read 20310 + code, codes 5 to 9 read 21094 +
  // code. Codes outside 0 to 9 fall back to the text of id 1.
  EXPECT_STREQ(ItemText_GetMatrixName(0), "T20310");
  EXPECT_STREQ(ItemText_GetMatrixName(4), "T20314");
  EXPECT_STREQ(ItemText_GetMatrixName(5), "T21099");
  EXPECT_STREQ(ItemText_GetMatrixName(9), "T21103");
  EXPECT_STREQ(ItemText_GetMatrixName(10), "T1");
  EXPECT_STREQ(ItemText_GetMatrixName(-1), "T1");

  Matrices("[ini]\nmax=12\n[matrix]\ncode=2\nhp=1\nattack=1\nmove=5\nattr_attack=1,5\nattr_resist=8,3\n"
           "[matrix]\ncode=9\n[matrix]\ncode=11\n");
  ItemText_ShowMatrixTip(500, 400, 0, 30, 2);
  EXPECT_EQ(Tip(), "") << "without skill 501 the body is empty";
  EXPECT_STREQ(Frame().title, "T20312");
  EXPECT_EQ(Footer(), "T20920: Ctrl + 3");
  EXPECT_EQ(Frame().footer, ItemText_GetTipText() + 1) << "behind the body's terminator";

  // The key digit is code + 1 with ten written as 0: code 2 gives 3, code 9 gives 0.
  ItemText_ShowMatrixTip(500, 400, 0, 30, 9);
  EXPECT_EQ(Footer(), "T20920: Ctrl + 0");
  ItemText_ShowMatrixTip(500, 400, 0, 30, 11);
  EXPECT_STREQ(Frame().title, "T1") << "a code of 10 or more with a record";
  // The table was sized with max=12, so 14 lies outside it and leaves no footer at all, whereas
  // code 11 is inside and still gets a tip.
  ItemText_ShowMatrixTip(500, 400, 0, 30, 14);
  EXPECT_STREQ(Frame().title, "");
  EXPECT_EQ(Footer(), "(none)") << "above the table";

  SetOwn<std::uint8_t>(10499 + 2003 + 501, 1);  // skill 501 learned
  char text[kTipTextBytes];
  // Built into a local buffer, apart from the shared tip text. Move is a percentage here, unlike
  // the plain number in the officer tips, and element 1 reads T24034.
  ItemText_BuildMatrixText(500, 400, 0, 30, 2, text);
  EXPECT_STREQ(text, "T5000138T5000137#T24030+5%#T24034T24042+5%#T24041T24043+3%");
}

TEST_F(Officer, FormationTipsFlipLeft) {
  Matrices("[ini]\nmax=3\n[matrix]\ncode=1\n");
  ItemText_ShowMatrixTip(1000, 400, 0, 30, 1);
  // Copied now because the frame is shared and the next call overwrites it.
  const std::int32_t unflipped = Frame().x;
  ItemText_ShowMatrixTip(1000, 401, 60, 30, 1);
  EXPECT_EQ(Frame().x, 1000 - Frame().width / 2 - 60);
  EXPECT_LT(Frame().x, unflipped);
  ItemText_ShowMatrixTip(300, 401, 60, 30, 1);
  EXPECT_EQ(Frame().x, 300 - Frame().width / 2) << "no flip away from the right side";
}

TEST_F(Officer, AiModeTips) {
  ItemText_ShowAiModeTip(500, 400, 0, 30, 2);
  EXPECT_EQ(Tip(), "");
  EXPECT_STREQ(Frame().title, "");
  // The second footer line is 21104 + mode: 2 gives T21106. Mode 6 below loses its key letter but
  // keeps this line.
  EXPECT_EQ(Footer(), "T20920: Ctrl + A#T21106");
  EXPECT_EQ(Frame().footer, ItemText_GetTipText() + 2);
  EXPECT_EQ(Frame().height, 4 + 2 * 16 + 10 - 10) << "ten pixels shorter";
  ItemText_ShowAiModeTip(500, 400, 0, 30, 6);
  EXPECT_EQ(Footer(), "T20920: Ctrl + #T21110") << "no key letter above 5";
}

TEST_F(Officer, GeneralsOwnedAndNot) {
  GeneralSetRecord g{};
  g.code = 12;
  g.pairs[0] = {33, 100};
  itemtest::PutGeneralSet(g);
  ItemText_ShowGeneralTip(500, 400, 30, 12, 0);
  EXPECT_EQ(Tip(), "") << "not owned: the title alone";
  EXPECT_STREQ(Frame().title, "T5000512");
  EXPECT_EQ(ItemText_GetTipCache().kind, kTipGeneral);

  char* text = Text("a");
  ItemText_ShowGeneralTip(0, 0, text, 12, 1);
  EXPECT_STREQ(text, "a@5#T24025+100@1#") << "appending always writes the set";

  itemtest::OwnGeneral(12);
  // The general has become owned since the first tip, so y moves to 401 to avoid meeting the empty
  // text kept for the old anchor.
  ItemText_ShowGeneralTip(500, 401, 30, 12, 0);
  EXPECT_EQ(Tip(), "@5#T24025+100@1#");
  text = Text("a");
  ItemText_ShowGeneralTip(0, 0, text, 12, 1);
  EXPECT_STREQ(text, "a@3T5000496#@5#T24025+100@1#");
  text = Text("a");
  ItemText_ShowGeneralTip(0, 0, text, 13, 1);
  EXPECT_STREQ(text, "a") << "no set record";
}

TEST_F(Officer, EquipmentBookEntries) {
  EquipBookRecord e{};
  e.id = 7;
  e.group = 40;
  e.rank = 2;
  e.type = 1;
  // Links the entry to the active record with id 3, which holds the bonus pairs; the entry itself
  // has none.
  e.activeID = 3;
  itemtest::PutEquipBook(e);
  EquipBookActiveRecord a{};
  a.id = 3;
  a.pairs[0] = {9, 3};
  a.pairs[1] = {12, 4};
  a.pairs[10] = {33, 1};  // past the ten shown
  itemtest::PutEquipBookActive(a);

  ItemText_ShowEquipBookTip(500, 400, 30, 40, 2, 0);
  EXPECT_EQ(Tip(), "@5#T24035T24042+3%#T24038T24042+4%@1#");
  EXPECT_STREQ(Frame().title, "T5005502:2");
  ItemText_ShowEquipBookTip(500, 400, 30, 40, 1, 0);
  EXPECT_STREQ(Frame().title, "T5005502:2") << "the rank is not part of the key";
  // The moved anchor forces a new build, so the title now follows the rank asked for.
  ItemText_ShowEquipBookTip(500, 401, 30, 40, 0, 0);
  EXPECT_EQ(Tip(), "") << "rank 0 is rank 1, which has no entry";
  EXPECT_STREQ(Frame().title, "T5005502:1");
  ItemText_ShowEquipBookTip(500, 402, 30, 40, 2, 2);
  EXPECT_EQ(Tip(), "") << "another type";
}

TEST_F(Officer, EquipmentBookAchievements) {
  EquipBookAchieveRecord a{};
  a.id = 4;
  a.type = 2;
  a.count = 5;
  a.pairs[0] = {27, 1};
  a.pairs[1] = {28, 2};
  itemtest::PutEquipBookAchieve(a);
  // The record is reused, so the pair {27, 1} carries over unchanged and is left out of the second
  // list. Pair 28 rises from 2 to 3 and is shown with its full value, +3, not the difference.
  a.id = 9;
  a.count = 10;
  a.pairs[1] = {28, 3};
  itemtest::PutEquipBookAchieve(a);

  ItemText_ShowEquipBookSetTip(500, 400, 30, 2);
  EXPECT_EQ(Tip(), "T5005517:5@1#T24031+1#T24032+2@1#T5005517:10@1#T24032+3@1#")
      << "the second shows only what it adds";
  EXPECT_STREQ(Frame().title, "T5005503");
  ItemText_ShowEquipBookSetTip(500, 400, 30, 3);
  EXPECT_EQ(Tip(), "") << "a type without achievements";
  ItemText_ShowEquipBookSetTip(500, 400, 30, 0);
  EXPECT_EQ(Tip(), "");
  // 9999 is no stored type: it selects a fixed text and a title of its own instead of a list.
  ItemText_ShowEquipBookSetTip(500, 400, 30, 9999);
  EXPECT_EQ(Tip(), "T5005518");
  EXPECT_STREQ(Frame().title, "T5005406");
}

}  // namespace
