/*
 * Checks getters that work out a value from several tables: set values, soldier owners, synthesis
 * chances, mount lifts and draw heights. A test fills the global tables from a file or by putting
 * records in directly, then calls the getter with plain structures built on the stack. Draw
 * heights build on mount lifts, so a change to the lifts also moves the heights expected here.
 */
#include "client/tables/record_accessors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client/tables/carried_items.h"
#include "client/tables/character_records.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "tests/support/test_env.h"

namespace {

class SetValues : public ::testing::Test {
 protected:
  void SetUp() override {
    Tbl_ClearSetValueTable();
    Tbl_ClearItemTable();
    Tbl_ClearMagicTable();
    Tbl_ClearCharacterTable();
  }
  // The tables are global, so they are emptied again here to keep these records out of later
  // tests.
  void TearDown() override {
    Tbl_ClearSetValueTable();
    Tbl_ClearItemTable();
    Tbl_ClearMagicTable();
    Tbl_ClearCharacterTable();
  }
  qvtest::TempDir dir_;
};

TEST_F(SetValues, OnlyCodeFourReadsTheNamedConstants) {
  const std::string path =
      dir_.Write("Modify_data.txt",
                 "[set_val]\ncode=4\nsetgameMAX_ST_LEVEL=120\nsetnwgameITEM_BLESS_ratio=90,80,70\n"
                 "setHELP_ADD_MAGIC_X2_RATIO_MAX=33\n[set_val]\ncode=5\nsetgameMAX_ST_LEVEL=99\n[set_val]\ncode=501\n")
          .string();
  Tbl_LoadSetValueTable(path.c_str());
  const SetValueRecord* four = Tbl_GetSetValueRecord(4);
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(four->maxStLevel, 120);
  EXPECT_EQ(four->nwItemBlessRatio[0], 90);
  EXPECT_EQ(four->nwItemBlessRatio[2], 70);
  // Three ratios were given, so the fourth slot stays 0.
  EXPECT_EQ(four->nwItemBlessRatio[3], 0);
  EXPECT_EQ(four->helpAddMagicX2RatioMax, 33);
  const SetValueRecord* five = Tbl_GetSetValueRecord(5);
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(five->maxStLevel, 0) << "other codes keep only their code";
  EXPECT_EQ(Tbl_GetSetValueRecord(3), nullptr);
  EXPECT_EQ(Tbl_GetSetValueRecord(501), nullptr);
  EXPECT_EQ(Tbl_GetSetValueRecord(0), nullptr);
}

TEST_F(SetValues, SoldierOwners) {
  EXPECT_EQ(Tbl_GetSoldierOwnerId(7200001), 1);
  // The figures agree with blocks of ten codes counted from 7200001: an offset of 10 gives 10 / 10
  // + 1 = 2. Codes far outside the range have owner 0.
  EXPECT_EQ(Tbl_GetSoldierOwnerId(7200011), 2);
  EXPECT_EQ(Tbl_GetSoldierOwnerId(1000), 0);
  EXPECT_EQ(Tbl_GetSoldierOwnerId(100000001), 0);
}

struct SuccessCase {
  const char* name;
  std::int32_t failRatio, bless, skillLevel, enhancement;
  std::int32_t percent;
};

TEST_F(SetValues, SynthesisSuccess) {
  const std::string path = dir_.Write("MAGIC.TXT", "[ini]\nmax=1500\n[magic]\ncode=270\nspc_start=50\nspc_up=10\n").string();
  Tbl_LoadMagicTable(path.c_str());
  // The chance starts at 100 less the failure ratio, with that ratio held to 95. Skill 270 adds 50
  // and then 10 for each further level: at level 2 against 90 this is 10 + 50 + 10 = 70. In a
  // blessing recipe the item's enhancement takes off 10 a step, so 80 - 30 = 50.
  const SuccessCase cases[] = {
      {"no skill, no item", 20, 0, 0, 0, 80},
      {"failure above 95", 120, 0, 0, 0, 5},
      {"skill 270 caps at 100", 10, 0, 1, 0, 100},
      {"skill 270 level 2 against 90", 90, 0, 2, 0, 70},
      {"enhanced item of a blessing recipe", 20, 1, 0, 3, 50},
      {"enhancement does not count without bless", 20, 0, 0, 3, 80},
  };
  for (const SuccessCase& c : cases) {
    std::uint8_t skills[5555] = {};
    // Skill levels are bytes found at 2003 plus the magic code.
    skills[2003 + 270] = static_cast<std::uint8_t>(c.skillLevel);
    CarriedItem item{};
    const std::uint16_t pair[2] = {26, static_cast<std::uint16_t>(c.enhancement)};
    // A pair is two 16-bit values, four bytes, so offset 4 is the second one. The bytes are copied
    // because raw is not typed as pairs.
    std::memcpy(item.raw + carried::kExtraPairs + 4, pair, sizeof pair);  // the second pair
    EXPECT_EQ(Tbl_CompositeSuccessOf(c.failRatio, c.bless, skills, c.enhancement ? &item : nullptr), c.percent)
        << c.name;
  }
}

struct MountCase {
  std::int32_t code, horseHeight, lift;
};

TEST_F(SetValues, MountHeights) {
  // A horseHeight other than 0 replaces the lift fixed for the code: 4075 gives -68 with 0 but 12
  // with 12. Codes without a fixed lift give 0.
  const MountCase cases[] = {
      {4075, 0, -68}, {4075, 12, 12}, {4001, 0, 5}, {4004, 0, 5}, {9515, 0, -18}, {4122, 0, 34},
      {4009, 0, 0},   {1, 0, 0},
  };
  for (const MountCase& c : cases) {
    Tbl_ClearItemTable();
    ItemRecord horse;
    horse.code = static_cast<std::uint16_t>(c.code);
    horse.horseHeight = c.horseHeight;
    ASSERT_TRUE(Tbl_PutItemRecord(horse));
    EXPECT_EQ(Tbl_GetMountHeightOfItem(c.code), c.lift) << c.code << " / " << c.horseHeight;
  }
  WorldCharacter rider{};
  rider.mountItem = 4075;
  // The last pass left only item 1 in the table, so this lift comes from the code alone, without
  // an item record.
  EXPECT_EQ(Tbl_GetMountHeight(&rider), -68);
  EXPECT_EQ(Tbl_GetMountHeight(nullptr), 0);
}

TEST_F(SetValues, DrawHeights) {
  CharacterRecord body;
  body.code = 12;
  body.height = 60;
  ASSERT_TRUE(Tbl_PutCharacterRecord(body));
  CharacterRecord scale;
  scale.code = 13;
  scale.zoom = 200;
  ASSERT_TRUE(Tbl_PutCharacterRecord(scale));
  EXPECT_EQ(Tbl_GetCharacterDrawHeight(nullptr), 55);
  WorldCharacter c{};
  EXPECT_EQ(Tbl_GetCharacterDrawHeight(&c), 55) << "no body code, on foot";
  c.mountItem = 4001;  // lifts by 5
  // The lift is subtracted, so a horse that raises its rider by 5 gives 103, and one that lowers
  // it by 68 gives 176 before scaling.
  EXPECT_EQ(Tbl_GetCharacterDrawHeight(&c), 0 - 5 + 108) << "no body code, mounted";
  c.bodyCode = 12;
  EXPECT_EQ(Tbl_GetCharacterDrawHeight(&c), 103) << "a body, mounted";
  c.scaleCode = 13;
  // A zoom of 200 is in percent: 103 * 200 / 100 = 206. With the other horse 176 doubles to 352,
  // which the limit cuts to 300.
  EXPECT_EQ(Tbl_GetCharacterDrawHeight(&c), 206) << "scaled by the zoom";
  c.mountItem = 4075;  // lowers by 68
  EXPECT_EQ(Tbl_GetCharacterDrawHeight(&c), 300) << "at most 300";
  c.mountItem = 0;
  // The scale code is still set here, yet the height is 108 and not 216: this path does not apply
  // the zoom.
  EXPECT_EQ(Tbl_GetCharacterDrawHeight(&c), 108) << "on foot without a scene object";
}

}  // namespace
