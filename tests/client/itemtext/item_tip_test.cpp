// The carried-item description, the soldier base stats and card, the soldier and composite tips
// and the item tooltip entries, against golden texts (id n reads "T<n>").

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "client/itemtext/item_tip.h"
#include "client/itemtext/soldier_text.h"
#include "client/tables/client_flags.h"
#include "client/tables/army_tables.h"
#include "client/tables/composite_table.h"
#include "client/tables/level_tables.h"
#include "client/tables/magic_table.h"
#include "client/tables/state_helpers.h"
#include "client/tables/table_read.h"
#include "client/world/game_state_access.h"
#include "engine/platform/os/text.h"
#include "tests/client/itemtext/itemtext_fixture.h"
#include "tests/client/itemtext/table_fill.h"

namespace {

using itemtest::DescriptionTest;

// Builds whole tooltips for items, soldiers and recipes and checks the body text, the title and
// footer kept in the shared tip frame, and values the builders write back. Body() runs the body
// builder alone on a copy of the item, while Tip() runs the full path on the caller's item, so a
// cleared time limit can be seen there. Records must be in their tables before a tip is built. The
// entry functions near the end also keep the last text under a key, so a repeated call with the
// same key doesn't rebuild it.
constexpr std::int64_t kTipNow = 1800000000;  // a fixed "now", seconds since 1970

class ItemTip : public DescriptionTest {
 protected:
  void SetUp() override {
    DescriptionTest::SetUp();
    // These tables are filled by single tests from small texts; clearing them before and after
    // keeps recipes, levels and blessings from reaching other tests.
    itemtest::ClearBonusTables();
    Tbl_ClearCompositeTables();
    Tbl_ClearLevelTables();
  }
  void TearDown() override {
    itemtest::ClearBonusTables();
    Tbl_ClearCompositeTables();
    Tbl_ClearLevelTables();
    // The totals outlive the tip that computed them, so they are put back to their defaults here.
    ItemText_GetSoldierTipTotals() = SoldierTipTotals{};
    DescriptionTest::TearDown();
  }
  static ItemRecord Record(std::uint16_t code, std::uint32_t type, std::uint32_t type2 = 0) {
    ItemRecord r;
    r.code = code;
    r.type = type;
    r.type2 = type2;
    // With every item named 21500, a title or ingredient made from this record reads T21500.
    r.name = 21500;
    return r;
  }
  static CarriedItem Item(std::uint16_t code, std::uint16_t count, std::uint16_t flags = 0) {
    CarriedItem item{};
    // The layout used here is the code at byte 0, the flags at byte 2 and the count at byte 12.
    std::memcpy(item.raw, &code, 2);
    std::memcpy(item.raw + 2, &flags, 2);
    std::memcpy(item.raw + 12, &count, 2);
    return item;
  }
  // memcpy lets the tests write fields at unaligned offsets such as 29 and 83; T decides the
  // width.
  template <typename T>
  static void Put(CarriedItem* item, std::size_t at, T v) {
    std::memcpy(item->raw + at, &v, sizeof v);
  }
  template <typename T>
  static T Get(const CarriedItem& item, std::size_t at) {
    T v{};
    std::memcpy(&v, item.raw + at, sizeof v);
    return v;
  }
  // The ordinary body of `item`.
  static std::string Body(CarriedItem item, std::int32_t mode = 0) {
    // The item arrived by value, so anything the builder clears in it is lost to the caller.
    char* t = Text();
    ItemText_BuildItemBodyAt(&item, t, mode, kTipNow);
    return t;
  }
  // The whole tooltip text of `item` (title and footer in the frame).
  static std::string Tip(CarriedItem* item, std::int32_t mode = 0) {
    // The title and footer don't appear in the returned text; they have to be read from Frame()
    // before the next tip replaces them.
    ItemText_BuildItemTipAt(512, 400, 34, item, ItemText_GetTipText(), mode, kTipNow);
    return ItemText_GetTipText();
  }
  // This is the live frame, not a snapshot. Tests that compare two tips copy it first.
  static const TipFrame& Frame() { return ItemText_GetTipFrame(); }
  static bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

  static CharacterRecord Soldier(std::uint16_t code) {
    CharacterRecord c;
    c.code = code;
    c.name = 21600;
    c.realJob = 1;
    // Level 10, constitution 20 and job 1 are chosen to match the first base-stats case, which
    // gives 170 HP.
    c.level = 10;
    c.hp = 100;
    c.attrStr = 20;
    c.attrInt = 3;
    c.attrMind = 4;
    c.attrCon = 20;
    c.attrDex = 6;
    c.useLeader = 2;
    c.attackSpeed = 9;
    c.runSpeed = 11;
    c.damage[0] = 10;
    c.damage[1] = 20;
    c.defense = 8;
    return c;
  }
};

// ---- base stats ----

TEST(BaseStats, HpByJobDefenceAndAttack) {
  // Constitution counts five HP a point, so 20 gives the plain 100 of job 7. At level 10 job 1
  // adds 70 to that, job 3 adds 30, job 4 adds 20 and job 0 adds 50. Attack is a quarter of
  // strength and defence a third of the level, both cut: 7 gives 1 and 8 gives 2, level 2 gives 0
  // and level 3 gives 1.
  struct Case {
    const char* name;
    int job, level, str, con, attack, defence, hp;
  } cases[] = {
      {"job 1", 1, 10, 0, 20, 0, 3, 170},
      {"job 2 drops the tenths", 2, 10, 0, 3, 0, 3, 73},
      {"job 5 as job 2", 5, 10, 0, 3, 0, 3, 73},
      {"job 3", 3, 10, 0, 20, 0, 3, 130},
      {"job 4", 4, 10, 0, 20, 0, 3, 120},
      {"job 0 adds 5 x level", 0, 10, 0, 20, 0, 3, 150},
      {"job 7 plain", 7, 10, 0, 20, 0, 3, 100},
      {"level 2: no defence", 7, 2, 7, 0, 1, 0, 0},
      {"level 3: defence 1", 7, 3, 8, 0, 2, 1, 0},
  };
  for (const Case& c : cases) {
    // A fresh record is needed for each case because the function adds to what is already there.
    ItemText_BaseStats s;
    ItemText_ComputeBaseStats(&s, c.job, c.level, c.str, 0, 0, c.con, 0);
    EXPECT_EQ(s.hp, c.hp) << c.name;
    EXPECT_EQ(s.defence, c.defence) << c.name;
    EXPECT_EQ(s.attack, c.attack) << c.name;
  }
}

TEST(BaseStats, AddsToTheRecordAndReadsThePackedForm) {
  ItemText_BaseStats s;
  ItemText_ComputeBaseStats(&s, 1, 10, 7, 0, 0, 20, 0);
  // The repeated call doubles the result: 170 + 170 HP, 3 + 3 defence and 1 + 1 attack.
  ItemText_ComputeBaseStats(&s, 1, 10, 7, 0, 0, 20, 0);
  EXPECT_EQ(s.hp, 340);
  EXPECT_EQ(s.defence, 6);
  EXPECT_EQ(s.attack, 2);
  // job, level, str, int, mind, con, dex: job 0 gets no level HP in the packed form.
  const std::uint8_t packed[13] = {0, 10, 0, 8, 0, 0, 0, 0, 0, 20, 0, 0, 0};
  // The packed bytes are the job followed by six low-byte-first words: level 10, strength 8 and
  // constitution 20, the rest 0. HP is therefore 20 * 5 = 100, without the 50 that the unpacked
  // call adds for job 0.
  ItemText_BaseStats p;
  ItemText_AddBaseStats(packed, &p);
  EXPECT_EQ(p.hp, 100);
  EXPECT_EQ(p.attack, 2);
  EXPECT_EQ(p.defence, 3);
}

// ---- the body ----

TEST_F(ItemTip, CountOneShowsTheTotalWeightCountTwoAddsTheUnitWeight) {
  ItemRecord r = Record(4000, 1u << 18);
  // Weights are in hundredths: 150 shows as 1.50 for one piece, and two pieces give the total 3.00
  // with the unit weight in brackets.
  r.weight = 150;
  ASSERT_TRUE(Tbl_PutItemRecord(r));
  EXPECT_TRUE(Has(Body(Item(4000, 1)), "T24000" "1, T24023" "1.50@4")) << Body(Item(4000, 1));
  EXPECT_TRUE(Has(Body(Item(4000, 2)), "T24000" "2, T24023" "3.00(1.50)@4")) << Body(Item(4000, 2));
  EXPECT_FALSE(Has(Body(Item(4000, 0)), "T24000")) << "no count: no count line";
}

TEST_F(ItemTip, WawaOnlyItemOfTypeBit4ShowsKindText21098) {
  // This record is replaced by the fuller one under the same code below, before any text is built.
  ASSERT_TRUE(Tbl_PutItemRecord(Record(4001, 0, 1u << 25)));
  ItemRecord plain = Record(4002, 0x10);
  ASSERT_TRUE(Tbl_PutItemRecord(plain));
  // The wawa bits of type2 (bit 4 here) join the type: an accessory, in the wawa-only form.
  ItemRecord wawa = Record(4001, 0, (1u << 25) | 0x10);
  ASSERT_TRUE(Tbl_PutItemRecord(wawa));
  // rfind with position 0 tests for a prefix. Both items end up with type bit 0x10, but the one
  // that has it through type2 shows the coloured pair of texts instead of T20323.
  EXPECT_EQ(Body(Item(4001, 0)).rfind("T24173@3T21097T21098@1", 0), 0u) << Body(Item(4001, 0));
  EXPECT_EQ(Body(Item(4002, 0)).rfind("T24173T20323", 0), 0u) << Body(Item(4002, 0));
}

TEST_F(ItemTip, OfficerItemAppendsTheTitleInsideWhiteCodes) {
  DefTextScope officers("[officer]\ncode=3\nname=20700\nadd_hp=10\n", "Officer.txt");
  Tbl_ApplyOfficerText(officers);
  ItemRecord r = Record(4003, 0, 1u << 28);
  // The light field holds the officer's code here, 3, which leads to the title entry and its 10
  // HP.
  r.light = 3;
  ASSERT_TRUE(Tbl_PutItemRecord(r));
  const std::string body = Body(Item(4003, 0));
  EXPECT_EQ(body.rfind("@1@8#T24025+10@1", 0), 0u) << body;
}

TEST_F(ItemTip, TypeBit20ValueLineStandsOnItsOwnLineAndEndsTheBody) {
  ItemRecord r = Record(4004, 1u << 20);
  r.type |= 1u << 31;
  ASSERT_TRUE(Tbl_PutItemRecord(r));
  CarriedItem item = Item(4004, 1);
  // The 77 printed after T24195 is the word at byte 37, and the free text starts at byte 40;
  // copying five bytes includes its terminating zero.
  Put<std::uint16_t>(&item, 37, 77);
  item.raw[39] = 2;
  std::memcpy(item.raw + 40, "note", 5);
  // Although the item has a count of 1, no count line appears, so the whole string is compared.
  EXPECT_EQ(Body(item), "T24195:77#@2T24021,T24194@1#@2T24196@1#note") << "nothing after the text field";
}

TEST_F(ItemTip, KnownSkillBookShowsTheLearnedLineFirst) {
  // The pair 1,12 means that job 1 can learn skill 30 at level 12.
  DefTextScope learn("[ini]\nmax=40\n[magic]\ncode=30\nname=21700\ntype=1\nlearn_level=1,12\n", "Magic.txt");
  Tbl_ApplyMagicText(learn, false);
  ASSERT_NE(Tbl_FindLearnLevel(1, 30), nullptr);
  ItemRecord r = Record(4005, 1u << 29);
  // The book points to its skill by this id, which must match the code in the text above.
  r.useMagicId = 30;
  ASSERT_TRUE(Tbl_PutItemRecord(r));
  SetOwnJobRow(1);
  SetOwnLevel(5);
  // A learned level that isn't zero is what brings the green line; setting it back to 0 below
  // removes it.
  State_GetGameState()->learnedSkillLevels[30] = 1;
  const std::string body = Body(Item(4005, 0));
  // Learned: the green line first, then the level the own job needs (in red: level 5 < 12), then
  // every job's level, the ones without an entry as "--"; the consumable tail's colours last.
  EXPECT_EQ(body, "@3T21144@A#@2T24093" "12@1#T20004:12 ,T20005:-- ,T20006:-- ,T20007:-- ,T5000100:-- ,"
                  "T5000101:-- )@4@1");
  State_GetGameState()->learnedSkillLevels[30] = 0;
  // Level 12 is exactly what the skill needs, so the line loses its red colour.
  SetOwnLevel(12);
  EXPECT_EQ(Body(Item(4005, 0)).rfind("T24093" "12#", 0), 0u) << Body(Item(4005, 0));
}

TEST_F(ItemTip, UnmetAttributeTurnsTheRequirementHeaderRed) {
  ItemRecord r = Record(4006, 0);
  r.limitStr = 50;
  ASSERT_TRUE(Tbl_PutItemRecord(r));
  const std::string body = Body(Item(4006, 0));
  EXPECT_TRUE(Has(body, "@2T24002@1@2T24006" "50@1")) << body;
}

// One whole item derived by hand from the rules: a type-bit-18 item (no requirements, no use
// line) of count 3 and weight 25, bound (type bit 31), with an own help text, and a restoring
// tail of 50 HP. Title: its built name; footer: its help text.
TEST_F(ItemTip, WholeFixtureItem) {
  ItemRecord r = Record(4007, (1u << 18) | (1u << 31));
  // 25 hundredths times 3 pieces gives the 0.75 in the expected text, with 0.25 as the unit
  // weight.
  r.weight = 25;
  r.helpString = 21501;
  r.addHp = 50;
  ASSERT_TRUE(Tbl_PutItemRecord(r));
  CarriedItem item = Item(4007, 3);
  const std::string tip = Tip(&item);
  // kind: none of the kind bits; count line; trade line (bound); consumable tail in pink.
  EXPECT_EQ(tip, "T24000" "3, T24023" "0.75(0.25)#@2T24021@1@4#T24025+50@1");
  EXPECT_STREQ(Frame().title, "T21500");
  // The footer is a pointer that may be null, so the test stops here rather than compare through
  // it.
  ASSERT_NE(Frame().footer, nullptr);
  EXPECT_STREQ(Frame().footer, "T21501");
  EXPECT_GT(Frame().width, 0) << "placed";
}

TEST_F(ItemTip, CodeWithoutRecordEmptiesTheTitleAndIsNotPlaced) {
  ASSERT_TRUE(Tbl_PutItemRecord(Record(4008, 0)));
  // A known item is shown first to give the frame a title and a position; otherwise an empty title
  // or an unmoved frame would prove nothing.
  CarriedItem known = Item(4008, 1);
  Tip(&known);
  // Frame() returns a reference, so a copy is needed to remember the old position.
  const TipFrame before = Frame();
  ASSERT_STRNE(before.title, "");
  CarriedItem unknown = Item(65100, 1);  // above the item table
  EXPECT_EQ(Tip(&unknown), "");
  EXPECT_STREQ(Frame().title, "");
  EXPECT_EQ(Frame().x, before.x) << "not placed: the frame stays where it was";
  EXPECT_EQ(Frame().y, before.y);
}

TEST_F(ItemTip, ReplayShowsTheUniqueIdFirst) {
  ASSERT_TRUE(Tbl_PutItemRecord(Record(4009, 1u << 18)));
  CarriedItem item = Item(4009, 0);
  // The whole 64-bit id is written at byte 4, and its value is too large for 32 bits, so a half
  // that went missing would show.
  Put<std::int64_t>(&item, 4, 1234567890123LL);
  App_SetStateFlags(client_state::kWorldMessageState);
  const std::string tip = Tip(&item);
  // The flag is cleared before the check, so a failed expectation can't leave it set for later
  // tests.
  App_ClearStateFlags(client_state::kWorldMessageState);
  EXPECT_EQ(tip.rfind("1234567890123", 0), 0u) << tip;
}

// ---- soldier cards ----

TEST_F(ItemTip, BareCharacterCodeHasNoWeightNoExperienceAndNoAttributes) {
  ASSERT_TRUE(Tbl_PutCharacterRecord(Soldier(300)));
  // With flags of 255 the code 300 names a character directly instead of an item, and no item
  // record is needed.
  CarriedItem item = Item(300, 0, 255);
  std::memcpy(item.raw + 14, "Bob", 4);
  // Level, HP, maximum HP and strength are read from the item at bytes 29, 31, 70 and 58, not from
  // the character record. That is why the tip shows level 5 although the record says 10.
  Put<std::uint16_t>(&item, 29, 5);
  Put<std::int32_t>(&item, 31, 40);
  Put<std::int32_t>(&item, 70, 90);
  Put<std::uint16_t>(&item, 58, 20);
  // The player is above the soldier's level, so no level warning can slip into the exact text.
  SetOwnLevel(30);
  const std::string tip = Tip(&item, kItemTipSoldier);
  // Base stats of job 1, level 5, str 20: attack 5, defence 1. Attack (10 + 20) / 2 + 5 = 20.
  EXPECT_EQ(tip, "T24003:5#T24212:2#T24025: 40/90#T24027:20" + os::Big5("(裸攻") + "15)#T24029:9#");
  EXPECT_STREQ(Frame().title, "Bob");
}

TEST_F(ItemTip, SoldierCardLinesWarningLoyaltyAndExpiredLimit) {
  CharacterRecord c = Soldier(301);
  ASSERT_TRUE(Tbl_PutCharacterRecord(c));
  ItemRecord r = Record(4010, 0x80000);
  // A soldier card refers to its character through this field, so the two records are linked by
  // 301.
  r.useMagicId = 301;
  r.weight = 120;
  ASSERT_TRUE(Tbl_PutItemRecord(r));
  // Level 2 asks for 200 experience, and the 50 stored at byte 35 makes the 25.00% shown.
  DefTextScope levels("[soldier_exp]\nitem_max=20\nlevel=1,100\nlevel=2,200\n", "Table_LevelUp.txt");
  Tbl_ApplyLevelUpText(levels);
  CarriedItem item = Item(4010, 1, 0x1);
  Put<std::uint16_t>(&item, 29, 2);
  Put<std::int32_t>(&item, 35, 50);
  // Loyalty 39 is the last value shown in red; the second half of the test uses 40, which is
  // plain.
  item.raw[74] = 39;
  // The limit lies ten seconds in the past. Tip() works on this very item, so the cleared field
  // can be read back afterwards.
  Put<std::int32_t>(&item, 83, static_cast<std::int32_t>(kTipNow - 10));
  SetOwnLevel(0);
  std::string tip = Tip(&item, kItemTipSoldier);
  EXPECT_TRUE(Has(tip, "T24210:T21500#T24023" "1.20#T24003:2   25.00%")) << tip;
  EXPECT_FALSE(Has(tip, "T21149")) << "2 levels above: no warning";
  EXPECT_TRUE(Has(tip, "#@2T24211:39@A")) << "loyalty 39 in red: " << tip;
  EXPECT_EQ(Get<std::int32_t>(item, 83), 0) << "an expired limit is cleared";
  EXPECT_FALSE(Has(tip, "T21325")) << tip;

  // Starting from a new item drops the experience and limit of the first half. Level 11 against
  // the player's 0 is what triggers the warning.
  item = Item(4010, 1, 0x1);
  Put<std::uint16_t>(&item, 29, 11);
  item.raw[74] = 40;
  tip = Tip(&item, kItemTipSoldier);
  EXPECT_TRUE(Has(tip, "#@2T21149:10@1")) << "11 levels above the player: " << tip;
  EXPECT_TRUE(Has(tip, "#T24211:40@A")) << tip;
  EXPECT_FALSE(Has(tip, "@2T24211")) << tip;
  // The same item is shown again in the other mode, so the missing warning is due to the mode
  // alone.
  tip = Tip(&item, kItemTipSoldierTotals);
  EXPECT_FALSE(Has(tip, "T21149")) << "no warning in the soldier tip's mode 2";
}

// ---- composite tips ----

TEST_F(ItemTip, BlessRecipeShowsItsMarkAndOnlyTheBlessRange) {
  // The add_hp entry is there to be left out: for a blessing recipe the tip lists the ingredient
  // and the range 5 to 9, and no T24025 line.
  DefTextScope text("[ini]\nmax=10\n[composite]\ncode=3\nname=21800\ntype=1\nbless=5,9\nadd_hp=4\nitem=4011,2\n",
                    "Composite_Table.txt");
  Tbl_ApplyCompositeText(text, "Composite_Table.txt");
  // The ingredient needs a record because its name, T21500, comes from the item table.
  ASSERT_TRUE(Tbl_PutItemRecord(Record(4011, 0)));
  ItemText_ShowCompositeTip(500, 400, 34, 3);
  const std::string tip = ItemText_GetTipText();
  EXPECT_STREQ(Frame().title, "T21800");
  EXPECT_TRUE(Has(tip, "%T24247##@5T24223@1#")) << tip;
  EXPECT_TRUE(Has(tip, "T21500x2##@5T24227@1#T24027 +5 ~ +9")) << tip;
  EXPECT_FALSE(Has(tip, "T24025")) << "the bonus pairs stay out: " << tip;
}

TEST_F(ItemTip, CompositeTimesLeftReadsTheSignedHighNibble) {
  ItemRecord r = Record(4012, 1);
  // The total is 20 plus the signed high nibble, and the low nibble is taken off. 0x13 gives 20 +
  // 1 - 3 = 18, 0x40 gives 24, and 0x50 gives 20 - 11 = 9 because 5 and above count as the nibble
  // minus 16. 0x5F would be 9 - 15, so it stops at 0.
  r.compTimes = 20;
  ASSERT_TRUE(Tbl_PutItemRecord(r));
  struct Case {
    std::uint8_t byte;
    int left;
  } cases[] = {{0x00, 20}, {0x13, 18}, {0x50, 9}, {0x5F, 0}, {0x40, 24}};
  for (const Case& c : cases) {
    CarriedItem item = Item(4012, 1);
    item.raw[70] = c.byte;
    EXPECT_EQ(ItemText_GetCompositeTimesLeft(&item), c.left) << static_cast<int>(c.byte);
  }
  // No record exists for this code, and the answer is 0 rather than something worked out from the
  // item's byte.
  CarriedItem none = Item(4999, 1);
  EXPECT_EQ(ItemText_GetCompositeTimesLeft(&none), 0);
}

// ---- entries ----

TEST_F(ItemTip, CodeEntriesShareOneKeyAndFillSoldierCards) {
  CharacterRecord c = Soldier(302);
  // Class & is the condition for filling in level and HP when an item is made from just its code.
  c.klass = '&';
  ASSERT_TRUE(Tbl_PutCharacterRecord(c));
  ItemRecord card = Record(4013, 0x80000);
  card.useMagicId = 302;
  ASSERT_TRUE(Tbl_PutItemRecord(card));
  const CarriedItem made = ItemText_MakeCodeItem(4013, 1);
  EXPECT_EQ(Get<std::uint16_t>(made, 2), 0x8);
  EXPECT_EQ(Get<std::uint16_t>(made, 29), 10);
  // The base HP of 170 is 20 * 5 for constitution plus 70 for job 1 at level 10; current and
  // maximum HP both start at the sum.
  EXPECT_EQ(Get<std::int32_t>(made, 31), 100 + 170) << "hp plus the job-1 base HP";
  EXPECT_EQ(Get<std::int32_t>(made, 70), 270);
  c.klass = 0;
  ASSERT_TRUE(Tbl_PutCharacterRecord(c));
  EXPECT_EQ(Get<std::uint16_t>(ItemText_MakeCodeItem(4013, 1), 2), 0) << "not class &: code and count only";

  ASSERT_TRUE(Tbl_PutItemRecord(Record(4014, 1u << 18)));
  ItemText_ShowShopItemTip(500, 400, 34, 4014, 3, 1, 0);
  // Overwriting the shared text reveals whether the next call builds again: if it does, this word
  // disappears.
  Text("changed");
  ItemText_ShowItemCodeTip(500, 400, 34, 4014, 1);
  EXPECT_STREQ(ItemText_GetTipText(), "changed") << "same code, count and anchor: the kept text";
  ItemText_ShowItemCodeTip(500, 400, 34, 4014, 2);
  EXPECT_STRNE(ItemText_GetTipText(), "changed") << "another count rebuilds";
}

TEST_F(ItemTip, BagComparisonTitleSuffixOnceAndKeptInsideTheLimits) {
  ASSERT_TRUE(Tbl_PutItemRecord(Record(4015, 1u << 18)));
  CarriedItem item = Item(4015, 1);
  // At x 900 a tip could run past the right limit of 950, so the width check below needs the tip
  // to be moved left.
  ItemText_ShowBagItemTip(900, 400, 100, 950, 34, &item);
  const std::string title = Frame().title;
  EXPECT_EQ(title, "T21500@5(T5000412)");
  EXPECT_LE(Frame().x + Frame().width, 950);
  // The repeated call finds the kept text, and the comparison suffix must not be added to the
  // title a second time.
  ItemText_ShowBagItemTip(900, 400, 100, 950, 34, &item);
  EXPECT_EQ(std::string(Frame().title), title) << "a kept text keeps its title";
}

// ---- the soldier tip ----

TEST_F(ItemTip, SoldierWithoutCardOrCharacterKeepsTheTotalsOfTheLastOne) {
  // A marker value that no soldier here would produce; it survives just if the tip gives up before
  // it recomputes the totals.
  ItemText_GetSoldierTipTotals().attackSum = 42;
  std::uint8_t* s = World_GetSoldier(0);
  ASSERT_NE(s, nullptr);
  // The soldier's whole 2085-byte entry is cleared, so the unknown code written at byte 72 is the
  // one thing it holds.
  std::memset(s, 0, 2085);
  const std::uint16_t unknown = 9999;
  std::memcpy(s + 72, &unknown, 2);
  ItemText_ShowSoldierTip(500, 400, 34, s);
  EXPECT_EQ(ItemText_GetSoldierTipTotals().attackSum, 42);
}

TEST_F(ItemTip, SoldierTotalsAndTwoTimerSlots) {
  ASSERT_TRUE(Tbl_PutCharacterRecord(Soldier(303)));
  std::uint8_t* s = World_GetSoldier(2);
  ASSERT_NE(s, nullptr);
  std::memset(s, 0, 2085);
  // These are written at fixed offsets below: level at 19, HP at 21, maximum HP at 25, object at
  // 37, character code at 72, and the timer with its 90 seconds at 83 and 85.
  const std::uint16_t code = 303, level = 4, timer = 1, seconds = 90;
  const std::int32_t object = 77, hp = 50, hpMax = 80;
  std::memcpy(s, "Ann", 4);
  std::memcpy(s + 19, &level, 2);
  std::memcpy(s + 21, &hp, 4);
  std::memcpy(s + 25, &hpMax, 4);
  std::memcpy(s + 37, &object, 4);
  std::memcpy(s + 72, &code, 2);
  std::memcpy(s + 83, &timer, 2);
  std::memcpy(s + 85, &seconds, 2);
  // One equipment entry of soldier place 2 with an attack-sum bonus of 6.
  ItemRecord blade = Record(4016, 1);
  // The high half, 3, is the lower attack figure and the part that counts towards the attack sum;
  // the 5 doesn't enter it.
  blade.addAttackPower = (3 << 16) | 5;
  ASSERT_TRUE(Tbl_PutItemRecord(blade));
  // The equipment entries are 15 bytes apart, and this is the ninth. Its item code goes to byte 8,
  // and the bonus pair of kind 56 and value 6 to bytes 11 and 13.
  std::uint8_t* entry = reinterpret_cast<std::uint8_t*>(State_GetGameState()) + 812 + 6343 + 15 * 8;
  const std::uint16_t bladeCode = 4016, kind = 56;
  const std::int16_t value = 6;
  std::memcpy(entry + 8, &bladeCode, 2);
  entry[10] = 1;
  std::memcpy(entry + 11, &kind, 2);
  std::memcpy(entry + 13, &value, 2);
  // This gives the soldier's object a second running timer beside the one in its own entry.
  State_SetObjectMark(object, 30);

  ItemText_ShowSoldierTip(500, 400, 34, s);
  EXPECT_EQ(ItemText_GetSoldierTipTotals().attackSum, 9) << "3 from the blade, 6 from its bonus";
  const std::string tip = ItemText_GetTipText();
  // (10 + 20) / 2 + base attack 0 (str 0) + the sum 9: 24.
  EXPECT_TRUE(Has(tip, "T24027:24")) << tip;
  // The frame is copied because the next tip overwrites it, and its height is compared below.
  const TipFrame f = Frame();
  // The soldier's own data doesn't change, so the kept text is dropped to make sure the second tip
  // is built again without the object timer.
  ItemText_ClearTipCache();
  State_ClearObjectTimer(object);
  ItemText_ShowSoldierTip(500, 400, 34, s);
  EXPECT_EQ(Frame().height, f.height - 24) << "one timer line less, one slot less";
}

}  // namespace
