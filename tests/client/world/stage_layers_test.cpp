// The stage backdrop: the screen layout's base lines and sky scales, and where the layers stand
// for the camera and zoom (the two copies a layer is drawn as cover the screen's width).

#include <gtest/gtest.h>

#include <utility>

#include "client/world/scene_calls.h"
#include "client/world/stage_layers.h"
#include "client/world/world_camera.h"
#include "engine/draw/draw.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "engine/objects/scene_object.h"

namespace {

TEST(StageLayout, BaseLinesAndSkyScalesFollowTheScreenSize) {
  struct Case {
    int w, h;
    int extraHeight, line0, line4, line5, extraWidth, skyX, skyY;
  };
  const Case cases[] = {
      {1024, 768, 0, 134, 347, 347, 0, 0x10000, 0x10000},
      {800, 800, 32, 166, 379, 380, 0, 0x10000, (381 << 16) / 348},
      {1280, 1024, 21, 155, 368, 368, 80, ((1280 << 16) + 0x10000) / 1200, (370 << 16) / 348},
      {1920, 1080, 92, 226, 439, 439, 720, ((1920 << 16) + 0x10000) / 1200, (441 << 16) / 348},
  };
  for (const Case& c : cases) {
    const StageLayout l = Hud_LayoutFor(c.w, c.h);
    EXPECT_EQ(l.extraHeight, c.extraHeight) << c.w << "x" << c.h;
    EXPECT_EQ(l.lines[0], c.line0) << c.w << "x" << c.h;
    EXPECT_EQ(l.lines[3], c.extraHeight + 121) << c.w << "x" << c.h;
    EXPECT_EQ(l.lines[4], c.line4) << c.w << "x" << c.h;
    EXPECT_EQ(l.lines[5], c.line5) << c.w << "x" << c.h;
    EXPECT_EQ(l.extraWidth, c.extraWidth) << c.w << "x" << c.h;
    // Scales are 16.16 fixed point, 0x10000 being 1. A screen wider than 1200 gives (width + 1) /
    // 1200, so 1281 / 1200 at 1280.
    EXPECT_EQ(l.skyScaleX, c.skyX) << c.w << "x" << c.h;
    EXPECT_EQ(l.skyScaleY, c.skyY) << c.w << "x" << c.h;
  }
}

class StageLayers : public ::testing::Test {
 protected:
  // The layer definition is filled in before the commit, and the screen size is set before the
  // layout is updated, because the base lines expected below are those of 1024 x 768. Scroll and
  // view are global and are reset so that no test inherits a camera.
  void SetUp() override {
    ASSERT_EQ(Obj_InitPool(16, nullptr, 0), 1);
    SceneObject* d = Obj_NewDefinition(kLayerDefinition, 0);
    d->processCode = kLayerProcessCode;
    d->shapeId = -1;
    Obj_CommitBaseDefinitions();
    ASSERT_NE(Gfx_InitDrawList(0, 1 << 20), 0);
    ASSERT_NE(Gfx_SetDrawListScreenSize(1024, 768), 0);
    Hud_UpdateLayout();
    Win_View_ClearScroll();
    Win_View_Reset();
  }
  void TearDown() override {
    Obj_FreePool();
    Gfx_FreeDrawList();
  }
};

TEST_F(StageLayers, LayersStandOnTheirLinesAndRepeatAcrossTheScreen) {
  // Kind 1 (shape 5, 1000 wide) at x0 300, the sky (no shape in this game: the screen's width).
  SceneObject* hills = World_CreateLayerObject(1, 300, World_GetLayerBaseLine(1), 5, 1000);
  SceneObject* sky = World_CreateLayerObject(3, 0, World_GetLayerBaseLine(3), 0, 0);
  ASSERT_NE(hills, nullptr);
  ASSERT_NE(sky, nullptr);
  EXPECT_EQ(World_CreateLayerObject(0, 0, 134, 0, 0), nullptr) << "a landscape layer needs a shape";
  const int c = Win_View_GetCameraX();
  for (const int zoom : {0, kViewMaxZoom}) {
    Win_View_SetZoom(zoom);
    World_LayerProc(hills, 0);
    World_LayerProc(sky, 0);
    std::int32_t x = 0, y = 0, width = 0;
    ASSERT_TRUE(World_GetLayerPlacement(hills, &x, &y, &width));
    const int z = Win_View_GetZoomStep();
    // The base line slides from the layer's own 132 at zoom step 0 to 347 at the largest step; the
    // sky does the same from 121.
    EXPECT_EQ(y, 132 + z * (347 - 132) / kViewMaxZoom) << zoom;
    EXPECT_EQ(width, 1000);
    // x0 - c/32 wrapped into one width: the copies at x and x + 1000 cover the screen.
    EXPECT_EQ(((x - (300 - c / 32)) % 1000 + 1000) % 1000, 0) << x;
    // The remainder check accepts any x that is a multiple of 1000 away; these two bounds leave
    // just one value, from -999 to 0.
    EXPECT_LE(x, 0);
    EXPECT_GT(x, -1000);
    ASSERT_TRUE(World_GetLayerPlacement(sky, &x, &y, &width));
    EXPECT_EQ(y, 121 + z * (347 - 121) / kViewMaxZoom) << zoom;
    EXPECT_EQ(width, 1024);
    EXPECT_LE(x, 0);
    // With a width of 1024 this means x is at least -1024, so the second copy reaches the right
    // edge.
    EXPECT_GE(x + 2 * width, 1024);
  }
  EXPECT_FALSE(World_GetLayerPlacement(nullptr, nullptr, nullptr, nullptr));
}

TEST_F(StageLayers, ADriftingSkyMovesItsWayEachFrame) {
  // Move mode 1 drifts toward direction 0 (right), any other toward 128 (left), 1/8 pixel a frame.
  for (const auto& [direction, sign] : {std::pair{0, 1}, std::pair{128, -1}}) {
    SceneObject* sky = World_CreateLayerObject(3, 0, World_GetLayerBaseLine(3), 0, 0);
    ASSERT_NE(sky, nullptr);
    World_SetLayerDrift(sky, direction, 0x10000, 0);  // one pixel a frame
    // One frame runs before the first reading, so the difference below covers just the eight
    // frames of the loop.
    World_LayerProc(sky, 0);
    std::int32_t first = 0, later = 0, width = 0;
    ASSERT_TRUE(World_GetLayerPlacement(sky, &first, nullptr, &width));
    for (int i = 0; i < 8; ++i) World_LayerProc(sky, 0);
    ASSERT_TRUE(World_GetLayerPlacement(sky, &later, nullptr, nullptr));
    // The position wraps within one width, so the difference is compared modulo the width. Going
    // left from -1020 by 8 may read -4: -4 + 1020 + 8 = 1024, which leaves 0.
    EXPECT_EQ(((later - first - 8 * sign) % width + width) % width, 0) << direction;
    Obj_Destroy(sky);
  }
}

}  // namespace

namespace {

TEST_F(StageLayers, AVoyageSpeedsTheRegisteredLayersUpAndDown) {
  // The list of moving layers outlives a test, so it is emptied here and again at the end, before
  // the pool holding the objects is freed.
  World_ClearMovingLayers();
  SceneObject* hills = World_CreateLayerObject(1, 300, World_GetLayerBaseLine(1), 5, 1000);
  SceneObject* other = World_CreateLayerObject(2, 300, World_GetLayerBaseLine(2), 5, 1000);
  ASSERT_NE(hills, nullptr);
  ASSERT_NE(other, nullptr);
  // Registers hills alone; it has to come before the layers are set moving, which acts on the
  // registered ones.
  World_SetLayerDriftKind(hills, 0, 1);
  World_LayerProc(hills, 0);
  World_LayerProc(other, 0);
  World_SetLayersMoving(1);
  EXPECT_EQ(World_GetLayerSpeed(hills), 0x10000) << "starts at one pixel a frame";
  std::int32_t frames = 0;
  // The frame limit ends the loop if the speed never reaches 32, and the count check below then
  // fails.
  while (World_GetLayerSpeed(hills) < (32 << 16) && frames < 2000) {
    World_LayerProc(hills, 0);
    ++frames;
  }
  EXPECT_EQ(frames, 31 * 16) << "1/16 pixel a frame up to 32";
  EXPECT_EQ(World_GetLayerSpeed(other), 0) << "an unregistered layer keeps still";
  World_SetLayersMoving(0);
  // Far more frames than the 480 that 30 pixels would take at 1/16 a frame, so this also shows
  // that the speed holds at 2 and does not run on to 0.
  for (int i = 0; i < 2000; ++i) World_LayerProc(hills, 0);
  EXPECT_EQ(World_GetLayerSpeed(hills), 2 << 16) << "stopping slows it to 2";
  World_ClearMovingLayers();
}

}  // namespace
