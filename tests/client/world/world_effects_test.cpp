// World effects: view ranges by kind in normal and war stages, and crowded damage numbers.

#include "client/world/world_effects.h"

#include "client/tables/game_state.h"
#include "client/world/world_camera.h"
#include "engine/objects/object_pool.h"
#include "tests/client/world/world_fixture.h"

namespace {

using namespace worldtest;

class WorldEffects : public WorldFixture {};

TEST_F(WorldEffects, ViewRangesNarrowInWars) {
  GameState* gs = State_GetGameState();
  ASSERT_NE(gs, nullptr);
  const std::int32_t row = Win_View_GetCameraY();
  struct Case {
    std::int32_t kind, above, normal, war;
  };
  const Case cases[] = {{2, 300, 1, 0}, {2, -300, 1, 0}, {0, 1152, 1, 0}, {0, 1153, 0, 0}, {0, -383, 1, 1}, {0, -384, 0, 1},
                        {7, 1000, 1, 1}, {9, 1000, 1, 0}};
  for (const Case& k : cases) {
    gs->warSwitch = 0;
    EXPECT_EQ(World_IsYInViewRange(row - k.above, k.kind), k.normal) << k.kind << " at " << k.above;
    gs->warSwitch = 1;
    EXPECT_EQ(World_IsYInViewRange(row - k.above, k.kind), k.war) << k.kind << " at " << k.above << " in a war";
  }
  gs->warSwitch = 0;
}

TEST_F(WorldEffects, CrowdedNumbersHideTheOlderOnes) {
  const std::int32_t y = Win_View_GetCameraY() - 1150;  // deep enough for a depth fade of 8
  SceneObject* made[20] = {};
  for (auto& m : made) {
    m = World_ShowDamageNumber(0, 100, y, 50, 8, 392, "12");
    ASSERT_NE(m, nullptr);
  }
  std::int32_t visible = 0;
  for (SceneObject* m : made) visible += World_DamageNumberVisible(m) ? 1 : 0;
  EXPECT_EQ(visible, 3) << "only the newest stay visible at depth";
  EXPECT_TRUE(World_DamageNumberVisible(made[19]));
  EXPECT_FALSE(World_DamageNumberVisible(made[0]));
  EXPECT_EQ(World_ShowDamageNumber(0, 100, Win_View_GetCameraY() - 3000, 0, 0, 392, "1"), nullptr)
      << "out of view range: none made";
}

TEST_F(WorldEffects, NumberRisesThenFadesAway) {
  SceneObject* n = World_ShowDamageNumber(1, 100, Win_View_GetCameraY(), 0, 0, 392, "7");
  ASSERT_NE(n, nullptr);
  const ObjectHandle h = Obj_GetHandle(n);
  std::int32_t frames = 0;
  while (Obj_FromHandle(h) != nullptr && frames < 200) {
    n->callback(n, 0);
    ++frames;
  }
  EXPECT_EQ(frames, 30 + 16) << "30 frames of life, then 16 of fading";
}

}  // namespace
