/*
 * Checks how the world view picks its projection for each screen size, follows a point within the
 * map limits, zooms, shakes, fades and turns world points into screen points and back. The flags,
 * screen size, resolution index, scroll, zoom, fade and loaded level live outside the fixture, so
 * it sets them before each test and puts them back afterwards. Several calls only take effect
 * through a second one: a scroll request needs Win_View_ApplyScroll, and a zoom reaches the view
 * record at the next Win_View_Update. kFreeCamera decides which camera a scroll moves: the view
 * record's when set, the engine's when clear.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/tables/client_flags.h"
#include "client/shell/saved_settings.h"
#include "client/world/world_camera.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"
#include "engine/resource/level_files.h"
#include "tests/support/test_env.h"
#include "tools/levelwriter/level_writer.h"

namespace {

class WorldCamera : public ::testing::Test {
 protected:
  void SetUp() override {
    ClientStateFlags = 0;
    // Freed here as well as in TearDown, because another test in the same program may have left a
    // level or a running fade behind.
    Gfx_FreeLevel();
    Gfx_StopFade();
    Use(0, 1024, 768);
  }
  void TearDown() override {
    Gfx_FreeLevel();
    Gfx_StopFade();
    ClientStateFlags = 0;
    Cfg_SetResolutionIndex(0);
    Gfx_SetScreenSize(1024, 768);
    // The camera and the view go back to where a new program has them.
    Gfx_SetCamera(0, 0);
    Win_View_ClearScroll();
    Win_View_SetZoom(0);
  }
  static void Use(std::int32_t index, std::int32_t w, std::int32_t h) {
    Gfx_SetScreenSize(w, h);
    Cfg_SetResolutionIndex(index);
    Win_View_ClearScroll();
    Win_View_SetZoom(0);
    // The reset comes last, once the size, index, scroll and zoom it starts from are in place.
    Win_View_Reset();
  }
  // A world of cols x rows tiles of 64 pixels.
  void LoadWorld(std::int32_t cols, std::int32_t rows) {
    // Writes a real level to the temporary directory and loads it through the engine, tile set
    // first and then map. A failed ASSERT ends only this helper, not the test that called it.
    levelwriter::Level level;
    std::string error;
    ASSERT_TRUE(levelwriter::ParseDescription("tilesize 64\ntile 0 solid 0x2C45\nworld " + std::to_string(cols) + " " +
                                                  std::to_string(rows) + "\n",
                                              &level, &error))
        << error;
    const std::string stem = (dir_.path() / "LEVEL001").string();
    ASSERT_TRUE(levelwriter::WriteLevel(level, stem, &error)) << error;
    ASSERT_EQ(Gfx_LoadTileSet((stem + ".ico").c_str(), 0, 64), 0);
    ASSERT_EQ(Gfx_LoadWorldMap((stem + ".wrd").c_str()), 0);
  }
  // One call brings the camera all the way to the clamped target, so a test can read the position
  // straight away; clearing the scroll afterwards keeps one request from running into the next.
  static void FollowTo(std::int32_t x, std::int32_t y) {
    Win_View_ScrollTo(x, y);
    Win_View_ApplyScroll();
    Win_View_ClearScroll();
  }
  qvtest::TempDir dir_;
};

// The record values expected for one resolution index and screen size. lower and upper are the
// view heights at zoom 0 and at zoom 96.
struct ResolutionCase {
  std::int32_t index, w, h;
  std::int32_t width, depthBase, anchor, horizon, halfWidth, margin0, lower, upper;
};

TEST_F(WorldCamera, ViewParametersFollowTheResolution) {
  // Sums such as 280 + 240 keep the part that comes from the screen height apart: 1050 - 770 = 280
  // rows are added to a base of 240.
  const ResolutionCase cases[] = {
      {0, 1024, 768, 640, 240, 340, 114, 638, 2100, 170, 375},
      {2, 1280, 800, 640, 240, 30 + 340, 30 + 114, 710, 2700, 200, 415},
      {5, 1680, 1050, 1144, 400, 280 + 240, 0, 1190, 2700, 240, 435},
      {6, 1280, 1024, 1144, 400, 254 + 240, 0, 710, 2700, 210, 405},
      {8, 1440, 900, 760, 300, 130 + 240, 0, 910, 2700, 155, 345},
      {10, 1920, 1080, 1144, 400, 310 + 240, 0, 1470, 2700, 265, 470},
      {12, 1920, 1200, 1144, 400, 430 + 240, 0, 1350, 2700, 385, 620},
      {40, 1366, 768, 640, 240, 340, 114, 710, 2700, 170, 375},  // above 12 reads like 1-4
  };
  for (const ResolutionCase& c : cases) {
    SCOPED_TRACE(c.index);
    Use(c.index, c.w, c.h);
    const ViewRecord& r = *Win_View_GetRecord();
    // Rows beyond 770 push the end row down: 768 gives 637, while 1080 gives 310 + 637 = 947.
    const std::int32_t extra = c.h > 770 ? c.h - 770 : 0;
    EXPECT_EQ(r.eye, c.width);
    EXPECT_EQ(r.cameraHeight, c.depthBase);
    EXPECT_EQ(r.centreColumn, c.w / 2 + 10);
    EXPECT_EQ(r.referenceRow, c.anchor);
    EXPECT_EQ(r.leftColumn, 0);
    EXPECT_EQ(r.firstRow, c.horizon);
    EXPECT_EQ(r.rightColumn, c.w);
    EXPECT_EQ(r.endRow, extra + 637);
    EXPECT_EQ(r.texture, nullptr);
    EXPECT_EQ(Win_View_GetCulling().halfWidth, c.halfWidth);
    EXPECT_EQ(Win_View_GetCulling().margins[0], c.margin0);
    EXPECT_EQ(Win_View_GetHeight(), c.lower);
    // The height follows SetZoom at once, with no update in between, unlike the value
    // Win_View_GetZoom returns.
    Win_View_SetZoom(96);
    EXPECT_EQ(Win_View_GetHeight(), c.upper);
    Win_View_SetZoom(48);
    // Linear between the two ends in whole numbers: for 170 and 375, 205 * 48 / 96 is cut to 102,
    // which gives 272.
    EXPECT_EQ(Win_View_GetHeight(), c.lower + (c.upper - c.lower) * 48 / 96);
  }
}

TEST_F(WorldCamera, FollowsThePlayerInsideTheMapAtEveryResolution) {
  LoadWorld(40, 30);  // 2560 x 1920 pixels
  ClientStateFlags |= client_state::kFreeCamera;
  const struct {
    std::int32_t index, w, h;
  } screens[] = {{0, 1024, 768}, {3, 1366, 768}, {10, 1920, 1080}, {11, 1600, 1200}};
  for (const auto& s : screens) {
    SCOPED_TRACE(s.index);
    Use(s.index, s.w, s.h);
    // The limits come from the map and not from the screen, so all four screens must give the same
    // 2240 and 1664.
    Win_View_SetBounds();
    EXPECT_EQ(Win_View_GetLimits().maxX, 2560 - 320);
    EXPECT_EQ(Win_View_GetLimits().maxY, 1920 - 256);
    // The own character asks for its position 56 pixels lower, as the character process does.
    const std::int32_t walk[][2] = {{1000, 844}, {1010, 850}, {1500, 1200}, {5000, 5000}, {0, 0}};
    // The first three targets lie inside the limits and come back with the 56 added, such as 844 +
    // 56 = 900. (5000, 5056) stops at the upper limits and (0, 56) at the lower limit of 384 on
    // both axes.
    const std::int32_t want[][2] = {{1000, 900}, {1010, 906}, {1500, 1256}, {2240, 1664}, {384, 384}};
    for (int i = 0; i < 5; ++i) {
      FollowTo(walk[i][0], walk[i][1] + 56);
      EXPECT_EQ(Win_View_GetCameraX(), want[i][0]) << i;
      EXPECT_EQ(Win_View_GetCameraY(), want[i][1]) << i;
    }
  }
}

TEST_F(WorldCamera, ANarrowMapStillHasARange) {
  LoadWorld(10, 8);  // 640 x 512 pixels
  ClientStateFlags |= client_state::kFreeCamera;
  Win_View_SetBounds();
  EXPECT_EQ(Win_View_GetLimits().minX, 384);
  // 640 - 320 = 320 would fall below the minimum of 384, so the maximum becomes the minimum plus
  // one. The height gives 512 - 256 = 256 and ends the same way.
  EXPECT_EQ(Win_View_GetLimits().maxX, 385);
  EXPECT_EQ(Win_View_GetLimits().maxY, 385);
  FollowTo(100, 2000);
  EXPECT_EQ(Win_View_GetCameraX(), 384);
  EXPECT_EQ(Win_View_GetCameraY(), 385);
  // The far edge itself still counts as inside; one pixel more does not.
  EXPECT_EQ(Win_View_InMapBounds(640, 512), 1);
  EXPECT_EQ(Win_View_InMapBounds(641, 0), 0);
  EXPECT_EQ(Win_View_InMapBounds(-1, 0), 0);
}

TEST_F(WorldCamera, ZoomRebuildsTheDepthTableOnlyWhenItChanges) {
  ClientStateFlags |= client_state::kFreeCamera;
  // Only differences from this count are compared, so the builds made during set-up do not matter.
  const std::int32_t before = Win_View_GetBuildCount();
  Win_View_Update();
  EXPECT_EQ(Win_View_GetBuildCount(), before);
  Win_View_SetZoom(200);  // clamped
  EXPECT_EQ(Win_View_GetZoom(), 0);  // the projection's step changes at the next update
  Win_View_Update();
  EXPECT_EQ(Win_View_GetBuildCount(), before + 1);
  EXPECT_EQ(Win_View_GetZoom(), 96);
  // The row moves down with the applied zoom: 340 * 96 / 240 = 136, so 476.
  EXPECT_EQ(Win_View_GetRecord()->referenceRow, 340 + 340 * 96 / 240);
  Win_View_Update();
  EXPECT_EQ(Win_View_GetBuildCount(), before + 1);
  Win_View_SetZoom(-5);
  Win_View_Update();
  EXPECT_EQ(Win_View_GetZoom(), 0);
  EXPECT_EQ(Win_View_GetBuildCount(), before + 2);
}

TEST_F(WorldCamera, ShakeSwingsAndSettlesOnePixelEverySecondSwing) {
  Win_View_StartShake(5, 0, 5, 3);
  std::vector<std::int32_t> swings;
  std::int32_t x = 0;
  Win_View_GetShake(&x, nullptr);
  swings.push_back(x);
  std::int32_t frames = 0;
  // The frame limit ends the loop if the shake never settles.
  while (x != 0 && frames < 1000) {
    Win_View_StepShake();
    ++frames;
    std::int32_t now = 0;
    Win_View_GetShake(&now, nullptr);
    if (now != x) {
      EXPECT_EQ(frames % 3, 0) << "one swing per period";
      swings.push_back(now);
      x = now;
    }
  }
  EXPECT_EQ(swings, (std::vector<std::int32_t>{5, -5, 4, -4, 3, -3, 2, -2, 1, -1, 0}));
  // The camera as the world reads it carries the shake.
  Win_View_StartShake(2, 1, 4, 10);
  EXPECT_EQ(Win_View_GetCameraX(), Win_View_GetRecord()->cameraX + 2);
  EXPECT_EQ(Win_View_GetCameraY(), Win_View_GetRecord()->cameraDepth + 1);
  // An amplitude of zero takes the offset away at once, without stepping.
  Win_View_StartShake(2, 1, 0, 10);
  EXPECT_EQ(Win_View_GetCameraX(), Win_View_GetRecord()->cameraX);
}

TEST_F(WorldCamera, ShakeReversesAtTheAmplitude) {
  // Each start adds to the offset the last one left. x goes 0 + 3 = 3, then 6 held to 5, then over
  // to -5; y goes 2, 4, then 6 held to 5.
  Win_View_StartShake(3, 2, 5, 1);
  std::int32_t x = 0, y = 0;
  Win_View_GetShake(&x, &y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 2);
  Win_View_StartShake(3, 2, 5, 1);
  Win_View_GetShake(&x, &y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 4);
  Win_View_StartShake(3, 2, 5, 1);
  Win_View_GetShake(&x, &y);
  EXPECT_EQ(x, -5);  // at the amplitude it turns over
  EXPECT_EQ(y, 5);   // y does not turn
}

TEST_F(WorldCamera, OutsideTheWorldViewTheEngineCameraMoves) {
  LoadWorld(40, 30);
  Gfx_SetViewSize(1024, 768);
  Gfx_SetCamera(100, 50);
  // A copy and not the pointer, since the pointer would show the record after the scroll and the
  // comparison would prove nothing.
  const ViewRecord before = *Win_View_GetRecord();
  Win_View_ScrollToPoint(300, 250);
  Win_View_ApplyScroll();
  std::int32_t x = 0, y = 0;
  Gfx_GetCamera(&x, &y);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 250);
  EXPECT_EQ(Win_View_GetRecord()->cameraX, before.cameraX);
  EXPECT_EQ(Win_View_GetRecord()->cameraDepth, before.cameraDepth);
}

TEST_F(WorldCamera, FadesStepOnceEveryNFrames) {
  Win_View_StartFadeIn(2);  // nothing faded: the screen stays as it is
  EXPECT_LT(Gfx_GetFadeLevel(), 1);
  Win_View_StartFadeOut(2);
  std::vector<int> levels{Gfx_GetFadeLevel()};
  // Going from level 1 to 16 takes 15 steps of 2 frames, so 40 frames are enough. Only changes are
  // stored, which makes a skipped or repeated level show up in the count.
  for (int frame = 0; frame < 40; ++frame) {
    Gfx_UpdateFade();
    if (Gfx_GetFadeLevel() != levels.back()) levels.push_back(Gfx_GetFadeLevel());
  }
  ASSERT_EQ(levels.size(), 16u);
  EXPECT_EQ(levels.front(), 1);
  EXPECT_EQ(levels.back(), 16);
  EXPECT_EQ(Gfx_GetFadeState(), 0);

  Win_View_StartFadeIn(3);
  int frames = 0;
  while (Gfx_GetFadeLevel() > 0 && frames < 200) {
    Gfx_UpdateFade();
    ++frames;
  }
  EXPECT_EQ(frames, 16 * 3);
  EXPECT_LT(Gfx_GetFadeLevel(), 1);
}

TEST_F(WorldCamera, FixedPointConversions) {
  EXPECT_EQ(Win_Util_FloatToFixed(1.5), 0x18000);
  EXPECT_EQ(Win_Util_FloatToFixed(-1.00001), -65536);  // toward zero
  // Values beyond the 32-bit range stop at its ends instead of wrapping.
  EXPECT_EQ(Win_Util_FloatToFixed(1e12), INT32_MAX);
  EXPECT_EQ(Win_Util_FloatToFixed(-1e12), INT32_MIN);
  EXPECT_DOUBLE_EQ(Win_Util_FixedToFloat(0x28000), 2.5);
}

// Whatever stands on the ground is drawn where its ground point projects, and a click there
// turns back into that ground point: near, at and far from the camera's depth.
TEST_F(WorldCamera, ProjectedPointsAndClickedRowsAgree) {
  LoadWorld(40, 40);
  Win_View_SetBounds();
  ClientStateFlags |= client_state::kFreeCamera;
  FollowTo(1200, 1200);
  const ViewRecord* v = Win_View_GetRecord();
  for (const std::int32_t dy : {-600, -200, 0, 150}) {
    for (const std::int32_t dx : {-300, 0, 250}) {
      SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
      const std::int32_t wx = v->cameraX + dx, wy = v->cameraDepth + dy;
      std::int32_t at[2];
      const std::int32_t scale = Win_View_ProjectPoint(wx, wy, 0, at);
      ASSERT_GT(scale, 0);
      EXPECT_EQ(scale, Gfx_ProjectScale(0, wy, v));
      std::int32_t ground[2];
      // The projected point includes the engine camera's position, which has to come off before
      // the row is turned back into ground.
      Gfx_ProjectRow(at[0] - Gfx_GetCameraX(), at[1] - Gfx_GetCameraY(), ground, v);
      EXPECT_NEAR(ground[0], wx, 8);
      // The trip through whole pixels loses some precision, and depth is allowed twice the error
      // of the column.
      EXPECT_NEAR(ground[1], wy, 16);
      // A height lifts the point by the scaled height.
      std::int32_t lifted[2];
      Win_View_ProjectPoint(wx, wy, 100, lifted);
      EXPECT_EQ(lifted[0], at[0]);
      // The scale is 16.16 fixed point: at 0x8000 a height of 100 lifts the point by 50 pixels.
      EXPECT_EQ(lifted[1], at[1] - ((100 * scale) >> 16));
    }
  }
  // Behind the eye nothing is drawn.
  std::int32_t at[2];
  // A scale of 0 is the sign that the point cannot be drawn; here it lies the full eye distance in
  // front of the camera's depth.
  EXPECT_EQ(Win_View_ProjectPoint(v->cameraX, v->cameraDepth + v->eye, 0, at), 0);
  // Without the floor the point is the draw position itself.
  ClientStateFlags &= ~client_state::kFreeCamera;
  // With the flag clear the scale is exactly 1.0 and the height comes off unscaled: 400 - 20 =
  // 380.
  EXPECT_EQ(Win_View_ProjectPoint(300, 400, 20, at), 0x10000);
  EXPECT_EQ(at[0], 300);
  EXPECT_EQ(at[1], 380);
}

}  // namespace
