// The stage backdrop's pictures: the floor animation (its frames become the view's backdrop in
// turn; one missing frame leaves none) and the sky's cross-fade into the night and back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "client/tables/magic_table.h"
#include "client/tables/stage_table.h"
#include "client/world/scene_calls.h"
#include "client/world/stage_layers.h"
#include "client/world/world_camera.h"
#include "engine/draw/draw.h"
#include "engine/image/image.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_bank.h"
#include "tests/support/test_env.h"
#include "tools/shapewriter/shape_writer.h"

namespace {

// The definition number SetUp ties to the floor animation's process code; Obj_Create must use the
// same one.
constexpr std::int32_t kFloorDefinition = 113;

// Runs each test in a temporary game directory, with the shape bank, object pool, draw list and
// view set up for real. The working directory is changed because the stage table and floor
// pictures are named by relative paths.
class Backdrop : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept before the directory changes, since TearDown has to return to it.
    saved_ = std::filesystem::current_path();
    std::filesystem::create_directories(dir_.path() / "DATA");
    std::filesystem::create_directories(dir_.path() / "SPL");
    // Shape 0 is never a sky: a name that sorts first takes it.
    std::vector<std::string> names = {"Shape\\A.shp"};
    for (int v = 1; v <= 6; ++v) names.push_back("Shape\\BG\\sky_0" + std::to_string(v) + ".shp");
    shapewriter::WriteFile((dir_.path() / "NAMES.TBL").string(), shapewriter::EncodeNameTable(names));
    std::filesystem::current_path(dir_.path());
    // Run again after each change of the working directory, here and in TearDown.
    Plat_InitDirectories();
    ASSERT_EQ(Shape_InitBank(dir_.str().c_str(), (dir_.str() + "\\NAMES.TBL").c_str(), 4 << 20, 0), 1);
    ASSERT_EQ(Obj_InitPool(64, nullptr, 0), 1);
    for (const auto& [n, code] : {std::pair{kFloorDefinition, kFloorAnimationProcessCode},
                                  std::pair{kLayerDefinition, kLayerProcessCode}}) {
      SceneObject* d = Obj_NewDefinition(n, 0);
      // The process code is what makes an object of this definition a floor animation or a layer;
      // shape -1 gives it no picture of its own.
      d->processCode = code;
      d->shapeId = -1;
    }
    // The definitions are complete before this commit, and the tests create objects from them only
    // afterwards.
    Obj_CommitBaseDefinitions();
    ASSERT_NE(Gfx_InitDrawList(0, 1 << 20), 0);
    ASSERT_NE(Gfx_SetDrawListScreenSize(1024, 768), 0);
    Hud_UpdateLayout();
    Win_View_ClearScroll();
    Win_View_Reset();
    Tbl_BuildLightMap();  // the light level lives with its map
    Tbl_SetLightLevel(16);
  }
  void TearDown() override {
    // The frames and the view's backdrop are let go before the pool, shape bank and draw list are
    // freed, so the view does not keep pointing at a picture that is gone.
    World_FreeFloorAnimation();
    Win_View_SetBackdrop(nullptr, 1, 1);
    Shape_FreeDynamic(0);
    Obj_FreePool();
    Shape_FreeBank();
    Gfx_FreeDrawList();
    Tbl_ClearStageTable();
    Tbl_SetLightLevel(16);
    std::filesystem::current_path(saved_);
    Plat_InitDirectories();
  }
  // Writes a picture of one colour. The encoder allocates the data and the caller frees it, which
  // is done once the bytes have been copied into the string. An ASSERT in here leaves only this
  // helper, not the test that called it.
  void WriteJpeg(const std::string& name, std::int32_t w, std::int32_t h) {
    std::vector<std::uint16_t> px(static_cast<std::size_t>(w) * h, 0x07E0);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    ASSERT_EQ(Img_EncodeJpeg(w, h, px.data(), &data, &size), 1);
    dir_.Write(name, std::string(reinterpret_cast<char*>(data), size));
    std::free(data);
  }
  // Stage 0 with a floor animation of `frames` pictures, each shown `delay` + 1 frames.
  void WriteStage(std::int32_t frames, std::int32_t delay) {
    dir_.Write("DATA/STAGE.TXT", "[stage]\r\ncode = 0\r\nfloor_ani = SPL\\FLOOR%02d.JPG\r\nfloor_ani_number = " +
                                     std::to_string(frames) + "\r\nfloor_ani_delay = " + std::to_string(delay) +
                                     "\r\n");
    Tbl_LoadStageTable("DATA\\STAGE.TXT");
    ASSERT_NE(Tbl_GetStageRecord(0), nullptr);
  }
  // Calls the process function directly with the object's current flags, so one call is exactly
  // one frame and no scene runner takes part.
  static void Run(SceneObject* o, void (*proc)(SceneObject*, std::int32_t)) {
    proc(o, static_cast<std::int32_t>(o->stateFlags));
  }
  qvtest::TempDir dir_;
  std::filesystem::path saved_;
};

TEST_F(Backdrop, FloorFramesBecomeTheBackdropInTurn) {
  WriteStage(3, 1);
  for (int i = 1; i <= 3; ++i) WriteJpeg("SPL/FLOOR0" + std::to_string(i) + ".JPG", 32, 16);
  SceneObject* floor = Obj_Create(0, 0, kFloorDefinition, 0);
  ASSERT_NE(floor, nullptr);
  // The first run loads all the frames and shows frame 0; the later runs only count.
  Run(floor, &World_FloorAnimationProc);
  EXPECT_EQ(World_GetFloorFrameCount(), 3);
  EXPECT_EQ(World_GetFloorFrame(), 0);
  EXPECT_EQ(floor->plane, 3);
  ASSERT_NE(Win_View_GetRecord()->texture, nullptr);
  // The width of 32 is that of the JPEG files, which shows that the backdrop is the loaded
  // picture.
  EXPECT_EQ(Win_View_GetRecord()->textureWidth, 32);
  std::vector<std::int32_t> shown;
  for (int i = 0; i < 8; ++i) {
    Run(floor, &World_FloorAnimationProc);
    shown.push_back(World_GetFloorFrame());
  }
  // A delay of 1 holds each picture for two runs. The loading run was the first for frame 0, so
  // one more 0 follows, then 1, 1, 2, 2, and the count wraps to 0.
  EXPECT_EQ(shown, (std::vector<std::int32_t>{0, 1, 1, 2, 2, 0, 0, 1}));
}

TEST_F(Backdrop, AMissingFrameLeavesNoFloorAnimation) {
  WriteStage(3, 0);
  // Two of the three frames exist, so loading fails only at the last one and must give up those
  // already loaded.
  WriteJpeg("SPL/FLOOR01.JPG", 32, 16);
  WriteJpeg("SPL/FLOOR02.JPG", 32, 16);
  SceneObject* floor = Obj_Create(0, 0, kFloorDefinition, 0);
  ASSERT_NE(floor, nullptr);
  Run(floor, &World_FloorAnimationProc);
  EXPECT_EQ(World_GetFloorFrameCount(), 0);
  EXPECT_EQ(World_GetFloorFrame(), -1);
  EXPECT_EQ(Shape_FindFreeSlots(3), Shape_FindFreeSlots(1)) << "the frames' slots are free again";
  // A further run must leave the frame at -1 and not start counting from it.
  Run(floor, &World_FloorAnimationProc);
  EXPECT_EQ(World_GetFloorFrame(), -1);
}

TEST_F(Backdrop, TheSkyFadesIntoTheNightAndBack) {
  SceneObject* sky = World_CreateLayerObject(3, 0, World_GetLayerBaseLine(3), 0, 0);
  ASSERT_NE(sky, nullptr);
  // The first call passes the new object's own flags, as its first run; the calls below pass -1
  // for ordinary frames.
  World_LayerProc(sky, static_cast<std::int32_t>(sky->stateFlags));
  EXPECT_EQ(World_GetSkyNight(), 0);
  Tbl_SetLightLevel(5);
  // The fade moves by one each frame. After 15 the day picture is still the sky's; the 16th swaps
  // in the night picture and returns the fade to 0.
  for (int i = 0; i < 15; ++i) World_LayerProc(sky, -1);
  EXPECT_EQ(World_GetSkyFade(), 15);
  EXPECT_EQ(World_GetSkyNight(), 0);
  World_LayerProc(sky, -1);
  EXPECT_EQ(World_GetSkyNight(), 1) << "after 16 frames the night picture is the sky's";
  EXPECT_EQ(World_GetSkyFade(), 0);
  World_LayerProc(sky, -1);
  EXPECT_EQ(World_GetSkyFade(), 0) << "a night sky at night stays";
  // Level 12 already counts as day, so the way back takes the same 16 frames without returning to
  // the full 16.
  Tbl_SetLightLevel(12);
  for (int i = 0; i < 16; ++i) World_LayerProc(sky, -1);
  EXPECT_EQ(World_GetSkyNight(), 0);
}

// The scale is 0x10000 less the whole multiples of 256 in the distance: 700 holds two, so 512 is
// taken off. Negative distances stay at full size. 0x9000 would give 0x7000, which is raised to
// the floor of 0x8000, and 1 << 30 checks that a huge distance ends there too.
TEST(LayerDepthScale, ShrinksByWholeStepsOf256DownToHalf) {
  const struct {
    std::int32_t below, scale;
  } cases[] = {{0, 0x10000}, {255, 0x10000}, {256, 0x10000 - 256}, {700, 0x10000 - 512},
               {-40, 0x10000}, {0x9000, 0x8000}, {1 << 30, 0x8000}};
  for (const auto& c : cases) EXPECT_EQ(World_LayerDepthScale(c.below), c.scale) << c.below;
}

}  // namespace
