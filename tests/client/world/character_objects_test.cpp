#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "client/shell/boot.h"
#include "client/tables/client_flags.h"
#include "client/tables/game_state.h"
#include "client/tables/stage_table.h"
#include "client/world/scene_runner.h"
#include "client/world/chat_frame.h"
#include "client/world/world.h"
#include "client/world/character_actions.h"
#include "client/world/character_objects.h"
#include "client/world/character_table.h"
#include "client/world/server_switch.h"
#include "client/world/world_camera.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"
#include "engine/objects/character_sprites.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"

namespace {

using namespace char_objects;

class CharacterObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Obj_InitPool(64, nullptr, 0), 1);
    SceneObject* d = Obj_NewDefinition(2, 0);
    d->processCode = 22;
    d->shapeId = -1;
    Obj_CommitBaseDefinitions();
    World_InstallCharacterSpriteAccess();
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    ClientStateFlags = client_state::kFreeCamera;
    Gfx_SetScreenSize(1024, 768);
    Win_View_ClearScroll();
    Win_View_SetZoom(0);
    Win_View_Reset();
    World_ResetServerSwitch();
  }
  void TearDown() override {
    Shape_SetCharacterAccess(CharacterSpriteAccess{});
    Obj_FreePool();
    State_FreeAllForTest();
    ClientStateFlags = 0;
    World_ResetServerSwitch();
    *Msg_GetWorldEntryRecord() = ServerSwitchRecord{};
  }
  SceneObject* Make(std::int32_t x, std::int32_t y) {
    records_.push_back(std::make_unique<WorldCharacter>());
    WorldCharacter* r = records_.back().get();
    std::memset(r, 0, sizeof *r);
    r->id = 50 + static_cast<std::int32_t>(records_.size());
    SceneObject* o = Obj_Create(x, y, 2, 0);
    Shape_AttachOwner(o, r);
    return o;
  }
  // Moves the record camera to (x, y) (the map's limits aside).
  static void CameraAt(std::int32_t x, std::int32_t y) {
    Win_View_ScrollTo(x, y);
    Win_View_Update();
    Win_View_ClearScroll();
  }
  std::vector<std::unique_ptr<WorldCharacter>> records_;
};

TEST_F(CharacterObjects, CullingHidesFarCharactersAndFadesTheEdges) {
  CameraAt(385, 385);  // without a map the camera stays at the limits
  const std::int32_t cx = Win_View_GetCameraX(), cy = Win_View_GetCameraY();
  SceneObject* near = Make(cx, cy - 200);
  World_CullCharacter(near, 0, 0, 0);
  EXPECT_EQ(near->stateFlags & kHiddenThisFrame, 0u);
  EXPECT_EQ(near->data[kFadeWord], 0);  // fully opaque
  SceneObject* far = Make(cx + 5000, cy - 200);
  World_CullCharacter(far, 0, 0, 0);
  EXPECT_NE(far->stateFlags & kHiddenThisFrame, 0u);
  SceneObject* behind = Make(cx, cy + 5000);  // far below the near edge
  World_CullCharacter(behind, 0, 0, 0);
  EXPECT_NE(behind->stateFlags & kHiddenThisFrame, 0u);
  // A record marked hidden and a never-drawn character are hidden; the second answers 1.
  SceneObject* hiddenRecord = Make(cx, cy - 200);
  Shape_GetSpriteOwner(hiddenRecord)->stateFlags |= kRecordHidden;
  EXPECT_EQ(World_CullCharacter(hiddenRecord, 0, 0, 0), 0);
  EXPECT_NE(hiddenRecord->stateFlags & kHiddenThisFrame, 0u);
  SceneObject* never = Make(cx, cy - 200);
  never->data[char_fields::kFlagsWord] = static_cast<std::int32_t>(kNeverDrawn);
  EXPECT_EQ(World_CullCharacter(never, 0, 0, 0), 1);
  EXPECT_NE(Shape_GetSpriteOwner(never)->stateFlags & kRecordHidden, 0u);
  // Small objects: hidden beyond 2000 pixels to the side whatever the scale.
  SceneObject* small = Make(cx - 2001, cy - 100);
  World_CullCharacter(small, 2, 0, 0);
  EXPECT_NE(small->stateFlags & kHiddenThisFrame, 0u);
}

// A living character is measured by the scale of the row its feet are drawn on: standing above
// the ground (its base height) its feet are drawn on a row nearer the horizon, whose wider scale
// keeps it in view farther to the side than a character on the ground at the same point. A
// dead-lying one is measured at its ground point.
TEST_F(CharacterObjects, CullingReadsTheRowTheFeetAreDrawnOn) {
  CameraAt(385, 385);
  const std::int32_t cx = Win_View_GetCameraX(), cy = Win_View_GetCameraY();
  const ViewRecord* view = Win_View_GetRecord();
  ASSERT_NE(view, nullptr);
  const std::int32_t y = cy - 200, lift = 60;
  const auto hidden = [&](std::int32_t dx, std::int32_t height, bool dead) {
    SceneObject* o = Make(cx + dx, y);
    o->baseHeight = height;
    if (dead) Shape_GetSpriteOwner(o)->action = 27;  // lying dead
    World_CullCharacter(o, 0, 0, 0);
    const bool h = (o->stateFlags & kHiddenThisFrame) != 0;
    Obj_Destroy(o);
    return h;
  };
  // The farthest point to the side where a character on the ground is still shown.
  ASSERT_FALSE(hidden(0, 0, false));
  ASSERT_TRUE(hidden(20000, 0, false));
  std::int32_t edge = 0, beyond = 20000;
  while (beyond - edge > 1) {
    const std::int32_t mid = (edge + beyond) / 2;
    (hidden(mid, 0, false) ? beyond : edge) = mid;
  }
  std::int32_t ground[2] = {0, 0}, feet[2] = {0, 0};
  const std::int32_t scale = Gfx_ProjectScale(0, y, view);
  ASSERT_GT(scale, 0);
  Gfx_ProjectPoint(cx, y, 0, scale, ground, view);
  Gfx_ProjectPoint(cx, y, lift, scale, feet, view);
  ASSERT_LT(feet[1], ground[1]) << "lifted feet are drawn higher";
  ASSERT_GT(Gfx_RowScale(0, feet[1]), Gfx_RowScale(0, ground[1])) << "a row nearer the horizon shows more";
  EXPECT_FALSE(hidden(edge + 1, lift, false)) << "lifted, its feet's row keeps it in view";
  EXPECT_TRUE(hidden(edge + 1, lift, true)) << "lying dead, it is measured at its ground point";
}

TEST_F(CharacterObjects, TintAveragesTheStatusColoursInOrder) {
  EXPECT_EQ(World_CharacterTint(0, 0), 0u);
  EXPECT_EQ(World_CharacterTint(0, kLastAttacked), 0xAA7Bu);
  EXPECT_EQ(World_CharacterTint(0x1, 0), 0x16C0u);
  EXPECT_EQ(World_CharacterTint(0x20, 0), 0xAA7Bu);
  EXPECT_EQ(World_CharacterTint(0x3, 0), Gfx_AveragePixels(0x16C0, 0xECC7));
  EXPECT_EQ(World_CharacterTint(0x5, kLastAttacked),
            Gfx_AveragePixels(Gfx_AveragePixels(0x16C0, 0xFA05), 0xAA7B));
}

TEST_F(CharacterObjects, EffectScriptSlotsAndTheCounter) {
  ASSERT_NE(World_EffectScriptSlot(1), nullptr);
  EXPECT_STREQ(World_EffectScriptSlot(1)->script, "scFastAttackEffect");
  EXPECT_FALSE(World_EffectScriptSlot(2)->effectWord);
  EXPECT_EQ(World_EffectScriptSlot(2)->bit, 0x2000u);
  EXPECT_TRUE(World_EffectScriptSlot(16)->effectWord);
  EXPECT_EQ(World_EffectScriptSlot(16)->bit, 0x80000000u);
  EXPECT_STREQ(World_EffectScriptSlot(19)->script, "scEffect2_HelpReduceGenMagicPower");
  EXPECT_EQ(World_EffectScriptSlot(0), nullptr);
  EXPECT_EQ(World_EffectScriptSlot(20), nullptr);
  // One slot per frame, counting 0..59 and round again; only a set bit runs its slot.
  SceneObject* o = Make(500, 500);
  o->data[kEffectWord] = 60 << 16;
  WorldCharacter* r = Shape_GetSpriteOwner(o);
  r->stateFlags = 0x2000;  // slot 2
  std::vector<std::int32_t> ran;
  for (int frame = 0; frame < 125; ++frame)
    if (std::int32_t s = World_RunEffectScripts(o)) ran.push_back(s);
  EXPECT_EQ(ran, (std::vector<std::int32_t>{2, 2, 2}));
}

TEST_F(CharacterObjects, EffectScriptsReadOnlyTheServersEffectWord) {
  // The sex, walk-cell width and footprint class of an ordinary player are no effect bits.
  SceneObject* plain = Make(500, 500);
  plain->data[kEffectWord] = 60 << 16;
  WorldCharacter* r = Shape_GetSpriteOwner(plain);
  r->sex = 1;
  r->sizeCells = 1;
  r->occupancyClass = 1;
  r->kind = 1;
  for (int frame = 0; frame < 60; ++frame) EXPECT_EQ(World_RunEffectScripts(plain), 0) << frame;
  // The effect word sits at bytes 34..37 of the record as the server sends it.
  SceneObject* o = Make(500, 500);
  o->data[kEffectWord] = 60 << 16;
  std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(Shape_GetSpriteOwner(o));
  const std::uint32_t effects = 0x1u | 0x100u | 0x80000000u;  // slots 3, 11 and 16
  std::memcpy(bytes + 34, &effects, 4);
  std::vector<std::int32_t> ran;
  for (int frame = 0; frame < 60; ++frame)
    if (std::int32_t s = World_RunEffectScripts(o)) ran.push_back(s);
  EXPECT_EQ(ran, (std::vector<std::int32_t>{3, 11, 16}));
}

TEST_F(CharacterObjects, MinimapDotsByKindAndSide) {
  WorldCharacter r{};
  std::memset(&r, 0, sizeof r);
  r.id = 77;
  MinimapDot d = World_MinimapDotOf(&r, false, false, false);
  EXPECT_TRUE(d.draw);
  EXPECT_EQ(d.colour, 0x633E);
  EXPECT_EQ(World_MinimapDotOf(&r, true, false, false).colour, 0x1098);
  r.stateFlags = 0x400;
  EXPECT_EQ(World_MinimapDotOf(&r, false, false, false).colour, 0xFC20);
  r.stateFlags = 0x1000000;  // hostile
  EXPECT_EQ(World_MinimapDotOf(&r, false, false, false).colour, 0xCA9F);
  EXPECT_EQ(World_MinimapDotOf(&r, true, false, false).colour, 0x981A);
  r.stateFlags = 0x9000000;
  EXPECT_FALSE(World_MinimapDotOf(&r, false, false, false).draw);
  // Characters with a body code: own soldiers, kind 6, hostile ones only.
  r.stateFlags = 0;
  r.bodyCode = 300;
  EXPECT_FALSE(World_MinimapDotOf(&r, false, false, false).draw);
  d = World_MinimapDotOf(&r, false, true, false);
  EXPECT_EQ(d.colour, 0x06DA);
  EXPECT_EQ(d.w, 3);
  r.kind = 6;
  EXPECT_EQ(World_MinimapDotOf(&r, false, false, false).colour, 0xFD5A);
  EXPECT_FALSE(World_MinimapDotOf(&r, false, false, true).draw);
  r.kind = 0;
  r.stateFlags = 0x1000000;
  d = World_MinimapDotOf(&r, false, false, false);
  EXPECT_EQ(d.colour, 0xCA9F);
  EXPECT_EQ(d.w, 2);
  EXPECT_EQ(d.style, 2);
  // During a war another force is hostile.
  r.stateFlags = 0;
  r.bodyCode = 0;
  r.force = 2;
  State_GetGameState()->own.head.force = 1;
  State_GetGameState()->warSwitch = 1;
  EXPECT_EQ(World_MinimapDotOf(&r, false, false, false).colour, 0xCA9F);
}

TEST_F(CharacterObjects, TheOwnCharacterFollowsWithTheCameraAndStartsTheSwitchWhenOffline) {
  SceneObject* own = Obj_Create(1000, 900, 2, 0);
  own->processCode = 21;
  State_GetGameState()->own.head.id = 4242;
  ClientStateFlags = client_state::kFreeCamera;
  World_SetAppearQuiet(300);  // as the scene entry leaves it
  World_OwnCharacterProc(own, static_cast<std::int32_t>(own->stateFlags));
  // Offline and no switch running: the switch starts and the record is bound.
  EXPECT_NE(ClientStateFlags & client_state::kInWorld, 0u);
  EXPECT_EQ(Shape_GetSpriteOwner(own), &State_GetGameState()->own.head);
  EXPECT_EQ(State_GetGameState()->own.head.objectHandle, static_cast<std::int32_t>(Obj_GetHandle(own)));
  EXPECT_EQ(own->stateFlags & kObjFirstFrame, 0u);
  EXPECT_NE(own->stateFlags & kObjDrawCall, 0u);
  // The camera asks to follow 56 pixels below the character.
  Win_View_Update();
  EXPECT_EQ(Win_View_GetCameraY(), 385);  // without a map the limits hold it
  EXPECT_EQ(World_AppearQuietFrames(), 299);
}

TEST_F(CharacterObjects, TheOwnCharacterStandsFromItsFirstFrameThroughTheWorldsRecordLayout) {
  // A run whose first character object is the player's own: nothing has installed the access.
  Shape_SetCharacterAccess(CharacterSpriteAccess{});
  WorldCharacter& head = State_GetGameState()->own.head;
  head.id = 4242;
  head.sex = 2;
  head.action = 7;  // whatever the record carried, the first frame starts from "no action"
  SceneObject* own = Obj_Create(1000, 900, 2, 0);
  own->processCode = 21;
  own->stateFlags |= kObjFirstFrame;
  World_OwnCharacterProc(own, static_cast<std::int32_t>(own->stateFlags));
  EXPECT_TRUE(World_IsCharacterSpriteAccessInstalled());
  EXPECT_EQ(head.action, 0);  // the stand was replayed
  EXPECT_TRUE(head.facing == 1 || head.facing == 5);
}

TEST_F(CharacterObjects, ASecondOwnFirstFrameRestartsTheSwitchFromPhaseZero) {
  std::strcpy(Msg_GetWorldEntryRecord()->address, "no.such.host.invalid");
  ClientStateFlags = client_state::kFreeCamera | client_state::kInWorld;
  World_StepServerSwitch();  // phase 0 fails to connect: 50
  ASSERT_EQ(World_GetServerSwitchPhase(), server_switch::kRetry);
  SceneObject* own = Obj_Create(1000, 900, 2, 0);
  own->processCode = 21;
  own->stateFlags |= kObjFirstFrame;
  World_OwnCharacterProc(own, static_cast<std::int32_t>(own->stateFlags));
  // The first frame reset the switch, and the same frame stepped it once from phase 0.
  EXPECT_EQ(World_GetServerSwitchPhase(), server_switch::kRetry);
  World_ResetServerSwitch();
  EXPECT_EQ(World_GetServerSwitchPhase(), server_switch::kConnect);
  *Msg_GetWorldEntryRecord() = ServerSwitchRecord{};
}

TEST_F(CharacterObjects, AForcedPkStageEnteredAnewShowsItsNoticeOnce) {
  Tbl_ClearStageTable();
  StageRecord pk;
  pk.code = 7;
  pk.flags = kStageForcePk;
  pk.stageMode = 5;
  ASSERT_TRUE(Tbl_PutStageRecord(pk));
  StageRecord plain;
  plain.code = 8;
  ASSERT_TRUE(Tbl_PutStageRecord(plain));
  World_ResetRunnerForTest();
  Win_Chat_Reset();
  const std::uint8_t* g = reinterpret_cast<const std::uint8_t*>(State_GetGameState());
  auto word = [&](std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, g + at, 4);
    return v;
  };
  auto enter = [&](std::int32_t scene) {
    World_GetSceneState().currentScene = scene;
    SceneObject* own = Obj_Create(1000, 900, 2, 0);
    own->processCode = 21;
    World_OwnCharacterProc(own, static_cast<std::int32_t>(own->stateFlags));
    Obj_Destroy(own);
  };
  enter(7);
  EXPECT_EQ(Win_Chat_GetRing().count, 1);
  EXPECT_EQ(word(115683), 7);
  EXPECT_EQ(word(115679), 1);
  enter(7);  // the same stage again: nothing new
  EXPECT_EQ(Win_Chat_GetRing().count, 1);
  enter(8);  // another stage clears the remembered one
  EXPECT_EQ(word(115683), 0);
  EXPECT_EQ(word(115679), 0);
  enter(7);
  EXPECT_EQ(Win_Chat_GetRing().count, 2);
  Tbl_ClearStageTable();
  World_ResetRunnerForTest();
}

// The war notice shows on the first map entered during a war and not again until the player has
// been back on the login screen, whose session reset clears the count; every scene entry
// starts the quiet period of the appear effects anew.
TEST_F(CharacterObjects, TheWarNoticeShowsOncePerLoginAndEverySceneEntryQuietsAppearEffects) {
  World_ResetRunnerForTest();
  Win_Chat_Reset();
  std::uint8_t* g = reinterpret_cast<std::uint8_t*>(State_GetGameState());
  const std::int32_t war = 1;
  std::memcpy(g + 115659, &war, 4);
  auto enter = [&](std::int32_t scene) {
    World_GetSceneState().currentScene = scene;
    Boot_ResetSession();
    std::memcpy(g + 115659, &war, 4);  // the login reply and the map change keep the war word
    SceneObject* own = Obj_Create(1000, 900, 2, 0);
    own->processCode = 21;
    World_OwnCharacterProc(own, static_cast<std::int32_t>(own->stateFlags));
    Obj_Destroy(own);
  };
  World_GetSceneState().currentScene = 0;
  Boot_ResetSession();  // the login screen
  EXPECT_EQ(World_GetWarNotices(), 0);
  World_SetAppearQuiet(0);
  enter(12);
  EXPECT_EQ(World_GetWarNotices(), 1);
  EXPECT_EQ(World_AppearQuietFrames(), 299) << "the entry set 300, the first frame counted one";
  enter(13);
  EXPECT_EQ(World_GetWarNotices(), 1) << "no second notice in the same login";
  World_GetSceneState().currentScene = 0;
  Boot_ResetSession();
  EXPECT_EQ(World_GetWarNotices(), 0);
  enter(12);
  EXPECT_EQ(World_GetWarNotices(), 1) << "a new login sees the war again";
  Boot_ResetScripts();
  World_GetSceneState() = SceneState{};
  World_ResetRunnerForTest();
  ClientStateFlags = client_state::kFreeCamera;
}

TEST_F(CharacterObjects, ThePkZoneSaysWhenItIsEnteredAndLeft) {
  Tbl_ClearStageTable();
  StageRecord zoned;
  zoned.code = 9;
  zoned.stageMode = 2;
  zoned.pkLeft = 1000;
  zoned.pkRight = 2000;
  ASSERT_TRUE(Tbl_PutStageRecord(zoned));
  StageRecord peaceful = zoned;
  peaceful.code = 10;
  peaceful.stageMode = 4;  // its range is not read
  ASSERT_TRUE(Tbl_PutStageRecord(peaceful));
  World_ResetRunnerForTest();
  Win_Chat_Reset();
  World_GetSceneState().currentScene = 9;
  SceneObject* own = Obj_Create(500, 900, 2, 0);
  own->processCode = 21;
  auto frameAt = [&](std::int32_t x) {
    own->x = own->baseX = x;  // the motion step places the object from its base
    World_OwnCharacterProc(own, static_cast<std::int32_t>(own->stateFlags));
    return Win_Chat_GetRing().count;
  };
  EXPECT_EQ(frameAt(500), 0);
  EXPECT_EQ(frameAt(1500), 1);  // entered
  EXPECT_EQ(frameAt(1600), 1);
  EXPECT_EQ(frameAt(2000), 1);  // the edge is inside
  EXPECT_EQ(frameAt(2500), 2);  // left
  EXPECT_EQ(frameAt(2600), 2);
  World_GetSceneState().currentScene = 10;
  EXPECT_EQ(frameAt(1500), 2);
  Tbl_ClearStageTable();
  World_ResetRunnerForTest();
}

TEST_F(CharacterObjects, ClicksOnACharacterMakeTheChatText) {
  WorldCharacter r{};
  std::memset(&r, 0, sizeof r);
  r.id = 321;
  std::memcpy(r.name, "Alpha", 6);
  char out[64];
  World_ClickChatText(&r, true, false, out, sizeof out);
  EXPECT_STREQ(out, "Alpha");
  World_ClickChatText(&r, true, true, out, sizeof out);
  EXPECT_STREQ(out, "Alpha 321");
  World_ClickChatText(&r, false, false, out, sizeof out);
  EXPECT_STREQ(out, "\"Alpha ");
  // A full 15-byte name that ends in a lead byte loses that half character, never more.
  std::memcpy(r.name, "ABCDEFGHIJKLMN\xA4", 15);
  World_ClickChatText(&r, true, false, out, sizeof out);
  EXPECT_STREQ(out, "ABCDEFGHIJKLMN");
  World_ClickChatText(&r, true, false, out, 4);  // bounded by the buffer
  EXPECT_STREQ(out, "ABC");
  // The click bits are taken by the character's process.
  SceneObject* o = Make(500, 500);
  o->processCode = 22;
  o->stateFlags &= ~kObjFirstFrame;
  o->stateFlags |= 0x60000u;
  World_OtherCharacterProc(o, static_cast<std::int32_t>(o->stateFlags));
  EXPECT_EQ(o->stateFlags & 0x60000u, 0u);
}

}  // namespace
