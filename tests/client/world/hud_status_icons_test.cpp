// The HUD's status icons: a bit set in both the status and the highlight word pulses, without the
// highlight it is drawn still; the status tint averages two colours; the strips place the set bits
// in their rows (0x400000 with 0x100000 as one icon and one combined tip); the blink word flips
// the icon frame at each reload; the cell-position box keeps its side between the thirds; the
// stage-effect tips list buffs and debuffs by the sign of their values.

#include "client/world/hud_status_icons.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/tables/text_tables.h"
#include "client/tables/dismantle_tables.h"
#include "client/tables/game_state.h"
#include "client/world/pulse.h"
#include "engine/draw/draw.h"
#include "tests/support/test_env.h"

namespace {

TEST(HudIcons, BlinkOnlyWithTheHighlight) {
  EXPECT_EQ(Hud_DrawBlinkIcon(0x0, 0x4, 0x4, 0, 0, -1, 391), 0) << "bit clear: nothing";
  EXPECT_EQ(Hud_DrawBlinkIcon(0x4, 0x0, 0x4, 0, 0, -1, 391), 16) << "still";
  const std::int32_t level = Hud_DrawBlinkIcon(0x4, 0x4, 0x4, 0, 0, -1, 391);
  EXPECT_EQ(level, 4 + Win_Util_PulseLevel() / 2) << "pulsing";
}

TEST(HudIcons, AverageColour) {
  EXPECT_EQ(Hud_AverageColour(0, 0xF800), 0xF800u);
  EXPECT_EQ(Hud_AverageColour(0xF800, 0x001F), Gfx_AveragePixels(0xF800, 0x001F)) << "the pixel average";
  EXPECT_NE(Hud_AverageColour(0xF800, 0x001F), 0x001Fu);
}

class HudStrips : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Gfx_InitDrawList(0, 1 << 20), 1);
    ASSERT_EQ(Gfx_SetDrawListScreenSize(1024, 768), 1);
    Hud_ResetStatusIcons();
  }
  // The draw list goes with the case: its screen size (a tall screen here) would otherwise lower
  // the HUD (the minimap's strip among it) for every later case of this program.
  void TearDown() override {
    Hud_ResetStatusIcons();
    Gfx_FreeDrawList();
  }
  static std::vector<StatusIconPlace> Layout(std::uint32_t state, std::uint32_t effect) {
    std::vector<StatusIconPlace> out(64);
    out.resize(static_cast<std::size_t>(Hud_LayoutOwnStatusIcons(state, effect, out.data(), 64)));
    return out;
  }
};

TEST_F(HudStrips, SetBitsStandInTheirRows) {
  // State 0x1, 0x20 and effect 0x2 on the first row from x 17; 0x20000, the pair 0x400000 +
  // 0x100000, 0x80 and effect 0x80000000 on the second from x 920 to the left; 0x8000000 fixed.
  const auto p = Layout(0x1 | 0x20 | 0x20000 | 0x500000 | 0x80, 0x2 | 0x80000000u | 0x8000000u);
  struct Want {
    bool effect;
    std::uint32_t bit;
    std::int32_t offset, x, y;
  };
  const Want want[] = {{false, 0x1, 12, 17, 569},           {false, 0x20, 8, 47, 569},  {true, 0x2, 36, 77, 569},
                       {false, 0x20000, 0, 920, 597},       {false, 0x500000, 6, 890, 597},
                       {false, 0x80, 30, 860, 597},         {true, 0x80000000u, 64, 830, 597},
                       {true, 0x8000000u, 72, 283, 597}};
  ASSERT_EQ(p.size(), std::size(want));
  for (std::size_t i = 0; i < p.size(); ++i) {
    EXPECT_EQ(p[i].effect, want[i].effect) << i;
    EXPECT_EQ(p[i].bit, want[i].bit) << i;
    EXPECT_EQ(p[i].offset, want[i].offset) << i;
    EXPECT_EQ(p[i].x, want[i].x) << i;
    EXPECT_EQ(p[i].y, want[i].y) << i;
  }
}

TEST_F(HudStrips, ThePairAndItsHalvesHaveTheirOwnIcons) {
  struct Case {
    std::uint32_t state;
    std::int32_t offset;
  };
  for (const Case c : {Case{0x500000, 6}, Case{0x400000, 14}, Case{0x100000, 22}}) {
    const auto p = Layout(c.state, 0);
    ASSERT_EQ(p.size(), 1u) << std::hex << c.state;
    EXPECT_EQ(p[0].offset, c.offset) << std::hex << c.state;
  }
  EXPECT_TRUE(Layout(0, 0).empty());
}

TEST_F(HudStrips, TallScreensLowerTheStrips) {
  ASSERT_EQ(Gfx_SetDrawListScreenSize(1024, 868), 1);
  const auto p = Layout(0x1, 0x8000000u);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].y, 669);
  EXPECT_EQ(p[1].y, 697);
}

TEST_F(HudStrips, BlinkWordFlipsTheFrameAtEachReload) {
  EXPECT_EQ(Hud_GetBlinkWord(), 16u | (16u << 16));
  for (int i = 0; i < 15; ++i) Hud_StepBlinkWord();
  EXPECT_EQ(Hud_GetBlinkWord() & 0x80000000u, 0u) << "still the first frame";
  Hud_StepBlinkWord();
  EXPECT_NE(Hud_GetBlinkWord() & 0x80000000u, 0u) << "the 16th strip flips";
  EXPECT_EQ(Hud_GetBlinkWord() & 0xFFFFu, 16u) << "reloaded";
  for (int i = 0; i < 16; ++i) Hud_StepBlinkWord();
  EXPECT_EQ(Hud_GetBlinkWord() & 0x80000000u, 0u) << "and back";
}

TEST_F(HudStrips, PositionBoxKeepsItsSideBetweenTheThirds) {
  EXPECT_EQ(Hud_PositionLayout(10, 90), 0);
  EXPECT_EQ(Hud_PositionLayout(45, 90), 0) << "the middle third keeps the right side";
  EXPECT_EQ(Hud_PositionLayout(60, 90), 1) << "two thirds across: left";
  EXPECT_EQ(Hud_PositionLayout(45, 90), 1) << "the middle keeps the left side";
  EXPECT_EQ(Hud_PositionLayout(30, 90), 0) << "one third: right again";
  struct Case {
    std::int32_t x, y, width;
  };
  for (const Case c : {Case{0, 0, 18}, Case{639, 639, 18}, Case{640, 640, 30}, Case{6399, 6400, 36},
                       Case{6400, 100, 30}, Case{64000, 100000, 48}})
    EXPECT_EQ(Hud_PositionBoxWidth(c.x, c.y), c.width) << c.x << "," << c.y;
}

class HudTips : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string texts = dir_.Write("TEXT.TXT",
                                         "[name]\nitem=21153,poison\nitem=21161,raised\nitem=21162,guarded\n"
                                         "item=21111,burn\nitem=21112,loses life\nitem=21168,shield\n"
                                         "item=5005082,+\nitem=5005083,-\nitem=24034,slash\nitem=24042,resist\n"
                                         "item=24024,speed\nitem=20020,plain\nitem=24031,chance\n")
                                  .string();
    Text_ResetTables();
    Text_LoadResourceTables(texts.c_str());
    Text_LoadNameTable(texts.c_str());
    Tbl_ClearDismantleTables();
  }
  void TearDown() override {
    Text_ResetTables();
    Tbl_ClearDismantleTables();
  }
  qvtest::TempDir dir_;
};

TEST_F(HudTips, StatusBitsNameThemselves) {
  EXPECT_EQ(Hud_StatusTipText(0x1, 0), "poison");
  EXPECT_EQ(Hud_StatusTipText(0x500000, 0), "raised#guarded") << "the pair shows both names";
  EXPECT_EQ(Hud_StatusTipText(0, 0x1), "burn#loses life") << "an effect bit: name and description";
  EXPECT_EQ(Hud_StatusTipText(0, 0x80000000u), "shield");
  EXPECT_EQ(Hud_StatusTipText(0, 0x10000), "") << "a bit without a text";
}

TEST_F(HudTips, StageEffectsListBuffsAndDebuffsBySign) {
  Tbl_LoadStageEffectTable(dir_.Write("stage_effect.txt",
                                      "[ini]\nmax=4\n[stage_effect]\ncode=3\neffect_mode=3\neffct_type=8,5\n"
                                      "effct_type=29,-4\neffct_type=76,2\neffct_type=99,7\n")
                               .string()
                               .c_str());
  EXPECT_EQ(Hud_StageEffectTipText(3, 1), "+slashresist#+plainchance") << "kind 99 has no name";
  EXPECT_EQ(Hud_StageEffectTipText(3, 2), "-speed");
  EXPECT_EQ(Hud_StageEffectTipText(4, 1), "") << "no such stage effect";
}

}  // namespace
