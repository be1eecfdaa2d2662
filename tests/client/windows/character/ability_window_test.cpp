// The ability details window's values with pending attribute points: the weapon's type picks
// the attack rule, thresholds of the pending points, and the caps.

#include "client/windows/character/ability_window.h"

#include <gtest/gtest.h>

#include <cstring>

#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/windows/character/status_messages.h"

namespace {

void AbilitySet(std::size_t at, std::uint32_t v, int bytes) {
  auto* o = reinterpret_cast<std::uint8_t*>(&State_GetGameState()->own);
  for (int i = 0; i < bytes; ++i) o[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

constexpr std::int32_t kAbilityBlade = 2001, kAbilityBow = 2002;

class AbilityWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    Tbl_ClearItemTable();
    ItemRecord blade;
    blade.code = kAbilityBlade;
    blade.type = 0x01000000;
    Tbl_PutItemRecord(blade);
    ItemRecord bow;
    bow.code = kAbilityBow;
    bow.type = 0x00400000;
    Tbl_PutItemRecord(bow);
    AbilitySet(1915, 100, 2);
    AbilitySet(1917, 121, 2);  // attack (100 + 121) / 2 = 110
    AbilitySet(1908, 7, 1);
    AbilitySet(1913, 995, 2);
  }
  void TearDown() override {
    Tbl_ClearItemTable();
    State_FreeAllForTest();
  }
};

TEST_F(AbilityWindowTest, PendingPointsRaiseTheValuesTheyChangeInColourThree) {
  struct Case {
    std::int32_t weapon;
    std::int32_t pending[6];
    std::int32_t value;
    const char* text;
    std::uint32_t colour;
  };
  const Case cases[] = {
      {kAbilityBlade, {7, 0, 0, 0, 0, 0}, 1, "111", 3},  // 7 / 4 = 1
      {kAbilityBlade, {3, 0, 0, 0, 0, 0}, 1, "110", 1},
      {0, {40, 0, 40, 0, 0, 0}, 1, "110", 1},            // no weapon: never raised
      {kAbilityBow, {8, 0, 4, 0, 0, 0}, 1, "112", 3},    // 8 / 8 + 4 / 4
      {kAbilityBow, {7, 0, 3, 0, 0, 0}, 1, "110", 1},
      {0, {0, 0, 500, 0, 0, 0}, 5, "7", 1},
      {0, {0, 0, 501, 0, 0, 0}, 5, "8", 3},
      {0, {0, 0, 1000, 0, 0, 0}, 15, "1000", 3},         // 995 + 10, held at 1000
      {0, {0, 0, 100, 0, 0, 0}, 15, "995", 1},
  };
  for (const Case& c : cases) {
    AbilitySet(77, static_cast<std::uint32_t>(c.weapon), 2);
    const AbilityValue v = Win_BaseAbility_Value(c.value, c.pending);
    EXPECT_EQ(v.text, c.text) << "V" << c.value << " weapon " << c.weapon << " p1 " << c.pending[0];
    EXPECT_EQ(v.colour, c.colour) << "V" << c.value << " weapon " << c.weapon << " p1 " << c.pending[0];
  }
}

TEST_F(AbilityWindowTest, TheSecondAttributeBringsItsRateAtFiveHundred) {
  const std::int32_t none[6] = {};
  AbilitySet(kAttributeRows[1].base, 499, 2);
  EXPECT_EQ(Win_BaseAbility_Value(8, none).text, "+0%");
  AbilitySet(kAttributeRows[1].base, 500, 2);
  EXPECT_EQ(Win_BaseAbility_Value(8, none).text, "+10%");
}

// A job-4 character whose troops outgrow its sixth attribute has a correction taken off row 2
// in the status window; the derived values count the record's row 2 as it stands.
TEST_F(AbilityWindowTest, TheJobFourCorrectionLeavesTheDerivedValuesAlone) {
  const std::int32_t none[6] = {};
  AbilitySet(12, 4, 1);                         // job row of the world-character part
  AbilitySet(1685, 90, 2);                      // troops beyond row 6's 0: correction 180
  AbilitySet(kAttributeRows[1].base, 400, 2);
  AbilitySet(kAttributeRows[1].bonus, 100, 2);  // row 2: 500
  AbilitySet(1710, 5, 1);
  ASSERT_EQ(Win_Base_RowBonus(2), 100 - 180) << "the status window's row keeps its correction";
  EXPECT_EQ(Win_BaseAbility_Value(7, none).text, "250");
  EXPECT_EQ(Win_BaseAbility_Value(8, none).text, "+10%");
  EXPECT_EQ(Win_BaseAbility_Value(12, none).text, "+15%");
  const std::int32_t pending[6] = {0, 4, 0, 0, 0, 0};
  EXPECT_EQ(Win_BaseAbility_Value(7, pending).text, "252");
}

}  // namespace
