// The own character's frame: what its process runs every frame (target holds, footprint,
// action flags, game clock, hit box), the remembered target and its hold, the click lock of a
// hit, the follow point, and the overhead placed through the camera.

#include <gtest/gtest.h>

#include <cstring>

#include "client/tables/client_flags.h"
#include "client/tables/game_state.h"
#include "client/tables/magic_table.h"
#include "client/tables/stage_table.h"
#include "client/world/hud_objects.h"
#include "client/world/character_objects.h"
#include "client/world/character_overhead.h"
#include "client/world/game_clock.h"
#include "client/world/hud_status_icons.h"
#include "client/world/orders.h"
#include "client/world/process_table.h"
#include "client/world/walk_grid.h"
#include "client/world/world_camera.h"
#include "client/world/world_cursor.h"
#include "client/world/world_requests.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"
#include "client/world/character_overlays.h"
#include "client/tables/record_accessors.h"
#include "engine/objects/frame_loop.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/os/time.h"
#include "tests/client/world/world_character_fixture.h"

void State_SetGameTime(std::int32_t value, std::int32_t fromClock);

namespace {

using worldtest::kMonsterId;
using worldtest::kOwnId;
using worldtest::Sent;

class OwnCharacterFrame : public worldtest::WorldCharacters {
 protected:
  void SetUp() override {
    WorldCharacters::SetUp();
    Msg_ResetRequestState();
    World_ResetCursor();
    Gfx_SetScreenSize(1024, 768);
    Win_View_ClearScroll();
    Win_View_SetZoom(0);
    Win_View_Reset();
    own_ = SpawnOwn(640, 640);
  }
  void TearDown() override {
    Msg_ResetRequestState();
    World_ResetCursor();
    Win_Util_SetCalendarSource(nullptr);
    WorldCharacters::TearDown();
  }
  void OwnFrames(int n) {
    for (int i = 0; i < n; ++i) World_OwnCharacterProc(own_, static_cast<std::int32_t>(own_->stateFlags));
  }
  SceneObject* own_ = nullptr;
};

std::int32_t g_flagsSeen = -1;

TEST_F(OwnCharacterFrame, RequestsOfTheOwnFrameCarryItsActionFlags) {
  OrderRequests r;
  r.move = [](std::int32_t, std::int32_t) {
    g_flagsSeen = Msg_GetActionFlags();
    World_SetWalkTarget(-1, -1);
  };
  World_SetOrderRequests(r);
  g_flagsSeen = -1;
  World_SetWalkTarget(960, 704);
  OwnFrames(1);
  EXPECT_EQ(g_flagsSeen, 4096);
  EXPECT_EQ(Msg_GetActionFlags(), 0);  // cleared after the state machine ran
}

TEST_F(OwnCharacterFrame, TargetHoldsRunOutInTheOwnFrames) {
  SceneObject* monster = Spawn(kMonsterId, 900, 640, 40);
  World_SetLastHitTarget(monster);
  OwnFrames(299);
  EXPECT_EQ(World_GetLastHitTarget(), monster);
  OwnFrames(1);
  EXPECT_EQ(World_GetLastHitTarget(), nullptr);
}

TEST_F(OwnCharacterFrame, TheOwnFramePlacesItsFootprintAndHitBox) {
  const std::int32_t col = own_->x >> path::kCellShift, row = own_->y >> path::kCellShift;
  cells_[static_cast<std::size_t>(row * kGridW + col)] = 0;  // lifted elsewhere
  own_->collideX1 = own_->collideX2 = 0;
  OwnFrames(1);
  EXPECT_NE(cells_[static_cast<std::size_t>(row * kGridW + col)] & path::kFootprints, 0u);
  EXPECT_LT(own_->collideX1, 0);  // the box is relative to the figure
  EXPECT_GT(own_->collideX2, 0);
}

std::int64_t g_calendar = 0;

TEST_F(OwnCharacterFrame, TheGameClockAdvancesByCalendarSecondsOncePerSecondOfTicks) {
  Win_Util_SetCalendarSource([] { return g_calendar; });
  g_calendar = 5000;
  Win_Util_SetGameClock(100);
  OwnFrames(1);  // within the second: nothing
  EXPECT_EQ(Win_Util_GetGameClock(), 100);
  g_calendar += 5;  // a stalled loop catches up in one step
  os::headless::Advance(1000);
  OwnFrames(1);
  EXPECT_EQ(Win_Util_GetGameClock(), 105);
  g_calendar -= 30;  // a calendar set back never runs the clock backwards
  os::headless::Advance(1000);
  OwnFrames(1);
  EXPECT_EQ(Win_Util_GetGameClock(), 105);
  g_calendar += 2;
  os::headless::Advance(999);
  OwnFrames(1);
  EXPECT_EQ(Win_Util_GetGameClock(), 105);
  os::headless::Advance(1);
  OwnFrames(1);
  EXPECT_EQ(Win_Util_GetGameClock(), 107);
}

TEST_F(OwnCharacterFrame, TheLastTargetIsKeptUntilTheLastActionHoldEnds) {
  World_NoteLastAttacked(own_, kMonsterId);
  EXPECT_EQ(Msg_GetLastTarget(), kMonsterId);
  SceneObject* monster = Spawn(kMonsterId + 1, 900, 640, 40);
  World_NoteLastAttacked(monster, 5);  // only the player's own attacks mark a target
  EXPECT_EQ(Msg_GetLastTarget(), kMonsterId);
  World_SetLastActionHold(3);
  OwnFrames(2);
  EXPECT_EQ(Msg_GetLastTarget(), kMonsterId);
  OwnFrames(1);
  EXPECT_EQ(Msg_GetLastTarget(), 0);
  EXPECT_EQ(Msg_GetLastCastSkill(), 0);
}

TEST_F(OwnCharacterFrame, AHitReactionLocksTheWorldClicks) {
  World_SetCharacterState(own_, charstate::kHit);
  World_UpdateCharacterState(own_, 0);
  const std::int32_t wait = World_GetPostActionWait();
  EXPECT_GT(wait, 2);
  EXPECT_EQ(World_GetClickLock(), wait + 2);
  World_SetClickLock(-4);
  EXPECT_EQ(World_GetClickLock(), 0);
}

TEST_F(OwnCharacterFrame, ABlockedFollowPointIsStillWalkedToward) {
  // The followed player left the view at a walled point with walls behind it.
  const std::int32_t px = 1600, py = 640;
  for (int c = px / 64; c < kGridW; ++c) cells_[static_cast<std::size_t>((py / 64) * kGridW + c)] |= path::kWall;
  World_SetFollowTarget(55);
  World_SetFollowPoint(px, py);
  for (int i = 0; i < 3 && Sent().empty(); ++i) World_UpdateCharacterState(own_, 0);
  ASSERT_FALSE(Sent().empty());
  EXPECT_EQ(Sent().front().rfind("move ", 0), 0u);
}

// A speech bubble stands over the speaker's head where the view draws the speaker, not at the
// speaker's world point: with the camera on the player the two lie far apart.
TEST_F(OwnCharacterFrame, ASpeechBubbleStandsOverTheSpeakerWhereTheViewDrawsIt) {
  ClientStateFlags |= client_state::kFreeCamera;
  Win_View_ScrollTo(own_->x, own_->y + 56);
  Win_View_Update();
  Win_View_ClearScroll();
  SceneObject* speaker = Spawn(kMonsterId, own_->x - 200, own_->y + 100, 40);
  ASSERT_NE(speaker, nullptr);
  World_ShowSpeechBubble(speaker, "hello");
  SceneObject* bubble = World_GetSpeechBubble(speaker);
  ASSERT_NE(bubble, nullptr);
  bubble->callback(bubble, 0);  // its frame follows the speaker
  std::int32_t feet[2] = {0, 0}, head[2] = {0, 0};
  ASSERT_GT(Win_View_ProjectPoint(speaker->x, speaker->y, speaker->baseHeight, feet), 0);
  ASSERT_NE(feet[0], speaker->x) << "the view moves the figure off its world point";
  const std::int32_t height = Tbl_GetCharacterDrawHeight(Rec(speaker));
  Win_View_ProjectPoint(speaker->x, speaker->y, speaker->baseHeight + height, head);
  EXPECT_EQ(bubble->x, feet[0]);
  EXPECT_EQ(bubble->y, head[1]);
  // The speaker leaves: its bubble goes with it, and nothing of it is left for the next test.
  World_DestroyCharacterObject(speaker, kMonsterId);
  bubble->callback(bubble, 0);
  EXPECT_EQ(World_GetSpeechBubble(speaker), nullptr);
  Win_View_ClearScroll();
  Win_View_Reset();  // the next test starts from the plain view
}

// The overlay of `character` (its side marker or effect ring), found in the object pool by the
// character's handle it keeps.
SceneObject* OverlayOf(SceneObject* character) {
  const auto handle = static_cast<std::int32_t>(Hud_GetHandle(character));
  for (std::int32_t plane = 0; plane < 4096; ++plane)
    for (SceneObject* o = Obj_PlaneFirst(plane); o != nullptr; o = Obj_PlaneNext(o))
      if (o != character && o->callback != nullptr && o->data[0] == handle) return o;
  return nullptr;
}

// The side marker over a fighter of a side-war stage and the dizzy ring stand where the view
// draws the figure (over its projected head), not at its world point: with the camera on the
// player the two lie far apart.
TEST_F(OwnCharacterFrame, TheSideMarkerAndTheDizzyRingStandOverTheFigureWhereTheViewDrawsIt) {
  ClientStateFlags |= client_state::kFreeCamera;
  Win_View_ScrollTo(own_->x, own_->y + 56);
  Win_View_Update();
  Win_View_ClearScroll();
  Tbl_ClearStageTable();
  StageRecord war;
  war.code = 9;
  war.stageMode = 5;
  ASSERT_TRUE(Tbl_PutStageRecord(war));
  const std::int32_t map = State_GetOwnMap();
  State_SetOwnMap(9);
  SceneObject* fighter = Spawn(kMonsterId, own_->x - 200, own_->y + 100, 40);
  ASSERT_NE(fighter, nullptr);
  Rec(fighter)->stateFlags |= 0x1000;  // the side-war marker
  const std::int32_t height = Tbl_GetCharacterDrawHeight(Rec(fighter));
  std::int32_t feet[2] = {0, 0}, at[2] = {0, 0};
  ASSERT_GT(Win_View_ProjectPoint(fighter->x, fighter->y, fighter->baseHeight, feet), 0);
  ASSERT_NE(feet[0], fighter->x) << "the view moves the figure off its world point";

  World_AttachStageMarker(fighter, 1);
  SceneObject* marker = OverlayOf(fighter);
  ASSERT_NE(marker, nullptr);
  marker->callback(marker, 0);  // its frame follows the fighter
  Win_View_ProjectPoint(fighter->x, fighter->y, fighter->baseHeight + height + 40, at);
  EXPECT_EQ(marker->x, feet[0]);
  EXPECT_EQ(marker->y, at[1]);
  Obj_Destroy(marker);

  World_AttachEffect(fighter, 7, 3, 30);  // a looping effect 30 over the feet, as dizziness asks
  SceneObject* ring = OverlayOf(fighter);
  ASSERT_NE(ring, nullptr);
  ring->callback(ring, -1);  // drawn
  Win_View_ProjectPoint(fighter->x, fighter->y, fighter->baseHeight + 30, at);
  EXPECT_EQ(ring->x, feet[0]);
  EXPECT_EQ(ring->y, at[1]);
  Obj_Destroy(ring);

  World_DestroyCharacterObject(fighter, kMonsterId);
  State_SetOwnMap(map);
  Tbl_ClearStageTable();
  Win_View_ClearScroll();
  Win_View_Reset();  // the next test starts from the plain view
}

TEST_F(OwnCharacterFrame, TheOverheadStandsWhereTheFeetProject) {
  ClientStateFlags |= client_state::kFreeCamera;
  Win_View_ScrollTo(own_->x, own_->y + 56);
  Win_View_Update();
  Win_View_ClearScroll();
  OverheadAnchor a{};
  ASSERT_TRUE(World_OverheadAnchor(own_, &a));
  std::int32_t feet[2] = {0, 0};
  ASSERT_GT(Win_View_ProjectPoint(own_->x, own_->y, own_->baseHeight, feet), 0);
  EXPECT_EQ(a.x, feet[0]);
  EXPECT_EQ(a.feetY, feet[1]);
  EXPECT_LT(a.headY, a.feetY);  // the head is above the feet on the screen
  // The draw pass refreshes the record's position from the object.
  SceneObject* monster = Spawn(kMonsterId, own_->x, own_->y, 40);
  World_OtherCharacterProc(monster, static_cast<std::int32_t>(monster->stateFlags));  // its update culls it
  ASSERT_EQ(monster->stateFlags & char_objects::kHiddenThisFrame, 0u);
  monster->x = own_->x + 4;
  World_OtherCharacterProc(monster, -1);
  EXPECT_EQ(static_cast<int>(Rec(monster)->x), own_->x + 4);
}

TEST_F(OwnCharacterFrame, LeavingTheSceneDropsTheRunningOrders) {
  CastOrder& c = World_GetCastOrder();
  c.activeAttackTarget = kMonsterId;
  c.activeCastTarget = kMonsterId;
  c.activeSkill = 12;
  c.activeLevel = 3;
  c.activeCastX = c.activeCastY = 99;
  c.activeModifier = kOrderForced;
  World_ResetCharacterTable();
  EXPECT_EQ(c.activeAttackTarget, 0);
  EXPECT_EQ(c.activeCastTarget, 0);
  EXPECT_EQ(c.activeSkill, 0);
  EXPECT_EQ(c.activeLevel, 0);
  EXPECT_EQ(c.activeCastX, 0);
  EXPECT_EQ(c.activeModifier, 0);
}

TEST_F(OwnCharacterFrame, DurationsInFramesAtSixtyASecond) {
  EXPECT_EQ(Win_Util_MsToFrames(500), 30);
  EXPECT_EQ(Win_Util_MsToFrames(1000), 60);
  EXPECT_EQ(Win_Util_MsToFrames(16), 0);
  EXPECT_EQ(Win_Util_MsToFrames(2147483647), 128849018);  // no overflow on the way
}

TEST_F(OwnCharacterFrame, BarsFillByTheirShare) {
  EXPECT_EQ(World_BarFill(98, 0, 100), 0);
  EXPECT_EQ(World_BarFill(98, 50, 100), 49);
  EXPECT_EQ(World_BarFill(98, 150, 100), 98);
  EXPECT_EQ(World_BarFill(98, 5, 0), 0);
}

TEST_F(OwnCharacterFrame, QuestMarkerFramesByState) {
  EXPECT_EQ(World_QuestMarkerFrame(0, 0), -1);
  EXPECT_EQ(World_QuestMarkerFrame(1, 0), 0);
  EXPECT_EQ(World_QuestMarkerFrame(1, 500), 1);
  EXPECT_EQ(World_QuestMarkerFrame(2, 0), 2);
  EXPECT_EQ(World_QuestMarkerFrame(2, 500), 3);
  EXPECT_EQ(World_QuestMarkerFrame(3, 0), -1);
}

TEST_F(OwnCharacterFrame, NameColoursFollowTheSideAndWarRules) {
  GameState* g = State_GetGameState();
  auto setWord = [&](std::size_t at, std::int32_t v) { std::memcpy(reinterpret_cast<std::uint8_t*>(g) + at, &v, 4); };
  g->own.head.side = 1;
  g->own.head.force = 1;
  WorldCharacter r{};
  std::memset(&r, 0, sizeof r);
  r.id = 4711;  // a player
  r.side = 2;
  r.force = 2;
  reinterpret_cast<std::uint8_t*>(&r)[120] = 3;  // grade 3
  struct Case {
    const char* name;
    std::int32_t war, mode5;
    std::uint32_t ownFlags, recordFlags;
    bool flagged;
    std::uint32_t nameColour;
  };
  const Case cases[] = {
      {"plain plate in the grade colour", 0, 0, 0, 0, true, 0xF81F},
      {"own flag 24 makes enemies", 0, 0, 0x1000000, 0, true, overhead::kEnemyColour},
      {"record flag 24 makes an enemy", 0, 0, 0, 0x1000000, true, overhead::kEnemyColour},
      {"war: another side is an enemy", 1, 0, 0, 0, true, overhead::kEnemyColour},
      {"stage mode 5: another side is an enemy", 0, 1, 0, 0, true, overhead::kEnemyColour},
      {"label in a war: another force", 1, 0, 0, 0, false, overhead::kEnemyColour},
  };
  for (const Case& c : cases) {
    setWord(115659, c.war);
    setWord(115679, c.mode5);
    g->own.head.stateFlags = c.ownFlags;
    r.stateFlags = c.recordFlags;
    EXPECT_EQ(World_NameColours(nullptr, &r, c.flagged).name, c.nameColour) << c.name;
  }
  // The same side during a war shows text colour 1.
  setWord(115659, 1);
  g->own.head.stateFlags = 0;
  r.stateFlags = 0;
  r.side = 1;
  r.force = 1;
  EXPECT_EQ(World_NameColours(nullptr, &r, true).name, overhead::kTextColour1);
  // An NPC label keeps text colour 1 unless it is side-ruled and of the other side.
  r.id = 100000005;
  r.side = 2;
  EXPECT_EQ(World_NameColours(nullptr, &r, false).name, overhead::kTextColour1);
  r.stateFlags = 0x8000;
  EXPECT_EQ(World_NameColours(nullptr, &r, false).name, overhead::kEnemyColour);
  setWord(115659, 0);
}

}  // namespace

namespace {

// The own character run by the engine's frame: the update pass, then the draw pass, which skips
// a figure the culling hid this frame.
class OwnCharacterEngineFrame : public worldtest::WorldCharacters {
 protected:
  void SetUp() override {
    WorldCharacters::SetUp();
    OpenScreen(1 << 20);
    Obj_FreePool();
    ASSERT_EQ(Obj_InitPool(2200, World_GetProcessTable(), kObjClientProcessCodes), 1);
    Obj_NewDefinition(0, 0);
    Define(kCharacterObjectDefinition, 22);
    Define(kAppearingObjectDefinition, 28);
    Obj_CommitBaseDefinitions();
    own_ = SpawnOwn(640, 640);
  }
  void TearDown() override {
    WorldCharacters::TearDown();
    Gfx_FreeDrawList();
  }
  SceneObject* own_ = nullptr;
};

TEST_F(OwnCharacterEngineFrame, TheStatusStripsStayOnceAFrameWhileTheOwnFigureIsCulled) {
  Obj_RunFrame(0, nullptr);  // the first frame sets the figure up
  // The server hides the own record (a hiding skill): the figure is culled every frame and gets
  // no draw pass.
  WorldCharacter* r = Shape_GetSpriteOwner(own_);
  ASSERT_NE(r, nullptr);
  r->stateFlags |= char_objects::kRecordHidden;
  // The strips' blink word steps once per drawing of the strips and turns over every 16.
  const std::uint32_t before = Hud_GetBlinkWord();
  for (int frame = 0; frame < 16; ++frame) Obj_RunFrame(0, nullptr);
  const std::uint32_t after = Hud_GetBlinkWord();
  EXPECT_NE((before ^ after) & 0x80000000u, 0u) << "the strips were not drawn every frame";
  EXPECT_EQ(before & 0xFFFFu, after & 0xFFFFu) << "the strips were drawn more than once a frame";
}

}  // namespace
