#include "client/tables/cooldowns.h"

#include <gtest/gtest.h>

#include "client/shell/client_utils.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/world/player_view_standin.h"

namespace {

constexpr std::int32_t kOwn = 77;

class Cooldowns : public ::testing::Test {
 protected:
  void SetUp() override {
    App_ClearCooldowns(0);
    Tbl_ClearMagicTable();
    Tbl_ClearItemTable();
    World_StandinSetPlayer(0, kOwn);
    MagicRecord m;
    m.code = 12;
    m.cdGroup = 3;
    m.cdTick = 1000;
    Tbl_PutMagicRecord(m);
    MagicRecord free;
    free.code = 13;
    free.cdGroup = 3;  // no length: never blocks
    Tbl_PutMagicRecord(free);
    ItemRecord potion;
    potion.code = 1010;
    potion.useMagicId = 12;
    potion.useMagicLevel = 1;
    Tbl_PutItemRecord(potion);
    ItemRecord own;
    own.code = 1011;
    own.cdGroup = 3;
    own.cdTick = 500;
    Tbl_PutItemRecord(own);
  }
  void TearDown() override {
    App_ClearCooldowns(0);
    Tbl_ClearMagicTable();
    Tbl_ClearItemTable();
    World_StandinSetPlayer(0, 0);
  }
};

TEST_F(Cooldowns, GroupsBlockTheOwnCharacterOnly) {
  EXPECT_EQ(Tbl_UseMagicCooldown(12, kOwn, 0), 0);
  EXPECT_EQ(Tbl_UseMagicCooldown(12, kOwn, 1), 0);  // starts
  EXPECT_EQ(Tbl_UseMagicCooldown(12, kOwn, 0), 1000);
  EXPECT_EQ(Tbl_UseMagicCooldown(12, kOwn + 1, 0), 0);  // another id: nothing stored
  EXPECT_EQ(Tbl_UseMagicCooldown(13, kOwn, 0), 0);      // no length
  EXPECT_EQ(Tbl_UseItemCooldown(1010, kOwn, 0), 1000);   // the potion casts magic 12
  EXPECT_EQ(Tbl_UseItemCooldown(1011, kOwn, 0), 1000);   // same group: the stored length
  EXPECT_EQ(Tbl_UseMagicCooldown(99, kOwn, 0), 0);
}

TEST_F(Cooldowns, ServerCooldownsWrapAndShadeSteps) {
  Tbl_SetCooldown(kOwn, 4, 0, 1000, 10000);
  Tbl_SetCooldown(kOwn, 4, 1000, 1000, 10000);
  EXPECT_EQ(Tbl_TestCooldown(kOwn, 4, 10000), 0u);
  Tbl_SetCooldown(kOwn, 4, 400, 1000, 10000);
  EXPECT_EQ(Tbl_TestCooldown(kOwn, 4, 10399), 1000u);
  EXPECT_EQ(Tbl_TestCooldown(kOwn, 4, 10400), 0u);  // ran out: removed
  EXPECT_EQ(Tbl_TestCooldown(kOwn, 4, 10000), 0u);
  Tbl_StoreCooldown(kOwn, 5, 1000, 0xFFFFFF00u);
  EXPECT_EQ(Tbl_TestCooldown(kOwn, 5, 100), 1000u);  // elapsed 100 + 0xFF across the wrap
  Tbl_StoreCooldown(kOwn, 6, 1000, 0);
  EXPECT_EQ(Tbl_GetCooldownShadeStep(kOwn, 6, 0, 72), 0);
  EXPECT_EQ(Tbl_GetCooldownShadeStep(kOwn, 6, 999, 72), 71);
  EXPECT_EQ(Tbl_GetCooldownShadeStep(kOwn, 6, 500, 1), -1);
  EXPECT_EQ(Tbl_GetCooldownShadeStep(kOwn, 6, 1000, 72), -1);
  EXPECT_EQ(Tbl_GetCooldownShadeStep(kOwn, 6, 10, 72), -1);  // removed
}

}  // namespace
