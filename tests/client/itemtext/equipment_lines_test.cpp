// The equipment, accessory and consumable tails against golden texts (id n reads "T<n>").

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>

#include "client/itemtext/bonus_lists.h"
#include "client/itemtext/equipment_lines.h"
#include "client/itemtext/use_effect.h"
#include "tests/client/itemtext/itemtext_fixture.h"
#include "tests/client/itemtext/table_fill.h"

// Runs the equipment, accessory and consumable text builders on hand-made records and raw carried
// items, then looks for the pieces of text that a field should produce. An equipment test takes
// the shared record under code 4000, pokes values into a zeroed item at byte offsets, and calls
// Lines, which stores the record in the item table and builds from the table's entry. Consumable
// lines need no carried item, so that fixture passes the record straight to the builder. The item
// is handed over as writable because building a description can change it: a passed time limit is
// cleared.
std::tm Win_Util_LocalTime(std::int64_t seconds);

namespace {

using itemtest::DescriptionTest;

// Passed to the builder in place of the clock, so limits can be placed one second before it or a
// day after it.
constexpr std::int64_t kNow = 1800000000;  // a fixed "now", seconds since 1970

class Equipment : public DescriptionTest {
 protected:
  void SetUp() override {
    DescriptionTest::SetUp();
    // The base fixture is set up first and torn down last. The bonus tables are cleared on both
    // sides so that a blessing stored by one test can't add lines to the next.
    itemtest::ClearBonusTables();
  }
  void TearDown() override {
    itemtest::ClearBonusTables();
    DescriptionTest::TearDown();
  }
  // An item record of `type` under code 4000, in the table.
  static ItemRecord& Record(std::uint32_t type) {
    // One static record is reset and handed out on each call, so a second call also changes what
    // an earlier reference sees. Field changes made afterwards reach the table when Lines stores
    // the record.
    static ItemRecord r;
    r = ItemRecord{};
    r.code = 4000;
    r.type = type;
    return r;
  }
  static CarriedItem Item() {
    CarriedItem item{};
    const std::uint16_t code = 4000;
    std::memcpy(item.raw, &code, 2);
    return item;
  }
  // The type argument fixes how many bytes are written. memcpy is needed because fields sit at odd
  // offsets such as 87 and 105.
  template <typename T>
  static void Put(CarriedItem* item, std::size_t at, T v) {
    std::memcpy(item->raw + at, &v, sizeof v);
  }
  // Stores the record, then builds from the table's entry at the fixed time and returns a copy of
  // the shared text. Calling it again after a change gives a fresh description.
  static std::string Lines(const ItemRecord& r, CarriedItem* item, std::int32_t mode = 0) {
    EXPECT_TRUE(Tbl_PutItemRecord(r));
    char* t = Text();
    ItemText_AddEquipmentLinesAt(item, Tbl_GetItemRecord(r.code), ItemText_GetEffectiveType(&r), t, mode, nullptr,
                                 kNow);
    return t;
  }
  static bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }
};

TEST_F(Equipment, AttackWithTheEnhancementOffset) {
  ItemRecord& r = Record(0x1);
  // The lower attack figure is in the high half and the upper one in the low half: 10~20.
  r.addAttackPower = (10 << 16) | 20;
  r.attackSpeed = 7;
  CarriedItem item = Item();
  // The signed byte 68 shifts both ends of the range: +3 gives 13~23 in @3, -2 gives 8~18 in @2,
  // and 0 leaves 10~20 without a colour.
  Put<std::int8_t>(&item, 68, 3);
  std::string t = Lines(r, &item);
  EXPECT_TRUE(Has(t, "T24027@3 13~23@1#T24024" "7")) << t;
  EXPECT_FALSE(Has(t, "#T24027+")) << "no second attack line: " << t;
  Put<std::int8_t>(&item, 68, -2);
  EXPECT_TRUE(Has(Lines(r, &item), "T24027@2 8~18@1#T24024")) << Lines(r, &item);
  Put<std::int8_t>(&item, 68, 0);
  EXPECT_TRUE(Has(Lines(r, &item), "T24027 10~20#T24024" "7@8")) << Lines(r, &item);

  // Dexterity and the attack-speed pair raise the speed shown.
  SetOwnAttribute(4, 1000);
  // A bonus pair is a kind word followed by a value word; this one is kind 29 with value 25,
  // written at byte 40.
  const std::uint16_t speedPair[2] = {29, 25};
  std::memcpy(item.raw + 40, speedPair, sizeof speedPair);
  EXPECT_TRUE(Has(Lines(r, &item), "T24024" "7(+2)@E(+2)@1")) << Lines(r, &item);
}

TEST_F(Equipment, MovementAndDefence) {
  ItemRecord& boots = Record(1u << 11);
  // For type bit 11 the enhancement goes to movement, 5 + 2 = 7%, and defence stays at 4.
  boots.move = 5;
  boots.addDefense = 4;
  CarriedItem item = Item();
  Put<std::int8_t>(&item, 68, 2);
  std::string t = Lines(boots, &item);
  EXPECT_TRUE(Has(t, "T24030@3+7%@1@8#T24029+4")) << t;
  EXPECT_FALSE(Has(t, "#T24030+")) << t;

  // This resets the record that boots refers to as well. For type bit 3 the enhancement goes to
  // defence instead: 30 - 1 = 29, with movement left at 2.
  ItemRecord& armour = Record(1u << 3);
  armour.addDefense = 30;
  armour.move = 2;
  Put<std::int8_t>(&item, 68, -1);
  t = Lines(armour, &item);
  EXPECT_TRUE(Has(t, "T24029@2 29@1@8#T24030+2")) << t;
}

TEST_F(Equipment, CompositeCounts) {
  struct Case {
    // The low nibble counts the tries used. The high nibble changes the total: 0 to 4 is added,
    // and from 5 up it counts as the nibble minus 16. So 0x13 with 5 times gives 5 + 1 = 6 in
    // total and 3 left, and 0x53 with 20 gives 20 - 11 = 9 and 6 left. 0x52 with 10 gives a total
    // of -1, hence no line; 0x07 with 5 stops at 0 left.
    std::uint8_t counts, times;
    const char* expected;  // "" for no line
  } cases[] = {
      {0x13, 5, "T24248: 3/@36@1#"},
      {0x52, 10, ""},
      {0x53, 20, "T24248: 6/@29@1#"},
      {0x05, 5, "@2T24248: 0/@15#"},
      {0x07, 5, "@2T24248: 0/@15#"},
  };
  for (const Case& c : cases) {
    ItemRecord& r = Record(1u << 3);
    r.compTimes = c.times;
    CarriedItem item = Item();
    Put<std::uint8_t>(&item, 70, c.counts);
    const std::string t = Lines(r, &item);
    if (c.expected[0] == '\0')
      EXPECT_FALSE(Has(t, "T24248")) << int{c.counts} << ": " << t;
    else
      EXPECT_TRUE(Has(t, c.expected)) << int{c.counts} << ": " << t;
  }
}

TEST_F(Equipment, ResistancesWrapAfterFour) {
  ItemRecord& r = Record(1u << 3);
  for (int i = 0; i < 8; ++i) r.eqMagicResist[i] = 1;
  // Resistances are signed bytes, so this one must print as -2% rather than 254%.
  r.eqMagicResist[7] = static_cast<std::uint8_t>(-2);
  CarriedItem item = Item();
  const std::string t = Lines(r, &item);
  EXPECT_TRUE(Has(t, "#T24034T24043+1%,T24035T24043+1%,T24036T24043+1%,T24037T24043+1%"
                     "#T24038T24043+1%,T24039T24043+1%,T24040T24043+1%,T24041T24043-2%"))
      << t;

  ItemRecord& a = Record(0);
  a.type2 = 1u << 20;
  for (int i = 0; i < 8; ++i) a.eqMagicAttackType[i] = 1;
  // This record goes into the table by hand because the accessory builder is called directly, not
  // through Lines.
  ASSERT_TRUE(Tbl_PutItemRecord(a));
  char* text = Text();
  ItemText_AddAccessoryLines(&item, Tbl_GetItemRecord(4000), text, nullptr);
  EXPECT_TRUE(Has(text, "T24037T24042+1%,T24038T24042+1%")) << "the accessory does not wrap: " << text;
}

TEST_F(Equipment, StatsHitBonusAndMagicPower) {
  ItemRecord& r = Record(0x1);
  r.addAttackx2Ratio = 6;
  r.addMagicPower = 5;
  r.addWeaponMisshit = 3;
  r.addHp = 9;
  r.addWeight = 2;
  r.addAttrStr = 1;
  CarriedItem item = Item();
  // Byte 69 raises the hit bonus, 6 + 4 = 10, and byte 72 the magic power, 5 + 2 = 7. Raised
  // amounts are coloured @3; with both bytes at 0 the plain 6 and 5% appear.
  Put<std::uint8_t>(&item, 69, 4);
  Put<std::int8_t>(&item, 72, 2);
  const std::string t = Lines(r, &item);
  EXPECT_TRUE(Has(t, "#T60+2.00#T24025+9@8#T24006+1#T24033@3+10@8#T24028@3+7%@8#T24032+3")) << t;

  Put<std::uint8_t>(&item, 69, 0);
  Put<std::int8_t>(&item, 72, 0);
  EXPECT_TRUE(Has(Lines(r, &item), "#T24033+6#T24028+5%#T24032+3")) << Lines(r, &item);
}

TEST_F(Equipment, StatusesLeechSkillsAndExtraPoints) {
  ItemRecord& r = Record(1u << 3);
  // The array isn't in status-bit order: index 4 is text 24049 and index 2 is text 24054. The
  // lines follow the bits, so index 4 is printed first.
  r.antiStatusRatio[4] = 3;  // status bit 1
  r.antiStatusRatio[2] = 4;  // status bit 32
  r.leechHp[0] = 2;
  r.leechHp[1] = 5;
  // One value that isn't zero is enough to show the pair, so the unset first half appears as 0 in
  // 0,1.
  r.leechSt[1] = 1;
  r.eqSkillAttackType[0] = 6;
  r.reduceSuperDmg = 7;
  r.addExtra = 40;
  CarriedItem item = Item();
  // The points stored at bytes 87 and 91 are summed against addExtra: 3 + 4 gives 7/40, followed
  // by a line for each stat.
  Put<std::uint16_t>(&item, 87, 3);
  Put<std::uint16_t>(&item, 91, 4);
  const std::string t = Lines(r, &item);
  EXPECT_TRUE(Has(t, "#T24364:T24034" "6%#T5000006+7#T24043T24049+3%#T24043T24054+4%#T24407:2,5#T24409:0,1")) << t;
  EXPECT_TRUE(Has(t, "#@8T5005061:7/40@5#T5005052+3#T5005054+4@1")) << "armour stat names: " << t;
}

TEST_F(Equipment, Sockets) {
  ItemRecord& r = Record(1u << 3);
  r.gemNumber = 7;
  CarriedItem item = Item();
  Put<std::uint16_t>(&item, 2, 0x200);
  // Seven sockets split into runs of 2, 3 and 2: the low nibble gives 2, the high nibble less the
  // low one gives 5 - 2 = 3, and 7 - 5 = 2 remain.
  Put<std::uint8_t>(&item, 105, 0x52);
  const std::string t = Lines(r, &item);
  EXPECT_EQ(t.substr(0, 65), "@5T5000083T5000083@1@1T5000079T5000079T5000079@1T5000080T5000080#");
}

TEST_F(Equipment, TimeLimits) {
  ItemRecord& r = Record(1u << 3);
  CarriedItem item = Item();
  // A limit of -1 isn't a date and gets a text of its own.
  Put<std::int32_t>(&item, 64, -1);
  EXPECT_TRUE(Has(Lines(r, &item), "#T21324")) << Lines(r, &item);

  const std::int32_t later = static_cast<std::int32_t>(kNow + 86400);
  Put<std::int32_t>(&item, 64, later);
  const std::tm tm = Win_Util_LocalTime(later);
  char date[64];
  std::snprintf(date, sizeof date, "#T21325:%04d/%02d/%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min);
  EXPECT_TRUE(Has(Lines(r, &item), date)) << Lines(r, &item);

  Put<std::int32_t>(&item, 64, static_cast<std::int32_t>(kNow - 1));
  EXPECT_FALSE(Has(Lines(r, &item), "T21325"));
  // Starting from 1 makes sure that the 0 checked below was really read from the item.
  std::int32_t limit = 1;
  std::memcpy(&limit, item.raw + 64, sizeof limit);
  EXPECT_EQ(limit, 0) << "a passed limit is cleared in the item";
}

// A blessed accessory: the blessing block shows though its record names another use, and the
// record keeps that use for every later description.
TEST_F(Equipment, TheBlessingLeavesTheRecordAlone) {
  BlessRecord b{};
  b.code = 11;
  // Kind 33 with amount 50 is what the blessing block prints as T24025+50.
  b.pairs[0] = {33, 50};
  itemtest::PutBless(b);
  MagicRecord m;
  m.code = 7;
  m.name = 20100;
  m.type = 3;
  ASSERT_TRUE(Tbl_PutMagicRecord(m));
  ItemRecord& r = Record(1u << 3);
  r.type2 = 0x400;
  r.useMagicId = 7;
  r.useMagicLevel = 10;
  CarriedItem item = Item();
  const std::uint16_t pair[2] = {26, 2};
  std::memcpy(item.raw + 40, pair, sizeof pair);

  const std::string first = Lines(r, &item);
  EXPECT_TRUE(Has(first, "@1@E#T24025+50@3#")) << first;
  // The builder was given the table's own entry, so a change made while showing the blessing would
  // remain there. Reading the entry again and building both texts once more would expose it.
  const ItemRecord* kept = Tbl_GetItemRecord(4000);
  EXPECT_EQ(static_cast<int>(kept->useMagicId), 7);
  char* t = Text();
  ItemText_AddUseEffectLine(kept, ItemText_GetEffectiveType(kept), t);
  EXPECT_STREQ(t, "@4T24208:10,T20100@1") << "the use line is still there";
  t = Text();
  ItemText_AddEquipmentLinesAt(&item, kept, ItemText_GetEffectiveType(kept), t, 0, nullptr, kNow);
  EXPECT_EQ(std::string(t), first);
}

TEST_F(Equipment, TheTailAnItemTakes) {
  ItemRecord& r = Record(0);
  r.addHp = 50;
  ASSERT_TRUE(Tbl_PutItemRecord(r));
  CarriedItem item = Item();
  char* t = Text();
  // The third argument is 0 in the three calls, so the choice of tail has to come from the
  // record's type2.
  ItemText_AddItemTail(&item, Tbl_GetItemRecord(4000), 0, t, 0, nullptr, 0);
  EXPECT_STREQ(t, "@4T24025+50@1") << "a consumable";
  r.type2 = 1u << 20;
  ASSERT_TRUE(Tbl_PutItemRecord(r));
  t = Text();
  ItemText_AddItemTail(&item, Tbl_GetItemRecord(4000), 0, t, 0, nullptr, 0);
  EXPECT_STREQ(t, "@8#T24025+50#@E@1") << "a socket accessory";
  r.type2 = 1u << 13;
  ASSERT_TRUE(Tbl_PutItemRecord(r));
  t = Text();
  ItemText_AddItemTail(&item, Tbl_GetItemRecord(4000), 0, t, 0, nullptr, 0);
  EXPECT_TRUE(Has(t, "@8#T24025+50")) << "equipment: " << t;
}

TEST_F(Equipment, TheEffectiveTypeOfWawaItems) {
  ItemRecord r;
  r.type = 0x100;
  // Bit 25 lets the equipment bits of type2 join type: 0x100, 0x10 and bit 25 make 0x2000110,
  // while bits 26 and 30 are dropped. Without bit 25 the same 0x10 is ignored.
  r.type2 = (1u << 25) | 0x10 | (1u << 26) | (1u << 30);
  EXPECT_EQ(ItemText_GetEffectiveType(&r), 0x2000110u) << "only the equipment bits of type2 (bit 25 is one)";
  EXPECT_TRUE(ItemText_IsWawaOnly(&r));
  r.type2 = 0x10;
  EXPECT_EQ(ItemText_GetEffectiveType(&r), 0x100u);
}

class Consumable : public DescriptionTest {
 protected:
  static std::string Lines(const ItemRecord& r, std::int32_t magicLine = 0) {
    char* t = Text();
    ItemText_AddConsumableLines(nullptr, &r, ItemText_GetEffectiveType(&r), t, 0, magicLine);
    return t;
  }
};

TEST_F(Consumable, WhatItRestoresAndCosts) {
  ItemRecord r;
  r.addHp = 50;
  EXPECT_EQ(Lines(r), "@4T24025+50@1");
  r.randEffect = 10;
  EXPECT_EQ(Lines(r), "@4T24025+45~+55@1");
  r = ItemRecord{};
  // A negative amount is a cost. It turns red when the player has less than that, as with 10 MP
  // against 30.
  r.addMp = -30;
  SetOwnMp(10);
  EXPECT_EQ(Lines(r), "@4@2#T24026-30@4@1") << "short of MP";
  SetOwnMp(100);
  EXPECT_EQ(Lines(r), "@4T24026-30@1");
  r = ItemRecord{};
  // This amount is shown in hundredths, so -150 prints as -1.50; it is red because the player's
  // 100 is below 150.
  r.addSt = -150;
  SetOwnEnergy(100);
  EXPECT_EQ(Lines(r), "@4#@2T20033 -1.50@4@1");
  r.addSt = 250;
  EXPECT_EQ(Lines(r), "@4#T20033 +2.50@1");
  r = ItemRecord{};
  r.type = 1u << 21;
  r.addLoyalty = 3;
  r.recommandSoldier = 2;
  r.resurrectSoldier = 1;
  EXPECT_EQ(Lines(r), "@1T24261+3#T21339:2@1");
  r.effect.kinds = 0x20000000;
  EXPECT_EQ(Lines(r).substr(0, 2), "@1") << "bit 29 of the effect word hides the amounts";
  EXPECT_EQ(Lines(r).find("T24261"), std::string::npos);
}

TEST_F(Consumable, CooldownUnlessTheMagicLineShowedOne) {
  ItemRecord r;
  r.code = 7413;
  r.cdGroup = 1;
  r.cdTick = 3000;
  EXPECT_EQ(Lines(r, 0), "@4T24268@4#@4T21397:3T24184@A@1");
  // A magic line that already gave the cooldown drops the 3-second line here and leaves the rest
  // in place.
  EXPECT_EQ(Lines(r, 1), "@4T24268@4@1");
}

}  // namespace
