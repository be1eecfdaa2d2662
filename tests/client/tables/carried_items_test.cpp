/*
 * Checks how an item record from the server is turned into the client's carried item, and the
 * readers that work on the result. Flag bits at byte 23 of the server record choose among several
 * layouts, and the item code at 25 is looked up in the item table, which the fixture fills with
 * one sword. The tests give raw byte offsets on both sides, so a change of layout has to be made
 * here as well.
 */
#include "client/tables/carried_items.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client/tables/item_table.h"

namespace {

// Copies bytes because many offsets are odd, such as 23 and 25, where a direct 16-bit access would
// be misaligned.
void Put16(std::uint8_t* b, std::size_t at, std::uint16_t v) { std::memcpy(b + at, &v, 2); }
std::uint16_t Get16(const std::uint8_t* b, std::size_t at) {
  std::uint16_t v;
  std::memcpy(&v, b + at, 2);
  return v;
}

class CarriedItems : public ::testing::Test {
 protected:
  void SetUp() override {
    Tbl_ClearItemTable();
    ItemRecord sword;
    sword.code = 1001;
    sword.type = 0x1;
    sword.soulTimes = 5;
    Tbl_PutItemRecord(sword);
  }
  void TearDown() override { Tbl_ClearItemTable(); }
};

TEST_F(CarriedItems, CardFormIsChosenFirst) {
  std::uint8_t net[140] = {};
  Put16(net, 23, 0x8 | 0x2);  // card and the 0x2 form: the card wins
  Put16(net, 25, 1001);
  std::memcpy(net + 8, "CardName", 8);
  Put16(net, 31, 4);    // count
  Put16(net, 33, 77);   // card level -> 29
  Put16(net, 61, 11);   // first attribute -> 58
  CarriedItem out;
  Tbl_ItemFromNetRecord(net, sizeof net, &out);
  EXPECT_EQ(Get16(out.raw, 0), 1001);
  EXPECT_EQ(Get16(out.raw, 29), 77);
  EXPECT_EQ(Get16(out.raw, 58), 11);
  EXPECT_EQ(Get16(out.raw, 12), 4);
  EXPECT_STREQ(reinterpret_cast<const char*>(out.raw + 14), "CardName");
  EXPECT_EQ(Get16(out.raw, 35), 0);  // the 0x2 form would have put source 33 here
}

TEST_F(CarriedItems, OrdinaryFormAndShortSources) {
  // 132 bytes is the shortest ordinary record accepted; 131 is refused below.
  std::uint8_t net[132] = {};
  Put16(net, 25, 1001);
  net[30] = 0x21;           // soul byte -> 39
  Put16(net, 37, 26);       // first extra pair -> 40
  Put16(net, 100, 5);       // first bonus pair -> 106
  Put16(net, 128, 0x1234);  // -> 134
  CarriedItem out;
  Tbl_ItemFromNetRecord(net, sizeof net, &out);
  EXPECT_EQ(out.raw[39], 0x21);
  EXPECT_EQ(Get16(out.raw, 40), 26);
  EXPECT_EQ(Get16(out.raw, 106), 5);
  EXPECT_EQ(Get16(out.raw, 134), 0x1234);
  // The soul byte 0x21 holds two counters of used times: the low half gives 5 - 1 = 4 left, the
  // high half 5 - 2 = 3.
  EXPECT_EQ(Tbl_GetSoulTimesLeft(&out), 4);
  std::int32_t used = 0;
  EXPECT_EQ(Tbl_GetSoulTimesLeftHigh(&out, &used), 3);
  EXPECT_EQ(used, 2);
  // The item still holds the previous result, so the zeros prove that a refused record clears it.
  Tbl_ItemFromNetRecord(net, 131, &out);  // too short: all zero
  for (std::uint8_t b : out.raw) EXPECT_EQ(b, 0);
  // Code 0 clears the item too, even at full length.
  Put16(net, 25, 0);
  Tbl_ItemFromNetRecord(net, sizeof net, &out);
  for (std::uint8_t b : out.raw) EXPECT_EQ(b, 0);
}

TEST_F(CarriedItems, NameWithEnhancementAndMaker) {
  CarriedItem item{};
  Put16(item.raw, 0, 1001);
  Put16(item.raw, 40, 26);
  Put16(item.raw, 42, 3);
  Put16(item.raw, 44, 26);
  // Two pairs of kind 26, with 3 and 5: the name shows +5, neither the first value nor the sum.
  Put16(item.raw, 46, 5);
  // No terminator follows within the field, so the reader has to stop after twelve bytes by
  // itself.
  std::memcpy(item.raw + 75, "ABCDEFGHIJKL", 12);  // all twelve bytes used
  const std::string name = World_GetItemName(&item);
  EXPECT_EQ(name.rfind("+5ABCDEFGHIJKL", 0), 0u) << name;
  EXPECT_LE(name.size(), 20u);
  // The name starts at byte 14, so byte 15 is its second character. The change survives because a
  // name already present is returned as it is.
  item.raw[15] = 'Z';  // built once: not rebuilt
  EXPECT_EQ(World_GetItemName(&item)[1], 'Z');
  CarriedItem unknown{};
  Put16(unknown.raw, 0, 4444);
  EXPECT_STREQ(World_GetItemName(&unknown), " ");
  EXPECT_EQ(World_GetItemName(nullptr), nullptr);
}

// A card as the bag receives it (no name yet): its name is built into the card form's 15 bytes,
// so the level at 29 and the value at 31 stay; an ordinary item's name has its 21 bytes.
TEST_F(CarriedItems, ACardsNameLeavesItsLevelAndValue) {
  ItemRecord card;
  card.code = 2202;
  card.type = 0x2000;
  card.name = 0;  // no text: the built name is a blank
  Tbl_PutItemRecord(card);
  // The short limit has to hold for flag words without the 0x8 bit as well. The card form's name
  // ends at 14 + 15 = 29, just where the level begins; 21 bytes would run to 35 and wipe both
  // level and value.
  for (const std::uint16_t flags : {0x1, 0x8, 0x100}) {
    CarriedItem item{};
    Put16(item.raw, 0, 2202);
    Put16(item.raw, 2, flags);
    Put16(item.raw, 12, 1);
    Put16(item.raw, 29, 5);  // level
    const std::int32_t value = 0x01020304;
    std::memcpy(item.raw + 31, &value, 4);
    std::memset(item.raw + 14, 0, 15);
    ASSERT_NE(World_GetItemName(&item), nullptr);
    EXPECT_EQ(Get16(item.raw, 29), 5) << "flags " << flags;
    std::int32_t after = 0;
    std::memcpy(&after, item.raw + 31, 4);
    EXPECT_EQ(after, value) << "flags " << flags;
    EXPECT_LT(std::strlen(reinterpret_cast<const char*>(item.raw + 14)), 15u);
  }
}

TEST_F(CarriedItems, BrokenAndPairs) {
  CarriedItem item{};
  Put16(item.raw, 0, 1001);
  Put16(item.raw, 2, 0x20);
  EXPECT_TRUE(Tbl_IsItemBroken(&item));
  // 255 contains the 0x20 bit, yet such an item does not count as broken, so testing that bit
  // alone is not enough.
  Put16(item.raw, 2, 255);
  EXPECT_FALSE(Tbl_IsItemBroken(&item));
  std::uint8_t pairs[24] = {};
  // Pairs are four bytes, kind then value, so bytes 4 and 6 are pair 1. Kind 0 marks a free pair:
  // searching for it finds nothing, while the free search returns pair 0.
  Put16(pairs, 4, 7);
  Put16(pairs, 6, 70);
  EXPECT_EQ(Tbl_FindExtraIndex(7, pairs), 1);
  EXPECT_EQ(Tbl_GetExtraValue(7, pairs), 70);
  EXPECT_EQ(Tbl_FindExtraIndex(0, pairs), -1);
  EXPECT_EQ(Tbl_FindFreeExtraIndex(pairs), 0);
}

}  // namespace

namespace {

TEST(NetItemCode, CopiesTheCodeAndTheFlagsWordBeforeIt) {
  struct Case {
    const char* name;
    std::uint16_t flags, code;
    std::size_t length;
    bool result;
    std::uint16_t storedFlags, storedCode;
  };
  // The code fills bytes 25 and 26, so 27 is the shortest usable length. A false result can mean
  // two things: with code 0 the flags were still written, with a short record nothing was.
  const Case cases[] = {
      {"an item", 0x10, 1001, 27, true, 0x10, 1001},
      {"code 0 still copies the flags", 0x8, 0, 132, false, 0x8, 0},
      {"too short for the code", 0x10, 1001, 26, false, 0xAAAA, 0xAAAA},
  };
  for (const Case& c : cases) {
    std::uint8_t net[132] = {};
    Put16(net, 23, c.flags);
    Put16(net, 25, c.code);
    CarriedItem out;
    // The fill pattern makes untouched bytes visible.
    std::memset(out.raw, 0xAA, sizeof out.raw);
    EXPECT_EQ(Tbl_CopyNetItemCode(net, c.length, &out), c.result) << c.name;
    EXPECT_EQ(Get16(out.raw, 2), c.storedFlags) << c.name;
    EXPECT_EQ(Get16(out.raw, 0), c.storedCode) << c.name;
    EXPECT_EQ(out.raw[4], 0xAA) << c.name << ": nothing else is touched";
  }
  CarriedItem out;
  EXPECT_FALSE(Tbl_CopyNetItemCode(nullptr, 132, &out));
  std::uint8_t net[132] = {};
  EXPECT_FALSE(Tbl_CopyNetItemCode(net, sizeof net, nullptr));
}

}  // namespace
