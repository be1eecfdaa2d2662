// The own character's time texts and ally panel: what each shows for the game clock's
// countdowns and the map-bound block, drawn in colour 1 over a shadow.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/tables/text_layout.h"
#include "client/world/character_overlays.h"
#include "client/world/game_clock.h"
#include "client/world/presence_messages.h"
#include "engine/draw/draw.h"
#include "engine/resource/bitmap_font.h"
#include "tests/support/test_env.h"
#include "tools/fontwriter/font_writer.h"

namespace {

// Draws the time texts and ally panel into a real draw list and reads back the glyphs queued on
// plane 380, beside the text kept for each timer. The time tests set a countdown, draw, then
// compare; the ally test writes raw bytes into the map-bound block and checks the decoded entries.
// Countdowns and presence state outlive a test, so they are reset both before and after each one.
// The fonts and the draw list must be ready before anything draws.
class OverlayPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    auto dbl = fontwriter::EmptyFont(16, 16, false);
    auto sgl = fontwriter::EmptyFont(16, 16, true);
    // An h:mm:ss text needs only the digits and the colon. Each glyph's 256 bytes cover the 16 by
    // 16 cell.
    for (std::uint32_t c : {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', ':'})
      fontwriter::AddGlyph(&sgl, c, std::vector<std::uint8_t>(256, 15));
    const std::string d = (dir_.path() / "D.FNT").string(), s = (dir_.path() / "S.FNT").string();
    ASSERT_TRUE(fontwriter::WriteFile(d, fontwriter::EncodeFont(dbl)));
    ASSERT_TRUE(fontwriter::WriteFile(s, fontwriter::EncodeFont(sgl)));
    ASSERT_EQ(Gfx_LoadFont(&font_, d.c_str(), s.c_str()), &font_);
    Gfx_SetFontCellWidth(&font_, 8);
    for (std::int32_t cls : {0, 1}) Text_SetFont(cls, &font_);
    ASSERT_EQ(Gfx_InitDrawList(0, 8 << 20), 1);
    ASSERT_EQ(Gfx_SetDrawListScreenSize(1024, 768), 1);
    Gfx_SetViewOrigin(0, 0);
    Win_Util_ResetCountdowns();
    World_ResetPresenceState();
  }
  void TearDown() override {
    Win_Util_ResetCountdowns();
    World_ResetPresenceState();
    // The text classes hold the address of this fixture's font, so they let go of it before it is
    // freed.
    for (std::int32_t cls : {0, 1}) Text_SetFont(cls, nullptr);
    Gfx_FreeDrawList();
    Gfx_FreeFont(&font_);
  }
  // The glyphs queued on the overlay plane: position and colour.
  struct Glyph {
    int x, y;
    std::uint32_t colour;
  };
  // Copies the entries in list order, which the shadow-before-text checks index by; the copy stays
  // usable after the draw list is reset.
  static std::vector<Glyph> Glyphs() {
    std::vector<Glyph> out;
    for (const DrawListEntry* e = Gfx_GetPlaneHead(380); e; e = e->next) out.push_back({e->x, e->y, e->colour});
    return out;
  }
  qvtest::TempDir dir_;
  BitmapFont font_;
};

TEST_F(OverlayPanels, TimesShowTheCountdownsWithAShadow) {
  Gfx_ResetDrawList();
  Hud_DrawRemainingTime(500, 100, 1);
  EXPECT_STREQ(Hud_GetTimerText(0), "") << "a count of 0 shows nothing";
  EXPECT_TRUE(Glyphs().empty());

  // 3725 = 1 * 3600 + 2 * 60 + 5, so the text is 1:02:05: minutes and seconds are padded to two
  // digits, hours are not.
  Win_Util_SetCountdown(0, 3725);
  Hud_DrawRemainingTime(500, 100, 1);
  EXPECT_STREQ(Hud_GetTimerText(0), "1:02:05");
  const std::vector<Glyph> g = Glyphs();
  // Stops the test on a wrong count, since g[0] and g[7] are read below: 0 to 6 are the shadow, 7
  // to 13 the text.
  ASSERT_EQ(g.size(), 14u) << "seven characters, each with its shadow";
  // The shadow first, one pixel right and down, then the text; centred on x.
  const int width = Text_MeasureWidth("1:02:05", 1, 0);
  EXPECT_EQ(g[0].x, 500 - width / 2 + 1);
  EXPECT_EQ(g[0].y, 101);
  EXPECT_EQ(g[7].x, 500 - width / 2);
  EXPECT_EQ(g[7].y, 100);
  EXPECT_NE(g[0].colour, g[7].colour);

  // Without this the centred glyphs would still be queued, and index 7 could be one of them.
  Gfx_ResetDrawList();
  Hud_DrawRemainingTime(500, 100, 0);
  EXPECT_EQ(Glyphs()[7].x, 500) << "not centred: starts at x";
}

TEST_F(OverlayPanels, SecondTimeOnlyWhileSwitchedOn) {
  // The count is set before the switch, so the first empty drawing is due to the gate and not to a
  // zero count.
  Win_Util_SetCountdown(1, 65);
  Gfx_ResetDrawList();
  Hud_DrawSecondTimer(10, 10, 0);
  EXPECT_TRUE(Glyphs().empty()) << "its gate is off";
  Win_Util_SetCountdownEnabled(1);
  Hud_DrawSecondTimer(10, 10, 0);
  EXPECT_STREQ(Hud_GetTimerText(1), "0:01:05");
  EXPECT_FALSE(Glyphs().empty());
  // The gate stays on here: the zero count alone must blank the earlier 0:01:05.
  Win_Util_SetCountdown(1, 0);
  Gfx_ResetDrawList();
  Hud_DrawSecondTimer(10, 10, 0);
  EXPECT_STREQ(Hud_GetTimerText(1), "");
  EXPECT_TRUE(Glyphs().empty());
}

// The block starts with a 4-byte count, then come 12-byte entries of three words: entry 1 lies at
// bytes 16, 20 and 24. The index is not checked.
void PutEntry(MapBoundBlock& b, int i, std::uint32_t first, std::uint32_t key, std::uint32_t value) {
  std::memcpy(b.block + 4 + 12 * i, &first, 4);
  std::memcpy(b.block + 8 + 12 * i, &key, 4);
  std::memcpy(b.block + 12 + 12 * i, &value, 4);
}

TEST_F(OverlayPanels, AllyEntriesComeFromTheMapBoundBlock) {
  MapBoundBlock& b = World_GetMapBoundBlock();
  const std::int32_t two = 2;
  std::memcpy(b.block, &two, 4);
  // The first word packs two values: face 12 in the low 16 bits, kind 1 above them.
  PutEntry(b, 0, 12u | 1u << 16, 7, 75);
  PutEntry(b, 1, 40u | 2u << 16, 8, 3);
  AllyEntry e[kAllyEntries];
  EXPECT_EQ(Hud_GetAllyEntries(e, kAllyEntries), 0) << "nothing while the switch is off";
  b.presenceSwitch = 1;
  ASSERT_EQ(Hud_GetAllyEntries(e, kAllyEntries), 2);
  EXPECT_EQ(e[0].face, 12);
  EXPECT_EQ(e[0].kind, 1);
  EXPECT_EQ(e[0].key, 7u);
  EXPECT_EQ(e[0].value, 75);
  EXPECT_EQ(e[1].face, 40);
  EXPECT_EQ(e[1].kind, 2);
  EXPECT_EQ(e[1].value, 3);
  struct Case {
    const char* name;
    std::int32_t count, max, expected;
  };
  // The result is the count held between 0 and 8, then cut to the caller's room.
  for (const Case k : {Case{"a count beyond the block's eight entries", 1000, kAllyEntries, 8},
                       Case{"a negative count", -5, kAllyEntries, 0}, Case{"the caller's room", 5, 3, 3}}) {
    std::memcpy(b.block, &k.count, 4);
    EXPECT_EQ(Hud_GetAllyEntries(e, k.max), k.expected) << k.name;
  }
  // The count is still 5 from the last case, so the 0 comes from the switch.
  b.presenceSwitch = 2;
  EXPECT_EQ(Hud_GetAllyEntries(e, kAllyEntries), 0) << "only bit 0x01 shows the panel";
  // Drawing without the panel's shapes draws no cells but never reads past the block.
  b.presenceSwitch = 1;
  const std::int32_t eight = 8;
  // A full count takes the drawing up to the last entry, bytes 88 to 99.
  std::memcpy(b.block, &eight, 4);
  Gfx_ResetDrawList();
  Hud_DrawAllyPanel(4, 112);
}

}  // namespace
