// The small world services: planes of a world y, the projection offset, objects while the pool
// has room, the camera centring and the inactivity countdown the scripts read.

#include "client/world/world_objects.h"

#include <gtest/gtest.h>

#include "client/world/world_camera.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"

namespace {

TEST(WorldPlanes, OrderedByYOnPlanes10To379) {
  const std::int32_t camera = Win_View_GetCameraY();
  struct Case {
    std::int32_t y, plane;
  };
  const Case cases[] = {
      {camera - 4300, 10},              // p = 1
      {camera - 4328 + 3 * 16 + 15, 10},  // p = 3
      {camera - 4328 + 4 * 16, 10},     // p = 4: the first ordered plane
      {camera - 4328 + 5 * 16, 11},
      {camera - 4328 + 373 * 16, 379},
      {camera + 100000, 379},
  };
  for (const Case& c : cases) EXPECT_EQ(World_PlaneOfY(c.y), c.plane) << c.y;
}

TEST(WorldObjects, ProjectOffsetScalesBothArms) {
  // Scale 1.0 leaves the base; scale 0.5 halves the two arms.
  // first arm d/2 + a - b = 10, second a/2 + c + d - b = 15: 100 + 10 - 15 - 10.
  EXPECT_EQ(World_ProjectOffset(100, 0x10000, 10, 4, 6, 8), 85);
  EXPECT_EQ(World_ProjectOffset(0, 0x8000, 20, 0, 0, 0), (20 >> 1) - (10 >> 1) - 20);
}

class WorldPool : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Obj_InitPool(64, nullptr, 0), 1);
    Obj_NewDefinition(0, 0);
    SceneObject* d = Obj_NewDefinition(5, 0);
    d->shapeId = -1;
    Obj_CommitBaseDefinitions();
  }
  void TearDown() override { Obj_FreePool(); }
};

TEST_F(WorldPool, ObjectsOnlyBelowTheLimit) {
  const std::int32_t live = Obj_GetCount();
  EXPECT_EQ(World_CreateObjectIfFree(0, 0, 5, 0, live), nullptr);
  EXPECT_NE(World_CreateObjectIfFree(0, 0, 5, 0, live + 1), nullptr);
  EXPECT_EQ(World_CreateObjectIfFree(0, 0, 5, 0, live + 1), nullptr);
}

TEST(IdleCountdown, ElapsesAfterAsManyStepsAsItHeld) {
  World_RearmScriptTimer();
  const std::int32_t held = World_GetIdleCountdown();
  EXPECT_GE(held, 40 * 3600);
  EXPECT_LT(held, 60 * 3600);
  for (std::int32_t i = 1; i < held; ++i) ASSERT_EQ(Native_StepCountdown(), held - i);
  EXPECT_EQ(Native_IsCountdownExpired(), 0);
  EXPECT_EQ(Native_StepCountdown(), 0);
  EXPECT_EQ(Native_IsCountdownExpired(), 8192);
  EXPECT_EQ(Native_StepCountdown(), 0) << "stays at 0";
  World_ResetIdleTimer();
  EXPECT_EQ(Native_IsCountdownExpired(), 0);
  EXPECT_GE(World_GetIdleCountdown(), 30 * 3600);
  EXPECT_LT(World_GetIdleCountdown(), 120 * 3600);
}

}  // namespace
