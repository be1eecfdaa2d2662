// The world pointer: hold-to-move figures, what counts as a ground click, where clicks walk or
// attack, hold-to-move after a second and the right-button zoom drag.

#include "client/world/world_cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "client/shell/boot_services.h"
#include "client/shell/input_state.h"
#include "client/world/presence_codec.h"
#include "client/world/world.h"
#include "client/world/world_camera.h"
#include "client/world/world_requests.h"
#include "client/world/world_services.h"
#include "engine/objects/hit_rects.h"
#include "engine/platform/os/backend.h"
#include "engine/platform/os/time.h"
#include "client/world/cursor_skill.h"
#include "client/shell/saved_settings.h"
#include "client/world/character_objects.h"
#include "client/world/character_overhead.h"
#include "engine/draw/draw.h"
#include "tests/client/world/world_character_fixture.h"

// The skill armed on the cursor (level 3), as a hot key arms it without its checks.
namespace {
void Arm(std::int32_t skill) { Hud_SetCursorSkill(skill, skill != 0 ? 3 : 0); }
std::int32_t Armed() { return Hud_GetCursorSkill(nullptr); }
}  // namespace

namespace {

using worldtest::kMonsterId;
using worldtest::Sent;

// Requests that went out: "3197 col,row" (the walk's last point) or the bare code.
std::vector<std::string>& Wire() {
  static std::vector<std::string> wire;
  return wire;
}
std::int32_t RecordRequest(int code, const void* payload, int length, int) {
  std::string line = std::to_string(code);
  if (code == 3197 && length == static_cast<int>(sizeof(MsgWalk))) {
    MsgWalk m;
    std::memcpy(&m, payload, sizeof m);
    if (m.count >= 2 && m.count - 2 < wire::kWalkPoints) {
      const MsgWalkPoint& p = m.points[m.count - 2];
      line += " " + std::to_string(p.x >> 6) + "," + std::to_string(p.y >> 6);
    }
  }
  Wire().push_back(line);
  return 1;
}

class WorldCursor : public worldtest::WorldCharacters {
 protected:
  void SetUp() override {
    os::SelectBackend(os::Backend::Headless);
    WorldCharacters::SetUp();
    World_GetSceneState().currentScene = 1;
    g_InputState = InputState{};
    Msg_ResetRequestState();
    Msg_SetRequestSendHook(&RecordRequest);
    Wire().clear();
    World_ResetCursor();
    Win_View_SetZoom(40);
    Obj_NewDefinition(100, 0)->processCode = 1;
    pointer_ = Obj_Create(0, 0, 100, 0);
    ASSERT_NE(pointer_, nullptr);
    own_ = SpawnOwn(608, 608);  // cell 9,9
    Arm(0);
  }
  void TearDown() override {
    Arm(0);
    Msg_SetRequestSendHook(nullptr);
    Msg_ResetRequestState();
    World_ResetCursor();
    World_GetSceneState().currentScene = 0;
    g_InputState = InputState{};
    WorldCharacters::TearDown();
  }
  // One frame of the pointer with the mouse at (x, y) and the buttons given (1 left, 2 right).
  void Frame(std::int32_t x, std::int32_t y, std::uint32_t buttons) {
    InputState& in = g_InputState;
    in.mouseX = x;
    in.mouseY = y;
    in.mouse = ((buttons & ~in.previousButtons) << 16) | buttons;
    in.previousButtons = buttons;
    World_PointerProc(pointer_, 0);
  }
  void Click(std::int32_t x, std::int32_t y) {
    Frame(x, y, 1);
    Frame(x, y, 0);
  }
  SceneObject* pointer_ = nullptr;
  SceneObject* own_ = nullptr;
};

using CursorLines = std::vector<std::string>;

struct HoldCase {
  std::int32_t speed, length, interval, countdown;
};

TEST_F(WorldCursor, HoldStepFigures) {
  const HoldCase cases[] = {
      {30, 768, 40, 20},  {60, 768, 40, 20},  {100, 832, 40, 20}, {180, 1024, 40, 20},
      {600, 1024, 14, 7}, {800, 1024, 6, 3},  {2000, 1024, 6, 3},
  };
  for (const HoldCase& c : cases) {
    World_ResetCursor();
    World_SetHoldStep(c.speed);
    const HoldStep h = World_GetHoldStep();
    EXPECT_EQ(h.stepLength, c.length) << c.speed;
    EXPECT_EQ(h.interval, c.interval) << c.speed;
    EXPECT_EQ(h.countdown, c.countdown) << c.speed;
  }
  // Zero and an unchanged speed leave the figures alone.
  World_SetHoldStep(600);
  World_SetHoldStep(0);
  EXPECT_EQ(World_GetHoldStep().speed, 600);
  World_SetOwnWalkSpeed(100);
  EXPECT_EQ(World_GetHoldStep().stepLength, 832);
}

TEST_F(WorldCursor, FreeGroundClickCases) {
  cells_[5 * kGridW + 5] = path::kWall;
  cells_[6 * kGridW + 6] = 0x10000;  // a footprint
  SceneObject* window = Obj_Create(0, 0, 0, 0);
  struct Case {
    const char* what;
    std::int32_t mouseY, x, y;
    SceneObject* window;
    std::uint32_t state;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"free cell", 300, 100, 100, nullptr, 0, 1},
      {"wall", 300, 5 * 64 + 10, 5 * 64 + 10, nullptr, 0, 0},
      {"footprint", 300, 6 * 64 + 10, 6 * 64 + 10, nullptr, 0, 0},
      {"over a window", 300, 100, 100, window, 0, 2},
      {"below the HUD line", 621, 100, 100, nullptr, 0, 2},
      {"off the ground", 300, 100, -1001, nullptr, 0, 2},
      {"a control holds the mouse", 300, 100, 100, nullptr, 0x1000000, 2},
  };
  for (const Case& c : cases) {
    g_InputState.mouseY = c.mouseY;
    ClientStateFlags = c.state;
    EXPECT_EQ(World_IsFreeGroundClick(c.x, c.y, c.window, kClickBlockMask), c.expected) << c.what;
  }
  ClientStateFlags = 0;
}

TEST_F(WorldCursor, GroundClickSendsAMoveToTheClickedCell) {
  Click(15 * 64 + 10, 9 * 64 + 20);
  EXPECT_EQ(Wire(), CursorLines{"3197 15,9"});
}

TEST_F(WorldCursor, ClickOnAWallWalksToTheNearestFreeCellTowardThePlayer) {
  // A wall three cells right of the player, two cells tall.
  cells_[9 * kGridW + 14] = path::kWall;
  cells_[10 * kGridW + 14] = path::kWall;
  Click(14 * 64 + 32, 9 * 64 + 32);
  EXPECT_EQ(Wire(), CursorLines{"3197 13,9"});
}

TEST_F(WorldCursor, ClicksOverWindowsOrBelowTheHudLineNeverWalk) {
  SceneObject* window = Obj_Create(0, 0, 0, 0);
  Obj_PushHitRect(window, 0, 0, 300, 300);
  Frame(100, 100, 1);
  EXPECT_NE(window->stateFlags & 0x2000000u, 0u);  // hovered
  EXPECT_NE(window->stateFlags & 0x40000u, 0u);    // left pressed
  EXPECT_EQ(World_GetCursorState().window, window);
  Frame(100, 100, 0);
  Obj_ClearHitRects();
  Click(15 * 64, 700);
  EXPECT_TRUE(Wire().empty());
  EXPECT_EQ(World_GetCastOrder().pendingAttack, 0);
}

TEST_F(WorldCursor, CharacterClickSetsTheAttackOrder) {
  Spawn(kMonsterId, 800, 608, 40);
  Click(800, 608);
  EXPECT_EQ(World_GetCastOrder().pendingAttack, kMonsterId);
  EXPECT_TRUE(Wire().empty());
  // The orders' state machine sends it once the own character stands.
  World_UpdateCharacterState(own_, 0);
  EXPECT_EQ(Sent(), CursorLines{"attack 100000001 0"});
}

TEST_F(WorldCursor, FarTargetIsNeverAttackedByAClick) {
  Spawn(kMonsterId, 608 + 2432 + 64, 608, 40);
  Click(608 + 2432 + 64, 608);
  EXPECT_EQ(World_GetCastOrder().pendingAttack, 0);
  EXPECT_TRUE(Wire().empty());
}

TEST_F(WorldCursor, DeadCharacterIsNotPickedAndTheClickWalks) {
  Spawn(kMonsterId, 800, 608, 40, recflag::kDead);
  Click(800, 608);
  EXPECT_EQ(World_GetCastOrder().pendingAttack, 0);
  EXPECT_EQ(Wire(), CursorLines{"3197 12,9"});
}

TEST_F(WorldCursor, WhileAnActionRunsTheClickBecomesTheWalkTarget) {
  World_SetActionCountdown(own_, 20);
  Click(15 * 64 + 32, 9 * 64 + 32);
  EXPECT_TRUE(Wire().empty());
  EXPECT_EQ(World_GetCastOrder().walkX, 15 * 64 + 32);
  EXPECT_EQ(World_GetCastOrder().walkY, 9 * 64 + 32);
}

TEST_F(WorldCursor, HoldingTheLeftButtonOneSecondStartsHoldToMove) {
  World_SetHoldStep(100);
  const std::int32_t x = 20 * 64, y = 9 * 64 + 32;
  Frame(x, y, 1);
  Wire().clear();
  std::uint32_t held = 0;
  while (held + 16 < kHoldToMoveMs) {
    os::headless::Advance(16);
    held += 16;
    Frame(x, y, 1);
    ASSERT_FALSE(World_GetCursorState().holdToMove) << held;
  }
  EXPECT_TRUE(Wire().empty());
  os::headless::Advance(kHoldToMoveMs - held);
  Frame(x, y, 1);
  EXPECT_TRUE(World_GetCursorState().holdToMove);
  // The first aim is a step of 832 pixels toward the pointer (cell 9 + 13 = 22).
  ASSERT_FALSE(Wire().empty());
  EXPECT_EQ(Wire().back(), "3197 22,9");
  Frame(x, y, 0);
  EXPECT_FALSE(World_GetCursorState().holdToMove);
}

// A scene change forgets a running hold-to-move: the held button of the old scene walks the
// player nowhere in the new one until it is pressed again.
TEST_F(WorldCursor, TheSessionResetForgetsAHoldToMove) {
  World_SetHoldStep(100);
  const std::int32_t x = 20 * 64, y = 9 * 64 + 32;
  Frame(x, y, 1);
  os::headless::Advance(kHoldToMoveMs);
  Frame(x, y, 1);
  ASSERT_TRUE(World_GetCursorState().holdToMove);
  Win_Util_ForgetClickEffect();
  EXPECT_FALSE(World_GetCursorState().holdToMove);
  Wire().clear();
  os::headless::Advance(500);
  Frame(x, y, 1);
  EXPECT_FALSE(World_GetCursorState().holdToMove) << "the old press does not count";
  EXPECT_TRUE(Wire().empty());
}

TEST_F(WorldCursor, HoldToMoveReaimsWhenThePointerTurns) {
  World_SetHoldStep(100);  // step 832; the press sets the re-aim interval to 30
  World_SetCharacterPosition(own_, 608, 96);  // cell 9,1
  Frame(20 * 64, 96, 1);
  os::headless::Advance(kHoldToMoveMs);
  Frame(20 * 64, 96, 1);
  ASSERT_TRUE(World_GetCursorState().holdToMove);
  Wire().clear();
  // The pointer turns south: a new aim once the countdown has run out, 832 pixels south (96 + 832).
  // Frames take their time (a frame's 16 ms): each aim's move request holds the hot keys
  // for 200 ms, which has run out by the next aim.
  int frames = 0;
  while (Wire().empty() && frames < 60) {
    Frame(608, 600, 1);
    os::headless::Advance(16);
    ++frames;
  }
  EXPECT_EQ(frames, 15);  // half the interval
  EXPECT_EQ(Wire(), CursorLines{"3197 9,14"});
  // Without a turn the next aim waits for the whole interval.
  Wire().clear();
  frames = 0;
  while (Wire().empty() && frames < 60) {
    Frame(608, 600, 1);
    os::headless::Advance(16);
    ++frames;
  }
  EXPECT_EQ(frames, 30);
}

std::vector<std::string>& Scripts() {
  static std::vector<std::string> names;
  return names;
}

TEST_F(WorldCursor, EnteringTheWorldRunsThePingHookEveryFiveSeconds) {
  Scripts().clear();
  Msg_SetRequestScriptHook([](const char* name, const std::int32_t*, std::int32_t) { Scripts().push_back(name); });
  ClientStateFlags = 0x20000;
  for (int i = 0; i < 11; ++i) {
    Frame(400, 400, 0);
    os::headless::Advance(1000);
  }
  ClientStateFlags = 0;
  for (int i = 0; i < 10; ++i) {
    Frame(400, 400, 0);
    os::headless::Advance(1000);
  }
  Msg_SetRequestScriptHook(nullptr);
  EXPECT_EQ(Scripts(), (CursorLines{"scmsg_P", "scmsg_P"}));  // 5 and 10 seconds into the entry
  EXPECT_EQ(Msg_GetActionFlags(), 0);
}

TEST_F(WorldCursor, RightDragChangesTheZoomPastTheDeadBand) {
  Frame(400, 400, 2);
  EXPECT_TRUE(World_GetCursorState().zoomDrag);
  const std::int32_t start = Win_View_GetZoomStep();
  Frame(400, 397, 2);  // within the dead band
  EXPECT_EQ(Win_View_GetZoomStep(), start);
  Frame(400, 390, 2);  // ten pixels up from the start
  EXPECT_EQ(Win_View_GetZoomStep(), start + 10);
  Frame(400, 396, 2);  // six down
  EXPECT_EQ(Win_View_GetZoomStep(), start + 4);
  Frame(400, 396, 0);
  EXPECT_FALSE(World_GetCursorState().zoomDrag);
  Frame(400, 300, 0);
  EXPECT_EQ(Win_View_GetZoomStep(), start + 4);
}

TEST_F(WorldCursor, RightClickOnACharacterStartsNoZoomDrag) {
  Spawn(kMonsterId, 800, 608, 40);
  Frame(800, 608, 2);
  EXPECT_FALSE(World_GetCursorState().zoomDrag);
  EXPECT_EQ(World_GetCursorState().characterId, kMonsterId);
}

TEST_F(WorldCursor, FreeCellTowardTheMover) {
  struct Case {
    const char* what;
    std::int32_t moverCol, moverRow, blockedCol, blockedRow;  // -1: nothing blocked
    std::int32_t expectCol, expectRow;
  };
  const Case cases[] = {
      {"mover left", 4, 9, -1, -1, 8, 9},
      {"mover below", 9, 14, -1, -1, 9, 10},
      {"mover below, first cell taken", 9, 14, 9, 10, 9, 11},
      {"mover on the diagonal", 12, 12, -1, -1, 10, 10},
      {"mover right, a row lower", 15, 10, -1, -1, 10, 10},
      {"mover above, a column left", 8, 3, -1, -1, 8, 8},
  };
  for (const Case& c : cases) {
    std::fill(cells_.begin(), cells_.end(), 0u);
    if (c.blockedCol >= 0) cells_[c.blockedRow * kGridW + c.blockedCol] = path::kBlocked;
    World_SetCharacterPosition(own_, c.moverCol * 64 + 32, c.moverRow * 64 + 32);
    const std::int32_t cell = Path_FindFreeCellToward(own_, 9, 9, 0);
    EXPECT_EQ(cell, c.expectCol << 16 | c.expectRow) << c.what;
  }
  World_SetCharacterPosition(own_, 9 * 64 + 32, 9 * 64 + 32);
  EXPECT_EQ(Path_FindFreeCellToward(own_, 9, 9, 0), -1);
  EXPECT_EQ(Path_FindFreeCellToward(nullptr, 9, 9, 0), -1);
  // The mover stands right next to the target on a taken cell: the first free cell of the
  // search lies beyond it, farther from the target than the mover, so there is none.
  std::fill(cells_.begin(), cells_.end(), 0u);
  cells_[9 * kGridW + 10] = path::kBlocked;
  World_SetCharacterPosition(own_, 10 * 64 + 32, 9 * 64 + 32);
  EXPECT_EQ(Path_FindFreeCellToward(own_, 9, 9, 0), -1);
}

TEST_F(WorldCursor, GroundSkillIsCastAtTheClickedPoint) {
  PutTestMagic(300, 6, 2, 5);
  Arm(300);
  Click(15 * 64 + 10, 9 * 64 + 20);
  const CastOrder& c = World_GetCastOrder();
  EXPECT_EQ(c.pendingSkill, 300);
  EXPECT_EQ(c.pendingCastTarget, 0);
  EXPECT_EQ(c.pendingCastX, 15 * 64 + 10);
  EXPECT_EQ(c.pendingCastY, 9 * 64 + 20);
  EXPECT_EQ(Armed(), 0);  // disarmed
  EXPECT_TRUE(Wire().empty());
}

TEST_F(WorldCursor, TargetedSkillIsCastOnTheClickedCharacter) {
  PutTestMagic(301, 0, 1, 5);
  Spawn(kMonsterId, 800, 608, 40);
  Arm(301);
  Click(800, 608);
  EXPECT_EQ(World_GetCastOrder().pendingSkill, 301);
  EXPECT_EQ(World_GetCastOrder().pendingCastTarget, kMonsterId);
  EXPECT_EQ(World_GetCastOrder().pendingAttack, 0);
}

TEST_F(WorldCursor, SkillClickOnTheChatCornerCastsOnThePlayer) {
  PutTestMagic(302, 2, 1, 5);
  SceneObject* chat = Obj_Create(0, 0, 0, 0);
  Obj_PushHitRect(chat, 0, 622, 259, 767);
  Arm(302);
  Click(100, 700);
  EXPECT_EQ(World_GetCastOrder().pendingSkill, 302);
  EXPECT_EQ(World_GetCastOrder().pendingCastTarget, worldtest::kOwnId);
  EXPECT_EQ(World_GetCastOrder().pendingCastX, 608);
  Obj_ClearHitRects();
}

TEST_F(WorldCursor, RightClickDisarmsTheSkill) {
  PutTestMagic(300, 6, 2, 5);
  Arm(300);
  Frame(400, 400, 2);
  EXPECT_EQ(Armed(), 0);
  Frame(400, 400, 0);
  Click(15 * 64 + 10, 9 * 64 + 20);  // then a plain ground click walks
  EXPECT_EQ(Wire(), CursorLines{"3197 15,9"});
}

TEST_F(WorldCursor, GroundCursorFrames) {
  // Before a map is loaded only the origin lies on the map.
  std::int32_t scale = 0;
  EXPECT_EQ(World_GroundCursorFrame(100, 100, &scale), -1);
  EXPECT_EQ(World_GroundCursorFrame(0, 0, &scale), 0);
  EXPECT_EQ(scale, 0x10000);
  cells_[0] = path::kWall;
  EXPECT_EQ(World_GroundCursorFrame(0, 0, nullptr), -1);
  cells_[0] = 0;
  // An area skill: in reach (20 cells) the set 4, out of reach (2 cells) the set 5, scaled by the area.
  PutTestMagic(303, 6, 2, 20);
  SetTestMagicArea(303, 3);
  Arm(303);
  EXPECT_EQ(World_GroundCursorFrame(0, 0, &scale), 16);
  EXPECT_EQ(scale, 0x12000);
  PutTestMagic(303, 6, 2, 2);
  EXPECT_EQ(World_GroundCursorFrame(0, 0, &scale), 22);
  SetTestMagicArea(303, 0);
  EXPECT_EQ(World_GroundCursorFrame(0, 0, &scale), 8);  // a plain armed skill: set 1
}

TEST_F(WorldCursor, CursorSetsAnimateAndRestart) {
  Hud_SetCursorSet(3);
  EXPECT_EQ(Hud_GetCursorFrame(3), 12);
  for (int i = 0; i < 10; ++i) Hud_StepCursorAnimations();
  EXPECT_EQ(Hud_GetCursorFrame(3), 13);
  EXPECT_EQ(Hud_GetCursorFrame(0), 4);  // another set starts at its first frame
  for (int i = 0; i < 24; ++i) Hud_StepCursorAnimations();
  EXPECT_EQ(Hud_GetCursorFrame(0), 4);  // four frames of six: round again
  EXPECT_EQ(Hud_GetTargetMarkFrame(), 8 + ((34 / 6) & 3));
  EXPECT_EQ(Hud_GetNameBarFrame(), 1);
  EXPECT_EQ(Hud_AreaCursorScale(1), 0x8000);
  EXPECT_EQ(Hud_AreaCursorScale(8), 0x2C000);
  EXPECT_EQ(Hud_AreaCursorScale(9), 0x10000);
}

// A player's name label floats above the figure's own box: the pointer on the label's pixels
// picks the player, also while the plate the hover brings up covers the label, and no longer
// once the label is not drawn.
TEST_F(WorldCursor, ThePointerOnAPlayersNameLabelPicksThePlayer) {
  ASSERT_NE(Gfx_InitDrawList(0, 1 << 20), 0);
  Gfx_SetScreenSize(1024, 768);
  ASSERT_NE(Gfx_SetDrawListScreenSize(1024, 768), 0);
  constexpr std::int32_t kRiderId = 2000;
  SceneObject* rider = Spawn(kRiderId, 1200, 608, 0, 0, "Rider");
  ASSERT_NE(rider, nullptr);
  App_SetQuickToggle(1);  // other players' labels shown
  const auto draw = [&] {
    Gfx_ResetDrawList();
    rider->stateFlags &= ~char_objects::kHiddenThisFrame;  // in view this frame
    World_DrawOverhead(rider);
  };
  draw();
  OverheadAnchor a{};
  ASSERT_TRUE(World_OverheadAnchor(rider, &a));
  const std::int32_t lx = a.x, ly = a.headY - 18;  // the middle of the label
  // The same pointer point on the ground alone finds nobody: only the label can pick him.
  App_SetQuickToggle(0);
  draw();
  Frame(lx, ly, 0);
  EXPECT_EQ(World_GetCursorState().characterId, 0);
  App_SetQuickToggle(1);
  draw();
  Frame(lx, ly, 0);
  EXPECT_EQ(World_GetCursorState().characterId, kRiderId);
  draw();  // now flagged: the plate is drawn over the label
  Frame(lx, ly, 0);
  EXPECT_EQ(World_GetCursorState().characterId, kRiderId);
  Frame(lx + 200, ly, 0);  // off the label
  EXPECT_EQ(World_GetCursorState().characterId, 0);
  draw();
  rider->stateFlags |= char_objects::kHiddenThisFrame;  // culled: no label, no pick
  World_DrawOverhead(rider);
  Frame(lx, ly, 0);
  EXPECT_EQ(World_GetCursorState().characterId, 0);
  App_SetQuickToggle(0);
  Gfx_FreeDrawList();
}

}  // namespace
