#include "client/tables/cooldowns.h"

#include <gtest/gtest.h>

#include "client/tables/client_utils.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/world/player_view.h"
#include "engine/platform/platform.h"

namespace {

constexpr std::int32_t kOwn = 77;

class Cooldowns : public ::testing::Test {
 protected:
  void SetUp() override {
    App_ClearCooldowns(0);
    Tbl_ClearMagicTable();
    Tbl_ClearItemTable();
    World_SetPlayerForTest(0, kOwn);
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
    World_SetPlayerForTest(0, 0);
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

// Elapsed time across the tick count's wrap and the 72-step shade, as a table: a start tick,
// the length, the tick of the lookup and the step expected (-1: ran out, removed).
struct ShadeCase {
  const char* name;
  std::uint32_t start, length, now;
  std::int32_t step;
};

TEST_F(Cooldowns, ShadeStepsAcrossTheWrap) {
  const ShadeCase cases[] = {
      {"just started", 1000, 1000, 1000, 0},
      {"half way", 1000, 1000, 1500, 36},
      {"last millisecond is capped at 71", 0, 1000, 999, 71},
      {"ran out", 0, 1000, 1000, -1},
      {"one step is 1000/72 ms", 0, 1000, 14, 1},
      {"wrap: now + (0xFFFFFFFF - start)", 0xFFFFFF00u, 1000, 245, 36},
      {"wrap ran out", 0xFFFFFF00u, 1000, 745, -1},
      {"just before the wrap", 0xFFFFFC18u, 1000, 0xFFFFFFFFu, 71},
      {"long cooldown, no overflow", 0, 0xF0000000u, 0x78000000u, 36},
  };
  for (const ShadeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Tbl_StoreCooldown(kOwn, 9, c.length, c.start);
    EXPECT_EQ(Tbl_GetCooldownShadeStep(kOwn, 9, c.now, 72), c.step);
    EXPECT_EQ(Tbl_TestCooldown(kOwn, 9, c.now), c.step < 0 ? 0u : c.length);
  }
}

// The shade of an icon follows the group its record names; an item that casts a magic shows
// the magic's, and one whose type has a bit of 0x20004000 shows none.
TEST_F(Cooldowns, IconShadesFollowTheirGroups) {
  ItemRecord flagged;
  flagged.code = 1012;
  flagged.useMagicId = 12;
  flagged.useMagicLevel = 1;
  flagged.type = 0x4000;
  Tbl_PutItemRecord(flagged);
  const std::uint32_t now = Plat_GetTicks();
  EXPECT_EQ(Tbl_GetCooldownShadeFor(1, 12, now), -1) << "nothing runs";
  Tbl_StoreCooldown(kOwn, 3, 1000, now);
  EXPECT_EQ(Tbl_GetCooldownShadeFor(1, 12, now), 0);
  EXPECT_EQ(Tbl_GetCooldownShadeFor(0, 1010, now), 0) << "the potion casts magic 12";
  EXPECT_EQ(Tbl_GetCooldownShadeFor(0, 1011, now), 0) << "the item's own pair, same group";
  EXPECT_EQ(Tbl_GetCooldownShadeFor(0, 1012, now), -1);
  EXPECT_EQ(Tbl_GetCooldownShadeFor(1, 13, now), -1) << "no length, no shade";
}

}  // namespace
