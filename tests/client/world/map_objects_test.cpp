// Map objects: war gates rising and sinking with the war state (a scene reset locks a running
// war), pulsing lights between their bounds, scenery fading out while the player walks behind
// it, and signs with their minimap colours.

#include "client/world/map_objects.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "client/tables/game_state.h"
#include "client/world/war_state.h"
#include "client/world/world_camera.h"
#include "engine/objects/object_defs.h"
#include "tests/client/world/world_fixture.h"

namespace {

using namespace worldtest;

constexpr std::int32_t kScenery = 901, kSign = 902, kShopSign = 903, kGate = 904;

class MapObjects : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    for (const auto& [definition, process] : {std::pair{kScenery, kSceneryProcessCode}, std::pair{kSign, kSignProcessCode},
                                             std::pair{kShopSign, kShopSignProcessCode},
                                             std::pair{kGate, kWarGateProcessCode}}) {
      SceneObject* d = Obj_NewDefinition(definition, 0);
      d->processCode = process;
      d->shapeId = -1;
    }
    Obj_CommitBaseDefinitions();
    Win_View_ClearScroll();
    Win_View_Reset();
    World_ClearWarGates();
    World_ResetWarState();
  }
  static void Put(std::size_t at, std::uint32_t v) {
    std::memcpy(reinterpret_cast<std::uint8_t*>(State_GetGameState()) + at, &v, sizeof v);
  }
  static MapObjectInfo Info(const SceneObject* o) {
    MapObjectInfo i{};
    EXPECT_TRUE(World_GetMapObjectInfo(o, &i));
    return i;
  }
  // A frame of the object's process (update, then the draw pass unless it is hidden).
  static void Frame(SceneObject* o, void (*proc)(SceneObject*, std::int32_t)) {
    proc(o, static_cast<std::int32_t>(o->stateFlags));
    if (!(o->stateFlags & kObjSkipDrawOnce)) proc(o, -1);
  }
  SceneObject* Make(std::int32_t definition, std::int32_t x, std::int32_t y) {
    SceneObject* o = Obj_Create(x, y, definition, 0);
    EXPECT_NE(o, nullptr);
    return o;
  }
};

TEST_F(MapObjects, GatesFollowTheWarStateAndAResetLocksARunningWar) {
  // No war: the gates stand up at full height and stay there.
  SceneObject* a = Make(kGate, 640, 640);
  SceneObject* b = Make(kGate, 900, 640);
  Frame(a, &World_WarGateProc);
  Frame(b, &World_WarGateProc);
  EXPECT_EQ(World_FirstWarGate(), a);
  EXPECT_EQ(Info(a).gateState, 50);
  EXPECT_EQ(Info(b).height, kGateTop);
  EXPECT_FALSE(a->stateFlags & 0x200);

  // The war is raised: the gates fall 5 a frame to 0 and lie down, passable.
  Put(kWarWordAt, 1);
  Put(kWarFlagWordAt, 1);
  Frame(a, &World_WarGateProc);
  EXPECT_EQ(Info(a).gateState, 10);
  for (int i = 0; i < 80; ++i) Frame(a, &World_WarGateProc);
  EXPECT_EQ(Info(a).height, 0);
  EXPECT_EQ(Info(a).gateState, 60);
  EXPECT_TRUE(a->stateFlags & 0x200);

  // A scene reset with the war word still set: the war counts as locked (not raised), so the
  // gate rises again, 10 a frame.
  World_ResetWarState();
  EXPECT_EQ(World_IsWarLocked(), 1);
  Frame(a, &World_WarGateProc);
  EXPECT_EQ(Info(a).gateState, 20);
  Frame(a, &World_WarGateProc);
  EXPECT_EQ(Info(a).height, 10);
  for (int i = 0; i < 39; ++i) Frame(a, &World_WarGateProc);
  EXPECT_EQ(Info(a).height, kGateTop);
  EXPECT_EQ(Info(a).gateState, 50);

  // Applying the war state to the chain reaches every gate.
  Put(kWarFlagWordAt, 1);
  World_ApplyWarStateToGates();
  EXPECT_EQ(Info(a).gateState, 60);
  EXPECT_EQ(Info(b).gateState, 60);
  EXPECT_EQ(Info(b).height, 0);
  World_ClearWarGates();
  EXPECT_EQ(World_FirstWarGate(), nullptr);
}

TEST_F(MapObjects, AGateFallingWhenTheWarEndsRisesAgain) {
  SceneObject* g = Make(kGate, 640, 640);
  Put(kWarWordAt, 1);
  Put(kWarFlagWordAt, 1);
  Frame(g, &World_WarGateProc);  // lies down at once (the chain applied the raised war)
  EXPECT_EQ(Info(g).gateState, 60);
  Put(kWarFlagWordAt, 0);
  Frame(g, &World_WarGateProc);
  EXPECT_EQ(Info(g).gateState, 20);
  for (int i = 0; i < 5; ++i) Frame(g, &World_WarGateProc);
  Put(kWarFlagWordAt, 1);
  Frame(g, &World_WarGateProc);
  EXPECT_EQ(Info(g).gateState, 10);
  const std::int32_t h = Info(g).height;
  Put(kWarFlagWordAt, 0);
  Frame(g, &World_WarGateProc);
  EXPECT_EQ(Info(g).gateState, 20) << "the fall stops and the gate rises";
  EXPECT_FALSE(g->stateFlags & 0x200);
  Frame(g, &World_WarGateProc);
  EXPECT_GT(Info(g).height, h);
}

TEST_F(MapObjects, LightsPulseBetweenTheirBoundsAndEqualBoundsKeepTheRadius) {
  struct Case {
    std::int32_t low, high, step;
  };
  for (const Case c : {Case{0x10000, 0x14000, 1024}, Case{0x14000, 0x10000, 0}, Case{0x12000, 0x12000, 512}}) {
    SceneObject* o = Make(kScenery, 640, 640);
    o->data[0] = 2;
    o->data[1] = c.low;
    o->data[2] = c.high;
    o->data[6] = c.step;
    Frame(o, &World_SceneryProc);
    const std::int32_t lo = std::min(c.low, c.high), hi = std::max(c.low, c.high);
    std::int32_t seenLow = 0x7FFFFFFF, seenHigh = 0;
    for (int i = 0; i < 400; ++i) {
      Frame(o, &World_SceneryProc);
      const std::int32_t r = Info(o).radius;
      ASSERT_GE(r, lo);
      ASSERT_LE(r, hi);
      seenLow = std::min(seenLow, r);
      seenHigh = std::max(seenHigh, r);
    }
    EXPECT_EQ(seenLow, lo) << "turns at the lower bound";
    EXPECT_EQ(seenHigh, hi) << "turns at the upper bound";
    EXPECT_TRUE(Info(o).mode & 0x4000000) << "lights add to what lies behind them";
    Obj_Destroy(o);
  }
}

TEST_F(MapObjects, SceneryFadesWhileThePlayerWalksBehindIt) {
  // The object stands in front of (below) the player, its span across the camera's x.
  const std::int32_t cx = Win_View_GetCameraX();
  for (const bool removed : {false, true}) {
    SceneObject* o = Make(kScenery, cx, own_->y + 200);
    o->flags |= 0x4000 | (removed ? 0x400u : 0u);
    o->collideX1 = -300;
    o->collideX2 = 300;
    Frame(o, &World_SceneryProc);
    for (int i = 0; i < 20; ++i) Frame(o, &World_SceneryProc);
    EXPECT_EQ(Info(o).level, removed ? 0 : 4) << removed;
    EXPECT_EQ(Info(o).fadeLevel, removed ? 0 : 4);
    if (removed) {
      EXPECT_TRUE(o->stateFlags & kObjSkipDrawOnce) << "gone completely";
    }
    // The player steps in front: the object comes back one level a frame.
    o->baseY = o->y = own_->y - 200;
    Frame(o, &World_SceneryProc);
    EXPECT_EQ(Info(o).fadeLevel, 255);
    for (int i = 0; i < 20; ++i) Frame(o, &World_SceneryProc);
    EXPECT_EQ(Info(o).level, 16);
    Obj_Destroy(o);
  }
}

TEST_F(MapObjects, PausesBetweenAnimationLoopsBecomeFrames) {
  SceneObject* o = Make(kScenery, 640, 640);
  o->data[4] = 500;  // milliseconds
  Frame(o, &World_SceneryProc);
  EXPECT_EQ(Info(o).pause, 30);
  EXPECT_EQ(World_GetCharacterFlags(o), 0u) << "the pause word becomes the character flags";
}

TEST_F(MapObjects, SignsCarryTheirMinimapColours) {
  SceneObject* sign = Make(kSign, 640, 640);
  SceneObject* shop = Make(kShopSign, 700, 640);
  Frame(sign, &World_SignProc);
  Frame(shop, &World_ShopSignProc);
  EXPECT_EQ(Info(sign).mapColour, kSignMapColour);
  EXPECT_EQ(Info(shop).mapColour, kShopSignMapColour);
  EXPECT_EQ(Info(shop).zoom, 0x10000) << "shop signs keep their size";
  MapObjectInfo none{};
  EXPECT_FALSE(World_GetMapObjectInfo(own_, &none)) << "a character is no map object";
}

}  // namespace
