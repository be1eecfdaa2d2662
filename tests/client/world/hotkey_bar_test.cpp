// The hot-key bar's cells: slots from the own record's hot-key table, the cells' places, and the
// skill tooltip of a hovered cell.

#include <gtest/gtest.h>

#include <cstring>

#include "client/itemtext/tip_cache.h"
#include "client/shell/input_state.h"
#include "client/tables/game_state.h"
#include "client/tables/magic_table.h"
#include "client/tables/stage_table.h"
#include "client/world/hotkey_bar.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"

namespace {

// Holds a bar that is a plain member and no pool object, so the tests call its functions directly.
// It stands at y 611, which is added to each cell's place within the bar.
class HotKeyBar : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Gfx_InitDrawList(0, 1 << 20), 1);
    ASSERT_EQ(Gfx_SetDrawListScreenSize(1024, 768), 1);
    Tbl_LoadPlayersTable(nullptr);
    std::memset(State_GetGameState(), 0, sizeof(GameState));
    Tbl_ClearMagicTable();
    ItemText_ClearTipCache();
    g_InputState = InputState{};
    bar_.x = 0;
    bar_.y = 611;
    bar_.stateFlags = kObjLive;
    Obj_SetActive(&bar_, 1);
  }
  void TearDown() override {
    Tbl_ClearMagicTable();
    ItemText_ClearTipCache();
    g_InputState = InputState{};
  }
  // Entries are 4 bytes, eight to a page: page 2, key 7 is entry 23 at byte 92. The id starts at
  // the entry's second byte, hence the byte copy.
  static void SetSlot(int page, int key, std::uint8_t kind, std::uint16_t id, std::uint8_t level) {
    std::uint8_t* e = State_GetGameState()->own.hotKeys + 4 * (page * 8 + key);
    e[0] = kind;
    std::memcpy(e + 1, &id, sizeof id);
    e[3] = level;
  }
  SceneObject bar_{};
};

TEST_F(HotKeyBar, SlotsAndCells) {
  // 513 is 0x0201, so an id read as one byte or with its bytes swapped would show.
  SetSlot(2, 7, 2, 513, 9);
  const HotKeySlot s = Win_HotKeyBar_GetSlot(2, 7);
  EXPECT_EQ(s.kind, 2);
  EXPECT_EQ(s.id, 513);
  EXPECT_EQ(s.level, 9);
  EXPECT_EQ(Win_HotKeyBar_GetSlot(4, 0).kind, 0) << "four pages";
  EXPECT_EQ(Win_HotKeyBar_GetSlot(0, 8).kind, 0) << "eight keys";
  std::int32_t x, y, w, h;
  // Cells 31 to 38 are keys 0 to 7, each 34 pixels after the one before; 30 and 39 on either side
  // are refused.
  ASSERT_TRUE(Win_HotKeyBar_CellRect(31, 0, &x, &y, &w, &h));
  EXPECT_EQ(x, 749);
  EXPECT_EQ(y, 25);
  EXPECT_EQ(w, 34);
  ASSERT_TRUE(Win_HotKeyBar_CellRect(38, 256, &x, &y, &w, &h));
  EXPECT_EQ(x, 749 + 256 + 7 * 34) << "cells follow the extra width";
  EXPECT_FALSE(Win_HotKeyBar_CellRect(30, 0, &x, &y, &w, &h));
  EXPECT_FALSE(Win_HotKeyBar_CellRect(39, 0, &x, &y, &w, &h));
}

TEST_F(HotKeyBar, AHoveredSkillCellShowsTheSkillsTipAboveIt) {
  MagicRecord m;
  m.code = 1;
  ASSERT_TRUE(Tbl_PutMagicRecord(m));
  SetSlot(1, 2, 2, 1, 3);
  // The pointer on cell 33 (key 2) of page 1.
  g_InputState.mouseX = 749 + 2 * 34 + 5;
  g_InputState.mouseY = 611 + 25 + 5;
  // The pointer is at x 822. Cell 32 covers 783 to 816 and cell 33 starts at 817, so only 33 is
  // under it. The second argument is the pass, with 100 for drawing. Each call up to the last
  // breaks one condition for a tip.
  Win_HotKeyBar_OnCell(&bar_, 100, 32, 1, 0);
  EXPECT_EQ(ItemText_GetTipCache().kind, 0) << "another cell";
  Win_HotKeyBar_OnCell(&bar_, 5, 33, 1, 0);
  EXPECT_EQ(ItemText_GetTipCache().kind, 0) << "only the draw pass shows tips";
  Win_HotKeyBar_OnCell(&bar_, 100, 33, 0, 0);
  EXPECT_EQ(ItemText_GetTipCache().kind, 0) << "page 0's slot is empty";
  Win_HotKeyBar_OnCell(&bar_, 100, 33, 1, 0);
  const TipCache& c = ItemText_GetTipCache();
  EXPECT_EQ(c.kind, kTipSkill);
  EXPECT_EQ(c.key1, (1u << 16) | 3u) << "the skill's code and level";
  EXPECT_EQ(c.key2, static_cast<std::uintptr_t>(749 + 2 * 34 + 17)) << "anchored at the cell's middle";
  EXPECT_EQ(c.key3, static_cast<std::uintptr_t>(611 + 25));
  const TipFrame& f = ItemText_GetTipFrame();
  EXPECT_EQ(f.y + f.height, 611 + 25) << "the box stands on the cell";

  // The cache keeps the last tip, so without this the check below would still see the one just
  // shown.
  ItemText_ClearTipCache();
  Obj_SetActive(&bar_, 0);
  Win_HotKeyBar_OnCell(&bar_, 100, 33, 1, 0);
  EXPECT_EQ(ItemText_GetTipCache().kind, 0) << "an inactive bar shows no tips";
}

TEST_F(HotKeyBar, CellsGreyWhatCannotBeUsed) {
  // The second argument is the number carried, so no bag has to be filled here.
  EXPECT_TRUE(Win_HotKeyBar_ItemGreyed(1001, 0)) << "none in the bag";
  EXPECT_FALSE(Win_HotKeyBar_ItemGreyed(1001, 3)) << "in the bag, no cooldown";
  EXPECT_TRUE(Win_HotKeyBar_SkillGreyed(7)) << "not learned";
  State_GetGameState()->learnedSkillLevels[7] = 2;
  EXPECT_FALSE(Win_HotKeyBar_SkillGreyed(7));
  // A running cooldown alone does not grey the cell; the learned level decided the two checks
  // above.
  Tbl_StartCooldown(7, 5000);
  EXPECT_FALSE(Win_HotKeyBar_SkillGreyed(7)) << "the map runs but the skill's own check lets it go";
  // The fixture makes no call to clear the cooldowns, so the test has to end its own.
  Tbl_ClearCooldownMap();
}

}  // namespace
