// World effects: view ranges by kind in normal and war stages, and crowded damage numbers.

#include "client/world/world_effects.h"

#include <cstring>

#include "client/shell/saved_settings.h"
#include "client/tables/game_state.h"
#include "client/world/world_objects.h"
#include "engine/objects/game_hooks.h"
#include "engine/objects/motion.h"
#include "engine/objects/object_defs.h"
#include "client/world/world_camera.h"
#include "engine/objects/object_pool.h"
#include "tests/client/world/world_fixture.h"

namespace {

using namespace worldtest;

// Nothing is added to the base: the pool, the player and the game state that WorldFixture sets up
// are enough for these tests.
class WorldEffects : public WorldFixture {};

TEST_F(WorldEffects, ViewRangesNarrowInWars) {
  GameState* gs = State_GetGameState();
  ASSERT_NE(gs, nullptr);
  const std::int32_t row = Win_View_GetCameraY();
  // above is subtracted from the camera row, so a positive value lies at a smaller y. normal and
  // war are the answers expected with warSwitch at 0 and at 1.
  struct Case {
    std::int32_t kind, above, normal, war;
  };
  // For kind 0 the range shifts in a war: 1152 above drops out, while 384 below, outside in a
  // normal stage, comes in.
  const Case cases[] = {{2, 300, 1, 0}, {2, -300, 1, 0}, {0, 1152, 1, 0}, {0, 1153, 0, 0}, {0, -383, 1, 1}, {0, -384, 0, 1},
                        {7, 1000, 1, 1}, {9, 1000, 1, 0}};
  for (const Case& k : cases) {
    gs->warSwitch = 0;
    EXPECT_EQ(World_IsYInViewRange(row - k.above, k.kind), k.normal) << k.kind << " at " << k.above;
    // An x of -9000 is far off any column near the camera, so an equal answer shows that x plays
    // no part.
    EXPECT_EQ(World_IsInViewRange(-9000, row - k.above, k.kind), k.normal) << k.kind << " at " << k.above;
    gs->warSwitch = 1;
    EXPECT_EQ(World_IsYInViewRange(row - k.above, k.kind), k.war) << k.kind << " at " << k.above << " in a war";
  }
  gs->warSwitch = 0;
}

// The character sprites ask the world through the hook the client installs at start-up; only
// the row decides.
TEST_F(WorldEffects, TheSpritesViewTestIsTheRowRange) {
  // The test installs no hook itself, so null here means the start-up code has not put it in
  // place.
  const auto inView = Shape_GetWorldHooks().pointInView;
  ASSERT_NE(inView, nullptr);
  const std::int32_t row = Win_View_GetCameraY();
  for (const std::int32_t above : {1152, 1153, -383, -384, 0})
    for (const std::int32_t x : {-5000, 0, 90000})
      EXPECT_EQ(inView(x, row - above, 0), World_IsYInViewRange(row - above, 0)) << above << " at x " << x;
  // Fixed answers next to the comparison above, which would still pass if both functions were
  // wrong in the same way.
  EXPECT_EQ(inView(0, row - 1153, 0), 0);
  EXPECT_EQ(inView(0, row, 0), 1);
}

TEST_F(WorldEffects, CrowdedNumbersHideTheOlderOnes) {
  // The row must also stay in view, because a number out of range is not made and the assertion in
  // the loop would fail.
  const std::int32_t y = Win_View_GetCameraY() - 1150;  // deep enough for a depth fade of 8
  SceneObject* made[20] = {};
  // All twenty numbers share one spot, so the index in made gives their age: 0 is the oldest, 19
  // the newest.
  for (auto& m : made) {
    m = World_ShowDamageNumber(0, 100, y, 50, 8, 392, "12");
    ASSERT_NE(m, nullptr);
  }
  std::int32_t visible = 0;
  for (SceneObject* m : made) visible += World_DamageNumberVisible(m) ? 1 : 0;
  EXPECT_EQ(visible, 3) << "only the newest stay visible at depth";
  // The count of three does not say which ones are left; these two checks pin the newest as shown
  // and the oldest as hidden.
  EXPECT_TRUE(World_DamageNumberVisible(made[19]));
  EXPECT_FALSE(World_DamageNumberVisible(made[0]));
  EXPECT_EQ(World_ShowDamageNumber(0, 100, Win_View_GetCameraY() - 3000, 0, 0, 392, "1"), nullptr)
      << "out of view range: none made";
}

TEST_F(WorldEffects, NumberRisesThenFadesAway) {
  SceneObject* n = World_ShowDamageNumber(1, 100, Win_View_GetCameraY(), 0, 0, 392, "7");
  ASSERT_NE(n, nullptr);
  // The handle is kept because the callback ends by destroying the object; after that
  // Obj_FromHandle gives null, while the pointer would dangle.
  const ObjectHandle h = Obj_GetHandle(n);
  std::int32_t frames = 0;
  // The limit of 200 ends the loop with a failed count if the number never goes away.
  while (Obj_FromHandle(h) != nullptr && frames < 200) {
    n->callback(n, 0);
    ++frames;
  }
  EXPECT_EQ(frames, 30 + 16) << "30 frames of life, then 16 of fading";
}

}  // namespace

namespace {

using namespace worldtest;

constexpr std::int32_t kScriptEffectDefinition = 950;

class ScriptEffects : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    SceneObject* d = Obj_NewDefinition(kScriptEffectDefinition, 0);
    d->processCode = 3;
    d->shapeId = -1;
    d->zoomX = d->zoomY = 0x20000;
    // The base SetUp has already committed its own definitions, so the one added here takes a
    // second commit.
    Obj_CommitBaseDefinitions();
    // The light option lies outside what WorldFixture resets, so it is saved here and put back in
    // TearDown to keep later tests unaffected.
    savedLight_ = App_GetLightOption();
  }
  void TearDown() override {
    App_SetLightOption(savedLight_);
    WorldFixture::TearDown();
  }
  // A script object (its check word set) at depth y, in the camera's column.
  SceneObject* Make(std::int32_t y) {
    SceneObject* o = Obj_Create(Win_View_GetCameraX(), y, kScriptEffectDefinition, 0);
    EXPECT_NE(o, nullptr);
    Obj_InitMotion(o);
    // Written after Obj_InitMotion, so nothing that call sets can overwrite it. The cast is needed
    // because the value is above the signed 32-bit range.
    o->homingTarget = static_cast<std::int32_t>(0x87654321u);
    return o;
  }
  // Runs one frame of the effect and tells whether it asked not to be drawn. No draw walk runs
  // here, so the flag is cleared by hand; otherwise one hidden frame would make the next look
  // hidden too.
  static bool Hidden(SceneObject* o) {
    World_ScriptEffectProc(o, static_cast<std::int32_t>(o->stateFlags));
    const bool hidden = (o->stateFlags & kObjSkipDrawOnce) != 0;
    o->stateFlags &= ~kObjSkipDrawOnce;  // the draw walk would clear it
    return hidden;
  }
  std::uint32_t savedLight_ = 0;
};

TEST_F(ScriptEffects, LightsShowWithTheOptionOrTheirOwnFlagAndNearThePlayer) {
  // 300 pixels in front of the camera row: inside the light's view range (kind 8).
  const std::int32_t near = Win_View_GetCameraY() - 300;
  struct Case {
    const char* name;
    std::uint32_t option, objectFlags;
    std::int32_t y, playerBelow;
    bool hidden;
  };
  // Option 0x01 or object flag 0x400 is enough to show the light. The distance limit to the player
  // is inclusive: 1280 shows, 1281 hides.
  const Case cases[] = {
      {"option on", 0x01, 0, near, 0, false},
      {"option off", 0x00, 0, near, 0, true},
      {"own flag", 0x00, 0x400, near, 0, false},
      {"out of range", 0x03, 0, near + 900, 0, true},
      {"player 1280 below", 0x03, 0, near, 1280, false},
      {"player 1281 below", 0x03, 0, near, 1281, true},
  };
  for (const Case& c : cases) {
    App_SetLightOption(c.option);
    // The player is placed relative to the light, so in the out of range case the distance is 0
    // and the view range alone hides it.
    own_->y = own_->baseY = c.y + c.playerBelow;
    SceneObject* o = Make(c.y);
    o->stateFlags |= c.objectFlags;
    Hidden(o);  // the first frame
    EXPECT_EQ(Hidden(o), c.hidden) << c.name;
    Obj_Destroy(o);
  }
}

TEST_F(ScriptEffects, ScaleIsTheBaseScaleTimesTheDepthsAndSelfDrawnOnesKeepTheirShapeAside) {
  App_SetLightOption(0x03);
  SceneObject* o = Make(Win_View_GetCameraY() - 300);
  own_->y = own_->baseY = o->y;
  Hidden(o);
  std::int32_t at[2] = {0, 0};
  // Projects from the base fields, since after a frame x holds the projected column and no longer
  // the world position.
  const std::int32_t scale = Win_View_ProjectPoint(o->baseX, o->baseY, o->baseHeight, at);
  ASSERT_GT(scale, 0);
  // 16.16 fixed point: a base of 0x20000 is 2.0, and a scale of 0x8000 would give 0x10000. The
  // product needs 64 bits, as 0x20000 times 0x10000 is already 2 to the power 33.
  EXPECT_EQ(o->zoomX, static_cast<std::int32_t>((std::int64_t{0x20000} * scale) >> 16));
  EXPECT_EQ(o->x, at[0]);
  EXPECT_EQ(o->plane, World_PlaneOfY(o->baseY));

  // From here the effect draws itself. It was visible a moment ago, yet its first frame in this
  // mode is hidden and the second shows.
  o->flags |= 0x4000;
  o->shapeId = 7;
  EXPECT_TRUE(Hidden(o)) << "hidden on its first frame drawing itself";
  EXPECT_EQ(o->shapeId, -1) << "the list never sees its shape";
  EXPECT_FALSE(Hidden(o));
  EXPECT_EQ(o->shapeId, -1);
  EXPECT_TRUE(o->stateFlags & kObjDrawCall);
}

}  // namespace
