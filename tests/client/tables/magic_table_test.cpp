/*
 * Tests spell data by writing small text files to a temporary directory, loading them and reading
 * the results back through getters. The loaded table, the learn rows and the problem sink are
 * global, so the first fixture clears the table and sets the sink around each test. The second
 * fixture needs a draw list before it can draw, and it judges lit drawing by the flags left in the
 * queued entry or in the shared draw request. Its tear-down puts the light back to full, because
 * that state outlives a test.
 */
#include "client/tables/magic_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/tables/table_read.h"
#include "engine/draw/draw.h"
#include "engine/draw/draw_command.h"
#include "engine/resource/draw_requests.h"
#include "engine/resource/shape_image.h"
#include "tests/support/test_env.h"

namespace {

class MagicTable : public ::testing::Test {
 protected:
  void SetUp() override {
    Tbl_ClearMagicTable();
    // The callback holds this, so TearDown must take it out before the fixture object is
    // destroyed.
    Tbl_SetProblemSink([this](const TableProblem& p) { problems_.push_back(p.number); });
  }
  void TearDown() override {
    Tbl_SetProblemSink(nullptr);
    Tbl_ClearMagicTable();
  }
  void Load(const std::string& text) {
    const std::string path = dir_.Write("MAGIC.TXT", text).string();
    Tbl_LoadMagicTable(path.c_str());
  }
  // Goes through the add call, which keeps the rows already loaded: in the learn row test job 3
  // grows from two rows to three.
  void Add(const std::string& text) {
    const std::string path = dir_.Write("MAGIC_EXP.TXT", text).string();
    Tbl_AddMagicTable(path.c_str());
  }
  qvtest::TempDir dir_;
  std::vector<std::int32_t> problems_;
};

TEST_F(MagicTable, DamageGrowsByLevel) {
  Load("[ini]\nmax=1500\n[magic]\ncode=12\ndamage=10,20\ndamage_level_add=10\n"
       "[magic]\ncode=13\ndamage_level_add=5\n[magic]\ncode=14\ndamage= 8\n");
  // The figures agree with damage_level_add times level less one, divided by the third argument:
  // 10 * 2 / 4 = 5, which turns 10,20 into 15,25.
  std::int32_t lo = 0, hi = 0;
  Tbl_GetMagicDamage(12, 3, 4, &lo, &hi);
  EXPECT_EQ(lo, 15);
  EXPECT_EQ(hi, 25);
  // Level 0 must overwrite both outputs with zero; they still hold 15 and 25 from the call before.
  Tbl_GetMagicDamage(12, 0, 4, &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);
  std::int32_t max = 0;
  // Code 13 has no damage line, so the whole 15 comes from growth: 5 * (4 - 1).
  Tbl_GetMagicDamageMax(13, 4, 0, &max);
  EXPECT_EQ(max, 15);
  EXPECT_EQ(Tbl_GetMagicRecord(14)->damage[1], 8);  // the first value when there is no second
  EXPECT_EQ(Tbl_GetMagicLevelFactor(12, 3), 21);
}

TEST_F(MagicTable, DefaultsFixesAndLearnExp) {
  Load("[ini]\nmax=1500\n[magic]\ncode=449\neffect_range=0\ntarget_select_type=3\n"
       "[magic]\ncode=5\nmax_level=10\nlearn_exp=29000\nlearn_exp_add=600\nforce_backoff=7\nattr_none=3\n"
       "[magic]\ncode=6\ndamage_times=100\n[magic]\ncode=1501\n");
  // Code 449 has fixed values that win over its lines: the file asks for select type 3 and range
  // 0, and the record holds 0 and 2. The hit, summonItem and maxLevel values have no line in the
  // file at all.
  const MagicRecord* r = Tbl_GetMagicRecord(449);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->targetSelectType, 0);
  EXPECT_EQ(r->effectRange, 2);
  EXPECT_EQ(r->hit, 90);
  EXPECT_EQ(r->summonItem, 5055);
  EXPECT_EQ(r->maxLevel, 1);
  EXPECT_EQ(Tbl_GetMagicLearnExp(5, 10), 0);      // at max_level
  // Two steps of 600 on top of 29000 would make 30200, so this level shows the limit of 30000.
  EXPECT_EQ(Tbl_GetMagicLearnExp(5, 3), 30000);   // capped
  EXPECT_EQ(Tbl_GetMagicLearnExp(5, 1), 29000);
  EXPECT_EQ(Tbl_GetMagicRecord(5)->forceBackoff, 1);
  // A nonzero attr_none does two things: it sets this flag bit and stores its value, 3, in
  // attribute slot 9.
  EXPECT_EQ(Tbl_GetMagicEffectFlags(5) & 0x200000u, 0x200000u);
  EXPECT_EQ(Tbl_GetMagicEffectBlock(5)->attributes[9], 3);
  // The file asks for 100 hits and the getter gives no more than 64.
  EXPECT_EQ(Tbl_GetMagicHitCount(6, 9), 64);
  EXPECT_EQ(Tbl_GetMagicRecord(1501), nullptr);
  EXPECT_EQ(Tbl_GetMagicTargetType(77), -1);  // the world's "no record"
  EXPECT_EQ(Tbl_GetMagicAttackRange(77, nullptr), 0);
}

TEST_F(MagicTable, WithoutTargetTypeTheKindsCarryBit31) {
  Load("[ini]\nmax=1500\n[magic]\ncode=7\n[magic]\ncode=8\ntarget_type=2\n"
       "[magic]\ncode=9\ntarget_type=0\nattr_none=1\n");
  EXPECT_EQ(Tbl_GetMagicEffectFlags(7), 0x80000000u);
  EXPECT_EQ(Tbl_GetMagicEffectFlags(8) & 0x80000000u, 0u);
  // A target_type of 0 counts the same as a missing one, so bit 31 joins the attribute bit:
  // 0x80000000 + 0x200000.
  EXPECT_EQ(Tbl_GetMagicEffectFlags(9), 0x80200000u);
}

TEST_F(MagicTable, ChainsWinOverTheTable) {
  Load("[ini]\nmax=1500\n[magic]\ncode=12\nattack_range=3\n");
  // The edit is made on a copy, so the table's row keeps range 3 while the chain's record carries
  // 9.
  MagicRecord copy = *Tbl_GetMagicRecord(12);
  copy.attackRange = 9;
  MagicRecord* chain = nullptr;
  Tbl_AddToMagicChain(&chain, copy);
  EXPECT_EQ(Tbl_GetMagicAttackRange(12, chain), 9);
  EXPECT_EQ(Tbl_GetMagicAttackRange(12, nullptr), 3);
  // Pointer equality shows that the lookup returns the chain's own node and not the table's row.
  EXPECT_EQ(Tbl_GetMagicRecord(12, chain), chain);
  Tbl_FreeMagicChain(&chain);
  EXPECT_EQ(chain, nullptr);
}

TEST_F(MagicTable, LearnRowsSortedAndExtension) {
  Load("[ini]\nmax=1500\n[magic]\ncode=20\nlearn_level=4,30,7\n[magic]\ncode=21\nlearn_level=4,10\n"
       "learn_level=33,5,1\n");
  // The first learn_level value is a bit mask of jobs, with bit 0 as job 1; then come the level
  // and a further value. Both codes have a line with mask 4, hence two rows.
  EXPECT_EQ(Tbl_GetLearnRowCount(3), 2);  // job bit 4 is job 3
  ASSERT_NE(Tbl_FindLearnLevel(3, 21), nullptr);
  EXPECT_EQ(Tbl_FindLearnLevel(3, 21)->level, 10);
  EXPECT_EQ(Tbl_FindLearnLevel(3, 20)->value, 7);
  EXPECT_EQ(Tbl_FindLearnLevel(1, 21)->level, 5);  // 33: lowest bit 1
  EXPECT_EQ(Tbl_FindLearnLevel(7, 21), nullptr);
  Add("[magic]\ncode=22\nlearn_level=4,1\n");
  EXPECT_EQ(Tbl_GetLearnRowCount(3), 3);
  EXPECT_NE(Tbl_GetMagicRecord(22), nullptr);
  Load("[magic]\ncode=23\n");  // no [ini]: rows cleared, table kept
  EXPECT_EQ(Tbl_GetLearnRowCount(3), 0);
  EXPECT_NE(Tbl_GetMagicRecord(22), nullptr);
}

TEST_F(MagicTable, LightLevelIsCapped) {
  Tbl_LoadLight();
  Tbl_SetLightLevel(20);
  // Level 20 is stored as 16, and the sample taken from the light map stays within the same limit.
  EXPECT_EQ(Tbl_GetLightLevel(), 16);
  EXPECT_EQ(Tbl_SampleLightMap(10, 10, 32, 0x10000), 16);
}

TEST_F(MagicTable, HostileFileLoadsWithProblems) {
  // Mask 0 names no job and mask 128 has only bit 7, so neither line may leave a row under job 1.
  // The negative max must not stop code 3 from being stored.
  std::string text = "[ini]\nmax=-5\n[magic]\ncode=3\ndamage=a,b,c\nlearn_level=0,4\nlearn_level=128,4\n";
  text += "learn_level=" + std::string(300, ',') + "\nfunction2=0x1,1\nfunction=0x40000000,x\n";
  Load(text);
  ASSERT_NE(Tbl_GetMagicRecord(3), nullptr);
  EXPECT_EQ(Tbl_GetLearnRowCount(1), 0);
  EXPECT_FALSE(problems_.empty());
}

}  // namespace

namespace {

// Lit drawing: every request goes out with the blended flags below full light and the plain
// ones at full light; lights are drawn into the light map only at night.
class LitDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    // Zero means failure for both calls, and the assertions end the test before anything is drawn
    // without a list.
    ASSERT_NE(Gfx_InitDrawList(0, 1 << 20), 0);
    ASSERT_NE(Gfx_SetDrawListScreenSize(320, 240), 0);
    Gfx_ResetDrawList();
  }
  void TearDown() override {
    Tbl_SetLightState(16, 16);
    Tbl_SetLightShape(-1);
    Gfx_FreeDrawList();
  }
};

TEST_F(LitDrawing, GroundAndDecalFlagsFollowTheLightLevel) {
  static const ShapeImage kNoShape{0, 0, 0, 0, 0, 0};
  struct Case {
    const char* name;
    std::int32_t level;
    std::uint32_t ground, decal;
  };
  // Only level 16 counts as full light; 15 already gets the blended flags. Below full light
  // 0x108000 is added, so ground goes from 0x4000 to 0x10C000 and decals from 0x6000 to 0x10E000.
  const Case cases[] = {{"day", 16, 0x4000u, 0x6000u}, {"dusk", 15, 0x10C000u, 0x10E000u}, {"night", 5, 0x10C000u, 0x10E000u}};
  for (const Case& c : cases) {
    Tbl_SetLightState(c.level, c.level);
    Gfx_ResetDrawList();
    DrawCommand frame;
    frame.flags = 0x12345u;  // whatever the caller left is replaced
    frame.plane = 7;
    frame.shape = &kNoShape;
    EXPECT_NE(Tbl_DrawLit(&frame), 0) << c.name;
    const DrawListEntry* e = Gfx_GetPlaneHead(7);
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_EQ(e->flags, c.ground) << c.name;

    // A decal of a shape the bank does not hold queues nothing, but the request says how it
    // would have been drawn.
    Tbl_DrawLitAt(40, 50, 9, 12345);
    const DrawCommand* rq = Gfx_GetSharedRequest();
    EXPECT_EQ(rq->flags, c.decal) << c.name;
    EXPECT_EQ(rq->x, 40);
    EXPECT_EQ(rq->y, 50);
    EXPECT_EQ(rq->plane, 9);
  }
  EXPECT_EQ(Tbl_DrawLit(nullptr), 0);
  EXPECT_EQ(Tbl_DrawLitAt(0, 0, 0, -1), -1);
}

TEST_F(LitDrawing, LightsPickTheirFrameAndScaleOnlyAtNight) {
  Tbl_SetLightShape(500);
  struct Case {
    const char* name;
    std::int32_t level, scale, size;
    bool drawn;
    std::uint32_t flags;
    std::int32_t zoom;
  };
  const Case cases[] = {
      {"full light draws nothing", 16, 0, 0, false, 0, 0},
      {"size above 2 draws nothing", 5, 0, 3, false, 0, 0},
      {"unscaled", 5, 0, 0, true, 0x44000u, 0},
      {"scale 0x10000 is unscaled", 5, 0x10000, 1, true, 0x44000u, 0},
      {"scaled", 5, 0x18000, 2, true, 0x8044000u, 0x18000},
  };
  for (const Case& c : cases) {
    Tbl_SetLightState(c.level, c.level);
    DrawCommand* rq = Gfx_GetSharedRequest();
    // The request is shared and keeps old values, so flags and x are preset to show whether the
    // call wrote to it.
    rq->flags = 0;
    rq->x = -1;
    Tbl_DrawLight(100, 200, c.scale, c.size);
    if (!c.drawn) {
      EXPECT_EQ(rq->flags, 0u) << c.name;
      continue;
    }
    EXPECT_EQ(rq->flags, c.flags) << c.name;
    EXPECT_EQ(rq->x, 100) << c.name;
    EXPECT_EQ(rq->y, 200) << c.name;
    // Zoom is checked only for the scaled case, where 0x18000 is one and a half times the unscaled
    // 0x10000 and flag 0x8000000 is added.
    if (c.zoom != 0) {
      EXPECT_EQ(rq->zoomX, c.zoom) << c.name;
      EXPECT_EQ(rq->zoomY, c.zoom) << c.name;
    }
  }
  // Without the light sprite nothing is drawn even at night.
  Tbl_SetLightShape(-1);
  Tbl_SetLightState(5, 5);
  Gfx_GetSharedRequest()->flags = 0;
  Tbl_DrawLight(0, 0, 0, 0);
  EXPECT_EQ(Gfx_GetSharedRequest()->flags, 0u);
}

}  // namespace
