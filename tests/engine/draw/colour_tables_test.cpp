/*
 * Checks the colour arithmetic of the draw code and the effects built on it: level tables,
 * saturating sums, brightness tables, fades and row offsets. The first group runs in both pixel
 * formats against reference formulas; the second stays in 5-6-5 and uses worked values.
 * Brightness, fade and screen effect are engine state that lasts between calls, so the order of
 * calls within a test matters. Fades are observed through the entry that each update adds to a
 * draw plane.
 */
#include <gtest/gtest.h>

#include <random>

#include "tests/engine/draw/draw_fixture.h"

using namespace drawtest;

namespace {

class ColourTables : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { StartDrawList(GetParam(), 320, 200); }
  void TearDown() override { StopDrawList(); }
  qvref::Fmt fmt() const { return qvref::Fmt{GetParam() != 0}; }
};

// Goes through all 17 levels and all 65536 pixel values, including those with the top bit set,
// which 5-5-5 does not use.
TEST_P(ColourTables, LevelTablesMatchTheChannelFormula) {
  for (int k = 0; k <= 16; ++k) {
    const uint16_t* t = Gfx_LevelTable(k);
    for (uint32_t p = 0; p < 65536; ++p)
      ASSERT_EQ(t[p], qvref::Level(fmt(), k, uint16_t(p))) << "level " << k << " pixel " << p;
  }
  // Level 16 keeps every colour of the format, level 0 is black.
  const uint16_t white = GetParam() ? 0x7FFF : 0xFFFF;
  EXPECT_EQ(Gfx_LevelTable(16)[white], white);
  EXPECT_EQ(Gfx_LevelTable(0)[white], 0);
  // Two complementary levels never carry out of a channel.
  for (int k = 0; k <= 16; ++k)
    EXPECT_LE(uint32_t(Gfx_LevelTable(k)[white]) + Gfx_LevelTable(16 - k)[white], uint32_t(white));
}

TEST_P(ColourTables, SaturatingOperationsMatchTheFormulas) {
  std::mt19937 rng(7 + GetParam());
  for (int i = 0; i < 200000; ++i) {
    const uint16_t a = qvref::RandomPixel(rng, GetParam()), b = qvref::RandomPixel(rng, GetParam());
    ASSERT_EQ(Gfx_AddPixelsSaturated(a, b), qvref::Add(fmt(), a, b));
    // Gfx_SubPixelsSaturated(a, b) is b - a floored at 0 per channel.
    ASSERT_EQ(Gfx_SubPixelsSaturated(a, b), qvref::Sub(fmt(), b, a));
    ASSERT_EQ(Gfx_AveragePixels(a, b), qvref::Half(fmt(), a, b));
    ASSERT_EQ(Gfx_Luminance(a), qvref::Luma(fmt(), a));
  }
}

TEST_P(ColourTables, SubtractFloorsEveryChannelAtZero) {
  // Every channel of the first value is larger than that of the second: in 5-6-5 they are 16, 32,
  // 16 against 8, 16, 8. Each difference is negative and must stop at 0 without borrowing from its
  // neighbour.
  const uint16_t big = GetParam() ? 0x4210 : 0x8410, small = GetParam() ? 0x2108 : 0x4208;
  EXPECT_EQ(Gfx_SubPixelsSaturated(big, small), 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, ColourTables, ::testing::Values(0, 1));

class Draw565 : public ::testing::Test {
 protected:
  void SetUp() override { StartDrawList(0, 320, 200); }
  void TearDown() override { StopDrawList(); }
};

TEST_F(Draw565, WorkedValues) {
  // Level 8 halves each channel and rounds down: 31, 63, 31 become 15, 31, 15, which is 0x7BEF.
  EXPECT_EQ(Gfx_LevelTable(8)[0xFFFF], 0x7BEF);
  // Blue overflows: it is forced full and green receives the carry.
  EXPECT_EQ(Gfx_AddPixelsSaturated(0x001F, 0x0001), 0x003F);
  // The index is made of carry bits, 11 for red and 0 for blue. An add carry fills its channel;
  // red and blue borrows clear theirs and leave green alone.
  EXPECT_EQ(Gfx_AddMasks()[1 << 11], 0xF800);
  EXPECT_EQ(Gfx_SubMasks()[(1 << 11) | 1], 0x07E0);
}

TEST_F(Draw565, NeutralBrightnessGivesTheIdentityTable) {
  // Level 0 is not the darkest setting: it selects the neutral 180.
  for (int level : {0, 180}) {
    Gfx_SetBrightness(level);
    EXPECT_EQ(Gfx_GetBrightness(), 180);
    const uint16_t* t = Gfx_GetColorTable();
    for (uint32_t p = 0; p < 65536; ++p) ASSERT_EQ(t[p], p);
  }
}

TEST_F(Draw565, BrightnessIsBoundedAndBrightens) {
  // Levels are held between 20 and 360, so 400 becomes 360 and the 5 further down becomes 20.
  Gfx_SetBrightness(400);
  EXPECT_EQ(Gfx_GetBrightness(), 360);
  uint8_t curve[256];
  Gfx_BuildGammaCurve(200, curve);
  EXPECT_EQ(curve[0], 0);
  EXPECT_EQ(curve[255], 255);
  // A level of 200 gives a square-root curve: entry 64 is about 127.7, cut to 127, while both ends
  // stay fixed.
  EXPECT_EQ(curve[64], static_cast<uint8_t>(std::sqrt(64 / 255.0) * 255));
  // Mid grey gets brighter at 360, darker at 20.
  const uint16_t grey = (16 << 11) | (32 << 5) | 16;
  EXPECT_GT(Gfx_GetColorTable()[grey] >> 11, 16);
  Gfx_SetBrightness(5);
  EXPECT_EQ(Gfx_GetBrightness(), 20);
  EXPECT_LT(Gfx_GetColorTable()[grey] >> 11, 16);
  EXPECT_EQ(Gfx_MapColorIfBright(grey), Gfx_GetColorTable()[grey]);
  Gfx_SetBrightness(180);
  EXPECT_EQ(Gfx_MapColorIfBright(grey), grey);
}

TEST_F(Draw565, PrivateColourTableLeavesTheDefault) {
  Gfx_SetBrightness(180);
  // The caller owns the returned table and releases it with std::free. The default table is a
  // separate one, which a null argument to Gfx_MapPixels16 selects.
  uint16_t* own = Gfx_BuildColorTable(300, 300, 300, nullptr, 0);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, Gfx_GetColorTable());
  std::vector<uint16_t> px = {0x1234, 0x8410}, out(2);
  Gfx_MapPixels16(px.data(), out.data(), 2, 1, own);
  EXPECT_EQ(out[0], own[0x1234]);
  Gfx_MapPixels16(px.data(), out.data(), 2, 1, nullptr);
  EXPECT_EQ(out[0], 0x1234);
  std::free(own);
}

TEST_F(Draw565, ConvertingMapReindexesFromTheOtherFormat) {
  Gfx_SetBrightness(180);
  uint16_t* id555 = Gfx_BuildColorTable(180, 180, 180, nullptr, 1);
  // Pure red, green and blue in 5-6-5 move to their 5-5-5 places; the table is neutral, so only
  // the layout changes.
  std::vector<uint16_t> src = {0xF800, 0x07E0, 0x001F}, out(3);
  Gfx_MapPixelsConvert(src.data(), out.data(), 3, 1, id555, 1);
  EXPECT_EQ(out[0], 0x7C00);
  EXPECT_EQ(out[1], 0x03E0);
  EXPECT_EQ(out[2], 0x001F);
  std::free(id555);
}

TEST_F(Draw565, FadeOutStepsToBlackAndHolds) {
  Gfx_StartFadeOut(1, 400);
  std::vector<int> levels;
  for (int frame = 0; frame < 20; ++frame) {
    // Each update adds an entry to plane 400, so the list is emptied first to look at this frame's
    // entry alone.
    Gfx_ResetDrawList();
    Gfx_UpdateFade();
    const DrawListEntry* e = Gfx_GetPlaneHead(400);
    ASSERT_NE(e, nullptr);
    levels.push_back(int(e->colour));
    EXPECT_EQ(e->flags, kDrawLevel);
    if (frame < 15) {
      EXPECT_EQ(Gfx_GetFadeState(), 1) << frame;
    }
  }
  EXPECT_EQ(levels[0], 1);
  EXPECT_EQ(levels[15], 16);
  // The fade is over at level 16, yet the entry is still queued on each frame; otherwise the
  // picture would come back.
  EXPECT_EQ(levels[19], 16);
  EXPECT_EQ(Gfx_GetFadeState(), 0);
  EXPECT_EQ(Gfx_GetFadeLevel(), 16);
}

TEST_F(Draw565, FadeStepsOncePerPeriod) {
  Gfx_StartFadeOut(3, 10);
  std::vector<int> levels;
  for (int frame = 0; frame < 7; ++frame) {
    Gfx_ResetDrawList();
    Gfx_UpdateFade();
    levels.push_back(int(Gfx_GetPlaneHead(10)->colour));
  }
  // The first update already draws level 1, and each level then lasts three updates.
  EXPECT_EQ(levels, (std::vector<int>{1, 1, 1, 2, 2, 2, 3}));
}

TEST_F(Draw565, FadeInFromTheMiddleEndsIdle) {
  Gfx_StartFadeOut(1, 10);
  for (int i = 0; i < 7; ++i) Gfx_UpdateFade();
  // Seven updates drew levels 1 to 7; the stored level is the next one, 8. The fade in starts from
  // there and not from full black.
  ASSERT_EQ(Gfx_GetFadeLevel(), 8);
  Gfx_StartFadeIn(1, 10);
  EXPECT_EQ(Gfx_GetFadeLevel(), 8);
  EXPECT_EQ(Gfx_GetFadeState(), -1);
  int frames = 0;
  // The limit of 40 ends the loop if the level never falls. Eight updates bring it from 8 to the
  // idle value -1, after which an update queues nothing.
  while (Gfx_GetFadeLevel() >= 1 && frames < 40) {
    Gfx_UpdateFade();
    ++frames;
  }
  EXPECT_EQ(frames, 8);
  EXPECT_EQ(Gfx_GetFadeLevel(), -1);
  EXPECT_EQ(Gfx_GetFadeState(), 0);
  Gfx_ResetDrawList();
  Gfx_UpdateFade();
  EXPECT_EQ(Gfx_GetPlaneHead(10), nullptr);
}

TEST_F(Draw565, ScreenEffectRows) {
  const int32_t* sine = Gfx_SinTable();
  // Starts at angle 10 with 4 added per step and an amplitude of 100; the sine values are 16.16
  // fixed point, hence the shift.
  Gfx_SetScreenEffect(10, 4, 0, 1, 100);
  Gfx_StepScreenEffect();
  const int32_t* off = Gfx_GetScreenEffectOffsets();
  // One row per step: every row takes the next angle, the first included.
  EXPECT_EQ(off[0], (100 * int64_t(sine[14])) >> 16);
  EXPECT_EQ(off[1], (100 * int64_t(sine[18])) >> 16);
  // Angle 64 is read as 66.
  Gfx_SetScreenEffect(60, 4, -1, 3, -1);
  Gfx_StepScreenEffect();
  // With three rows per step the angle moves on at rows 2 and 5, the last of each three. It goes
  // 60, then 64 read as 66, then 70. The amplitude given as -1 leaves the earlier 100 in force.
  EXPECT_EQ(off[0], (100 * int64_t(sine[60])) >> 16);
  EXPECT_EQ(off[1], off[0]);
  EXPECT_EQ(off[2], (100 * int64_t(sine[66])) >> 16);
  EXPECT_EQ(off[5], (100 * int64_t(sine[70])) >> 16);
  Gfx_ClearScreenEffect();
  for (int y = 0; y < 200; ++y) ASSERT_EQ(off[y], 0);
}

}  // namespace
