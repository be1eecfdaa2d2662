// The use-effect line of items against golden texts (id n reads "T<n>").

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "client/itemtext/use_effect.h"
#include "client/tables/army_tables.h"
#include "client/tables/card_table.h"
#include "client/tables/table_read.h"
#include "tests/client/itemtext/itemtext_fixture.h"
#include "tests/client/itemtext/table_fill.h"

namespace {

using itemtest::DescriptionTest;

// Checks the use-effect line of an item by filling the tables it draws on, building a record and
// comparing the whole string. Ids come out as "T<n>", so an expected text shows which ids were
// joined and which numbers were put between them. The bonus and army tables outlive a test, so
// they are emptied on both sides of each one. Most tests put a record, read the line, then replace
// the record under the same code and read again, so their steps depend on order.
class UseEffect : public DescriptionTest {
 protected:
  void SetUp() override {
    DescriptionTest::SetUp();
    itemtest::ClearBonusTables();
    Tbl_ClearArmyTables();
  }
  void TearDown() override {
    itemtest::ClearBonusTables();
    Tbl_ClearArmyTables();
    DescriptionTest::TearDown();
  }
  static ItemRecord Use(std::uint16_t code, std::uint16_t level = 0, std::int32_t time = 0) {
    ItemRecord r;
    r.code = 3000;
    r.useMagicId = code;
    r.useMagicLevel = level;
    r.useMagicTime = time;
    return r;
  }
  // The text is copied into the returned string, so a later call cannot change a result already
  // taken. The function's own return value goes out through magic when the caller asks for it.
  static std::string Line(const ItemRecord& r, std::uint32_t type = 0, std::int32_t* magic = nullptr) {
    char* t = Text();
    const std::int32_t m = ItemText_AddUseEffectLine(&r, type, t);
    if (magic != nullptr) *magic = m;
    return t;
  }
  // A failed ASSERT leaves only this helper, not the test that called it; the test would go on
  // without the record.
  static void PutMagic(std::int32_t code, std::uint32_t type, std::int32_t name) {
    MagicRecord m;
    m.code = code;
    m.type = type;
    m.name = name;
    m.powerUp = 10;
    ASSERT_TRUE(Tbl_PutMagicRecord(m));
  }
};

struct CodeCase {
  std::uint16_t code, level;
  std::int32_t time;
  const char* expected;
};

TEST_F(UseEffect, ReservedCodes) {
  // Where a time is shown it is split by 60: 90 gives 1, T24183, 30, T24184, while 60 gives 1 and
  // T24183 with no second part. A time of 0 reads T24182 instead. The last two rows name records
  // that no table holds yet, so just the colour marks remain.
  const CodeCase cases[] = {
      {0, 0, 0, ""},
      {65480, 0, 0, ""},
      {65481, 0, 0, ""},
      {64000, 0, 0, "@4T5010005@1"},
      {65188, 0, 45, "@4T5030005:45@1"},
      {65409, 2, 0, "@4T5050029@1"},
      {65409, 1, 0, "@4T5050028@1"},
      {65496, 0, 0, "@4T21490@1"},
      {65498, 0, 0, "@4T5000315"},
      {65502, 9, 0, "@4T21450:T1#T241801T24182@1"},
      {65502, 9, 90, "@4T21450:T1#T241801T2418330T24184@1"},
      {65503, 4, 0, "@4T21396:4#T241801T24182@1"},
      {65505, 4, 0, "@4T21376@1"},
      {65505, 2, 0, "@4T21376T21398:80@1"},
      {65506, 3, 0, "@4T21375T21398:90@1"},
      {65512, 6, 0, "@4T21171:6,4@1"},
      {65513, 3, 9, "@4T21152:3#T21151:9"},
      {65513, 0, 9, "@4T21151:9"},
      {65526, 8, 0, "@4T24340:1@1"},
      {65530, 2, 60, "@4T24147T24149:2#T241801T24183@1"},
      {65534, 2, 0, "@4T24148#T241801T24182@1"},
      {65174, 5, 0, "@4@1"},
      {65484, 0, 0, "@4@1"},
  };
  for (const CodeCase& c : cases) {
    std::int32_t magic = -1;
    EXPECT_EQ(Line(Use(c.code, c.level, c.time), 0, &magic), c.expected) << c.code << " level " << c.level;
    EXPECT_EQ(magic, 0) << c.code;
  }
  EXPECT_EQ(Line(Use(64000), 1u << 21), "@1T5010005@1") << "type bit 21: plain colour";
}

TEST_F(UseEffect, CodesThatNameOtherRecords) {
  {
    DefTextScope text("[officer]\ncode=5\nname=20700\n", "Officer.txt");
    Tbl_ApplyOfficerText(text);
  }
  EXPECT_EQ(Line(Use(65174, 5)), "@4T5030030:T20700@1");

  CardCollectionRecord card{};
  card.sequence = 3;
  card.id = 3;
  card.npcId = 77;
  card.name = 20800;
  itemtest::PutCard(card);
  ItemRecord r = Use(65484);
  // The card is found through npcId: 77 matches that field, while id and sequence are both 3.
  r.itemUseParam1 = 77;
  EXPECT_EQ(Line(r), "@4T5005402T20800@1");

  PutMagic(7, 2, 20100);
  // Here the time field carries the magic code 7 and the level 3 is printed. The record's type
  // then picks the wording: 2 gives T5040150 and 1 gives T5040151.
  EXPECT_EQ(Line(Use(65412, 3, 7)), "@4#T5040150:T20100,3@1");
  PutMagic(7, 1, 20100);
  EXPECT_EQ(Line(Use(65412, 3, 7)), "@4#T5040151:T20100,3@1");
  PutMagic(7, 4, 20100);
  EXPECT_EQ(Line(Use(65412, 3, 7)), "@4@1") << "a passive skill says nothing";

  GeneralSetRecord g{};
  g.code = 12;
  g.pairs[0] = {33, 100};
  itemtest::PutGeneralSet(g);
  EXPECT_EQ(Line(Use(65492, 0, 12)), "@4#@1@5#T24025+100@1#@1@1");
}

TEST_F(UseEffect, TheExtraRecordsLines) {
  ItemRecord sword;
  sword.code = 1001;
  sword.name = 20601;
  ASSERT_TRUE(Tbl_PutItemRecord(sword));
  ExtraRecord x{};
  x.code = 2;
  x.type = 1u | (1u << 27);
  x.items[0] = 1001;
  x.items[1] = 2;
  x.items[2] = 65100;  // above the item table: no such item
  x.items[3] = 1;
  x.pairs[0][0] = 68;
  x.pairs[0][1] = 5;
  x.pairs[2][0] = 70;
  // Two bounds packed in one value: 3 in the high half and 7 in the low half print as "3~7". A
  // plain 5, as in the first pair, prints as a single number.
  x.pairs[2][1] = (3 << 16) | 7;
  itemtest::PutExtra(x);
  EXPECT_EQ(Line(Use(65493, 2)),
            "@4@1T5005038:#T24015#T5005039:#T5005041:2*T20601#T5005040:#T50050445T5005042,T50050463~7T5005042@1@1");

  x.type = 0x1Eu | 0xFC0u;
  x.items[0] = 0;
  // The first pair stays, so stat 68 is printed again, now under T5005053 instead of T5005044
  // because the kinds are armour.
  x.pairs[2][0] = 0;
  itemtest::PutExtra(x);
  EXPECT_EQ(Line(Use(65493, 2)), "@4@1T5005038:#T24260#T5005039:##T5005040:#T50050535T5005042@1@1")
      << "every armour kind: one name, the armour stat names";
  x.type = (1u << 1) | (1u << 7);
  itemtest::PutExtra(x);
  EXPECT_EQ(Line(Use(65493, 2)).substr(0, 36), "@4@1T5005038:#T24136,T24132#T5005039") << "kinds in table order";
  x.type = 0x1Fu | 0xFC0u | (7u << 23) | (3u << 27);
  itemtest::PutExtra(x);
  EXPECT_EQ(Line(Use(65493, 2)), "@4@1T5005038:#T24233,T24260#T5005039:##T5005040:#T50050445T5005042@1@1")
      << "every kind: weapons and armour, the weapon stat names";
  EXPECT_EQ(Line(Use(65493, 3)), "@4@1@1") << "no record";
}

TEST_F(UseEffect, TheMagicLine) {
  PutMagic(7, 2, 20100);
  std::int32_t magic = 0;
  EXPECT_EQ(Line(Use(7, 3), 0, &magic), "@4T24208:3,T20100@1#T24097+10%@1");
  EXPECT_EQ(magic, 1);
  PutMagic(8, 3, 20101);
  EXPECT_EQ(Line(Use(8, 1)), "@4T24208:1,T20101@1") << "no skill lines: no line break left behind";
  // Type bit 15 replaces the whole line with T24268, but the function still returns 1.
  EXPECT_EQ(Line(Use(8, 1), 1u << 15, &magic), "@4T24268@1");
  EXPECT_EQ(magic, 1);
  EXPECT_EQ(Line(Use(65535, 1)), "@4T24208:1,T1@1") << "a code without a line of its own";

  PutMagic(19, 3, 20102);
  EXPECT_EQ(Line(Use(19, 1)), "@4T24208:1,T20102@1#@4T24257: ---@1") << "no map to go to";
  SetOwn<std::uint16_t>(6169, 4);
  EXPECT_EQ(Line(Use(19, 1)), "@4T24208:1,T20102@1#@4T20253T24244: T1@1") << "the saved map";
}

}  // namespace
