// Legs of character movement: speeds, directions, arrival, jumps, pushes and a leg cut by an order.

#include "client/world/character_motion.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "client/world/character_actions.h"
#include "client/world/character_objects.h"
#include "tests/client/world/world_character_fixture.h"
#include "tests/client/world/own_soldiers.h"

namespace {

using worldtest::WorldCharacters;

class CharacterMovement : public WorldCharacters {};

TEST(CharacterMovementSpeed, SpeedClasses) {
  const struct {
    std::int32_t speed, speedClass;
  } cases[] = {{0, 4}, {119, 4}, {120, 4}, {139, 4}, {140, 3}, {159, 3}, {160, 2}, {259, 2}, {260, 1}, {900, 1}};
  for (const auto& c : cases) EXPECT_EQ(World_SpeedClass(c.speed), c.speedClass) << c.speed;
}

struct LegCase {
  const char* name;
  std::int32_t x, y;                      // where the character stands
  std::int32_t fromX, fromY, toX, toY;    // the announced leg
  std::int32_t kind, speed;
  std::uint16_t body;                     // 0: a player-like character
  std::uint16_t mount;
  std::int32_t prepared;                  // World_PrepareWalk's answer
  std::int32_t frames;                    // frames until the leg ends (0: none)
  std::int32_t action, facing;            // the walk animation asked for (action 255: none)
};

const LegCase kLegs[] = {
    // name                      pos        leg from -> to         kind sp  body mnt prep frames act fac
    {"walk right",               100, 100,  100, 100, 300, 100,    0, 200,  0, 0, 1, 20,  8, 1},
    {"walk left",                300, 100,  300, 100, 100, 100,    0, 200,  0, 0, 1, 20,  8, 5},
    {"walk straight down",       100, 100,  100, 100, 100, 300,    0, 200,  0, 0, 1, 20,  8, 0},
    {"diagonal at speed 100",    0, 0,      0, 0, 300, 400,        0, 100,  0, 0, 1, 100, 8, 1},
    {"monster walks with 7",     100, 100,  100, 100, 300, 100,    0, 200, 40, 0, 1, 20,  7, 1},
    {"kind 1 walks with 7",      100, 100,  100, 100, 300, 100,    1, 200,  0, 0, 1, 20,  7, 1},
    {"push back plays action 4", 100, 100,  100, 100, 300, 100,    2, 200,  0, 0, 1, 20,  4, 1},
    {"mounted start faces 0",    100, 100,  100, 100, 300, 100,    0, 200,  0, 9, 1, 20,  8, 0},
    {"start equals target",      0, 100,    200, 100, 200, 100,    0, 200,  0, 0, 1, 20,  8, 1},
    {"halfway keeps the time",   200, 100,  100, 100, 300, 100,    0, 200,  0, 0, 1, 20,  8, 1},
    {"far off jumps to start",   5000, 100, 100, 100, 300, 100,    0, 200,  0, 0, 1, 20,  8, 5},
    {"speed 0 stays",            100, 100,  100, 100, 300, 100,    0, 0,    0, 0, 2, 0, 255, 0},
    {"zero-length leg stays",    100, 100,  100, 100, 100, 100,    0, 200,  0, 0, 2, 0, 255, 0},
    {"already at the target",    300, 100,  100, 100, 300, 100,    0, 200,  0, 0, 2, 0,   0, 5},
};

TEST_F(CharacterMovement, LegCases) {
  for (const LegCase& c : kLegs) {
    SCOPED_TRACE(c.name);
    SceneObject* o = Spawn(worldtest::kMonsterId, c.x, c.y, c.body);
    ASSERT_NE(o, nullptr);
    Rec(o)->mountItem = c.mount;
    World_StartWalk(o, c.fromX, c.fromY, c.toX, c.toY, c.kind, c.speed);
    EXPECT_EQ(World_GetCharacterState(o), charstate::kWalk);
    EXPECT_EQ(World_PrepareWalk(o, 0), c.prepared);
    EXPECT_EQ(+Rec(o)->action, c.action);
    if (c.prepared == 1) {
      EXPECT_EQ(+Rec(o)->facing, c.facing);
    }
    if (c.frames > 0) {
      std::int32_t steps = 0, ended = 0;
      while (!ended && steps < 100000) {
        ended = World_StepWalk(o, 0);
        ++steps;
      }
      EXPECT_EQ(steps, c.frames);
      EXPECT_EQ(World_PosX(o), c.toX);
      EXPECT_EQ(World_PosY(o), c.toY);
      // An ordinary walker stands again on arrival; its state word is left to the machine.
      if (c.kind != kLegPush) {
        EXPECT_EQ(+Rec(o)->action, 0);
      }
      EXPECT_EQ(World_GetCharacterState(o), charstate::kWalk);
    }
    World_DestroyCharacterObject(o, worldtest::kMonsterId);
  }
}

TEST_F(CharacterMovement, MountedStartTurnsToItsFacingAfterThirtyFrames) {
  SceneObject* o = Spawn(worldtest::kMonsterId, 100, 100);
  Rec(o)->mountItem = 9;
  World_StartWalk(o, 100, 100, 1100, 100, 0, 200);
  ASSERT_EQ(World_PrepareWalk(o, 0), 1);
  EXPECT_EQ(World_GetStartDelay(o), 31);
  for (int i = 0; i < 29; ++i) World_StepWalk(o, 0);
  EXPECT_EQ(+Rec(o)->facing, 0);
  World_StepWalk(o, 0);
  EXPECT_EQ(+Rec(o)->facing, 1);
  Rec(o)->unknown12 = 5;  // a soldier starts at once
  World_SetStartDelay(o, 0);
  World_PrepareWalk(o, 0);
  EXPECT_EQ(World_GetStartDelay(o), 1);
}

// While a mounted start turns the figure round, a leg against the way it faces shows the
// animation's last frame; once the start delay is over, or when the leg runs the way the figure
// faces, or without a mount, the animation shows as it runs.
TEST_F(CharacterMovement, AMountedStartAgainstItsFacingShowsTheTurnFrame) {
  struct Case {
    std::uint8_t facing;
    std::int32_t toX;
    std::uint16_t mount;
    bool turning;
  };
  const Case cases[] = {
      {5, 1100, 9, true},    // faces left, walks right
      {1, -900, 9, true},    // faces right, walks left
      {1, 1100, 9, false},   // walks the way it faces
      {5, -900, 9, false},
      {5, 1100, 0, false},   // no mount: no start delay
      {3, 1100, 9, false},   // faces up: no side to run against
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "facing " << +c.facing << " to " << c.toX << " mount " << c.mount);
    SceneObject* o = Spawn(worldtest::kMonsterId, 100, 100);
    Rec(o)->mountItem = c.mount;
    Rec(o)->facing = c.facing;
    World_StartWalk(o, 100, 100, c.toX, 100, 0, 200);
    ASSERT_EQ(World_PrepareWalk(o, 0), 1);
    EXPECT_EQ(World_ShowsTurnFrame(o), c.turning);
    for (int i = 0; i < 29; ++i) World_StepWalk(o, 0);
    EXPECT_EQ(World_ShowsTurnFrame(o), c.turning);
    World_StepWalk(o, 0);  // the start delay is over: the figure turns to its leg
    EXPECT_FALSE(World_ShowsTurnFrame(o));
    World_DestroyCharacterObject(o, worldtest::kMonsterId);
  }
}

TEST_F(CharacterMovement, MachineWalksAndStandsAgain) {
  SceneObject* o = Spawn(worldtest::kMonsterId, 100, 100, 40);
  World_StartWalk(o, 100, 100, 300, 100, 0, 200);
  int frames = 0;
  while (World_GetCharacterState(o) == charstate::kWalk && frames < 100) {
    World_UpdateCharacterState(o, 1);
    ++frames;
  }
  EXPECT_EQ(frames, 21);  // 20 frames of walking, then the end step
  EXPECT_EQ(World_PosX(o), 300);
  // The footprint follows the character.
  EXPECT_NE(Path_GetCellFlags(300 + 5, 100 + 5) & path::kFootprints, 0u);
  EXPECT_EQ(Path_GetCellFlags(100 + 5, 100 + 5) & path::kFootprints, 0u);
}

struct StateCase {
  const char* name;
  std::int32_t state, step;
  bool soldier, activeTarget;
  std::int32_t asked;
  std::int32_t state2, step2;
};

const StateCase kStates[] = {
    {"standing starts walking", 0, 1, false, false, 20, 20, 0},
    {"walking restarts its leg", 20, 1, false, false, 20, 20, 0},
    {"dead body is pushed", 30, 3, false, false, 20, 30, 10},
    {"dead body pushed once", 30, 11, false, false, 20, 30, 11},
    {"attack order keeps approaching", 60, 1, false, true, 20, 60, 2},
    {"late attack step goes to 12", 60, 11, false, true, 20, 60, 12},
    {"soldier attack order", 60, 0, true, false, 20, 60, 2},
    {"attack state without target walks", 60, 1, false, false, 20, 20, 0},
    {"same non-zero state unchanged", 50, 3, false, false, 50, 50, 3},
    {"stand again resets the step", 0, 1, false, false, 0, 0, 0},
    {"attack action restarts", 40, 2, false, false, 40, 40, 0},
};

TEST_F(CharacterMovement, StateChangeRules) {
  for (const StateCase& c : kStates) {
    SCOPED_TRACE(c.name);
    SceneObject* o = Spawn(c.soldier ? worldtest::kSoldierId : worldtest::kMonsterId, 0, 0, 40);
    ASSERT_NE(o, nullptr);
    World_GetCastOrder().activeAttackTarget = c.activeTarget ? 5 : 0;
    World_SetStateWord(o, c.state, c.step);
    World_SetCharacterState(o, c.asked);
    EXPECT_EQ(World_GetCharacterState(o), c.state2);
    EXPECT_EQ(World_GetCharacterStep(o), c.step2);
    World_DestroyCharacterObject(o, World_GetObjectOwner(o));
  }
}

TEST_F(CharacterMovement, OwnCharacterKeepsItsAttackAnimationAgainstAWalk) {
  SceneObject* own = SpawnOwn(100, 100);
  World_SetStateWord(own, charstate::kAttackAction, 1);
  World_StartWalk(own, 100, 100, 300, 100, 0, 200);
  EXPECT_EQ(World_GetCharacterState(own), charstate::kAttackAction);
  World_StartWalk(own, 100, 100, 300, 100, kLegPush, 200);  // a knock-back always plays
  EXPECT_EQ(World_GetCharacterState(own), charstate::kWalk);
  World_StartWalk(own, 100, 100, 300, 100, 0, 0);  // speed 0 just stands
  EXPECT_EQ(World_GetCharacterState(own), charstate::kStand);
}

TEST_F(CharacterMovement, LegCutByANewAttackOrder) {
  SceneObject* own = SpawnOwn(100, 100);
  Spawn(worldtest::kMonsterId, 1000, 100, 40);
  World_StartWalk(own, 100, 100, 900, 100, 0, 200);
  World_UpdateCharacterState(own, 0);  // prepares and takes the first step
  ASSERT_EQ(World_GetCharacterState(own), charstate::kWalk);
  ASSERT_EQ(World_GetCharacterStep(own), 1);
  EXPECT_EQ(World_SetAttackOrder(worldtest::kMonsterId), 1);
  EXPECT_EQ(World_GetCharacterState(own), charstate::kAttackOrder);
  EXPECT_EQ(World_GetCharacterStep(own), 3);
  EXPECT_EQ(World_GetCastOrder().orderCounter, 25);
  // The walk goes on as the order's approach until the target is in reach.
  const std::int32_t x = World_PosX(own);
  World_UpdateCharacterState(own, 0);
  EXPECT_GT(World_PosX(own), x);
}

TEST_F(CharacterMovement, PositionsCountdownAndOwnHitBox) {
  SceneObject* own = SpawnOwn(640, 640);
  World_SetActionCountdown(own, 50000);
  EXPECT_EQ(World_GetActionCountdown(nullptr), kMaxActionCountdown);
  SceneObject* hit = nullptr;
  EXPECT_EQ(World_OwnCharacterAt(650, 600, &hit), worldtest::kOwnId);
  EXPECT_EQ(hit, own);
  EXPECT_EQ(World_OwnCharacterAt(650, 900, &hit), 0);
  World_SetStateWord(own, charstate::kWalk, 1);
  World_SetCharacterPosition(own, 700, 640);
  EXPECT_EQ(World_GetCharacterStep(own), 0);  // the leg restarts from there
  World_SetStateWord(own, charstate::kDead, 0);
  World_SetCharacterPosition(own, 10, 10);
  EXPECT_EQ(World_PosX(own), 700);
  World_SetStateWord(own, charstate::kStand, 0);
  World_PlaceCharacterAt(own, 128, 128);
  EXPECT_EQ(World_GetCharacterFields(own)->legTargetX, 128);
  EXPECT_NE(Path_GetCellFlags(133, 133) & path::kFootprints, 0u);
}

TEST_F(CharacterMovement, ApproachAimsAtAWalkingTargetsLegEnd) {
  SceneObject* own = SpawnOwn(640, 640);
  SceneObject* target = Spawn(worldtest::kMonsterId, 2560, 640, 40);
  std::int32_t cell[2] = {0, 0};
  // Standing: the cell is found next to the target.
  ASSERT_EQ(World_FindApproachCell(own, target, 2560, 640, 0, 1, 1, 1, cell), 1);
  EXPECT_LE(std::abs(cell[0] - 2560), 192);
  // Walking toward the own character: its leg end lies nearer, so that is where to go.
  World_StartWalk(target, 2560, 640, 1280, 700, 0, 200);
  ASSERT_EQ(World_FindApproachCell(own, target, 2560, 640, 0, 1, 1, 1, cell), 1);
  EXPECT_LE(std::abs(cell[0] - 1280), 192);
  // Walking across far away behind the target: the target itself is aimed at.
  World_StartWalk(target, 2560, 640, 2600, 3000, 0, 200);
  ASSERT_EQ(World_FindApproachCell(own, target, 2560, 640, 0, 1, 1, 1, cell), 1);
  EXPECT_LE(std::abs(cell[1] - 640), 192);
}

TEST_F(CharacterMovement, SoldierOrderStates) {
  SceneObject* s = Spawn(worldtest::kSoldierId, 0, 0, 40);
  const struct {
    std::int32_t state, step, kind, state2, step2, result;
  } cases[] = {
      {20, 1, 60, 60, 3, 1}, {20, 2, 70, 70, 4, 1}, {20, 0, 60, 60, 2, 1}, {30, 0, 60, 30, 0, 0},
      {60, 3, 70, 70, 3, 1}, {70, 2, 60, 60, 2, 1}, {0, 1, 60, 60, 0, 1},  {60, 5, 60, 60, 5, 1},
  };
  for (const auto& c : cases) {
    World_SetStateWord(s, c.state, c.step);
    EXPECT_EQ(World_SetSoldierOrderState(s, c.kind), c.result);
    EXPECT_EQ(World_GetCharacterState(s), c.state2);
    EXPECT_EQ(World_GetCharacterStep(s), c.step2);
  }
}

// ---- the character words every part shares (flags, turn counter, start delay, leg kind) ----

constexpr std::int32_t kMoveSword = 502;  // an item the attack table knows (weapon kind 7)

bool SwordOnly(std::int32_t code, ActionItemInfo* out) {
  if (code != kMoveSword) return false;
  *out = ActionItemInfo{0, 0x40000u, 0, 0, 0, 0};
  return true;
}

class CharacterWords : public WorldCharacters {
 protected:
  void TearDown() override {
    World_SetActionItemReader(nullptr);
    WorldCharacters::TearDown();
  }
};

TEST_F(CharacterWords, AMonsterOfBody806IsNeverDrawn) {
  SceneObject* o = Spawn(worldtest::kMonsterId, 640, 640, 806);
  ASSERT_NE(o, nullptr);
  EXPECT_NE(World_GetCharacterFlags(o) & charflag::kNeverDrawn, 0u);
  EXPECT_EQ(World_CullCharacter(o, 0, 0, 0), 1);
  EXPECT_NE(o->stateFlags & char_objects::kHiddenThisFrame, 0u);
  EXPECT_NE(Rec(o)->stateFlags & char_objects::kRecordHidden, 0u);
}

TEST_F(CharacterWords, AMountedAttackFacingAwayTurnsOnlyUntilTheOrdersCountTheTurnDown) {
  World_SetActionItemReader(SwordOnly);
  SceneObject* own = SpawnOwn(640, 640);
  // The own sprite shows the own record, whose facing byte the orders flip.
  GameState* s = State_GetGameState();
  WorldCharacter& head = s->own.head;
  Shape_AttachOwner(own, &head);
  head.mountItem = 700;
  const std::uint16_t sword = kMoveSword;
  std::memcpy(reinterpret_cast<std::uint8_t*>(&head) + char_fields::kWeaponOffset, &sword, 2);
  head.facing = 1;
  head.action = 0;
  ASSERT_NE(Spawn(worldtest::kMonsterId, 704, 640, 40), nullptr);
  // The server's attack faces the other way: the rider turns first.
  ASSERT_EQ(World_SetCharacterAction(own, 9, 0, 5), 1);
  EXPECT_EQ(+head.action, 16);
  EXPECT_EQ(World_GetTurnCounter(own), 2);
  // Each attack sent in reach counts the turn down; at 0 the rider faces the other way.
  for (int round = 0; round < 2; ++round) {
    World_SetStateWord(own, charstate::kStand, 1);
    World_SetAttackOrder(worldtest::kMonsterId);
    World_UpdateCharacterState(own, 0);
    ASSERT_FALSE(worldtest::Sent().empty());
    EXPECT_EQ(worldtest::Sent().back(), "attack 100000001 0");
  }
  EXPECT_EQ(World_GetTurnCounter(own), 0);
  EXPECT_EQ(+head.facing, 5);
  // The next attack that way plays from the weapon's table instead of turning again.
  World_SetStateWord(own, charstate::kStand, 1);
  ASSERT_EQ(World_SetCharacterAction(own, 9, 0, 5), 1);
  EXPECT_NE(+head.action, 16);
  EXPECT_EQ(World_GetCharacterState(own), charstate::kAttackAction);
}

TEST_F(CharacterWords, AnActionOnAPlayerLikeCharacterEndsItsMountedStart) {
  const struct {
    const char* name;
    std::uint16_t body;
    std::int32_t action, delay;
  } cases[] = {
      {"player hit", 0, 4, 0},
      {"player attack", 0, 9, 0},
      {"player cast", 0, 25, 0},
      {"monster hit", 40, 4, 31},  // only player-like characters end the start early
  };
  std::int32_t id = 4000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* o = Spawn(++id, 100, 100, c.body);
    ASSERT_NE(o, nullptr);
    Rec(o)->mountItem = 9;
    World_StartWalk(o, 100, 100, 1100, 100, 0, 200);
    ASSERT_EQ(World_PrepareWalk(o, 0), 1);
    ASSERT_EQ(World_GetStartDelay(o), 31);
    EXPECT_EQ(World_GetLegKind(o), kLegWalk);
    ASSERT_EQ(World_SetCharacterAction(o, c.action, 0, 1), 1);
    EXPECT_EQ(World_GetStartDelay(o), c.delay);
  }
}

TEST_F(CharacterWords, TheOwnSoldierBitReachesTheMinimap) {
  worldtest::GiveOwnSoldier(0, worldtest::kSoldierId);
  WorldCharacter r{};
  r.id = worldtest::kSoldierId;
  r.bodyCode = 40;
  r.sizeCells = 1;
  r.occupancyClass = 1;
  SceneObject* mine = World_CreateCharacterObject(640, 640, worldtest::kSoldierId, 40, &r);
  ASSERT_NE(mine, nullptr);
  EXPECT_NE(World_GetCharacterFlags(mine) & kCharFlagOwnSoldier, 0u);
  const MinimapDot d = World_CharacterMinimapDot(mine);
  EXPECT_TRUE(d.draw);
  EXPECT_EQ(d.colour, 0x06DA);
  EXPECT_EQ(d.w, 3);
  EXPECT_EQ(d.h, 3);
  EXPECT_EQ(d.style, 2);
  // Somebody else's soldier, outside a war and not hostile, gets no dot.
  r.id = worldtest::kSoldierId + 1;
  SceneObject* theirs = World_CreateCharacterObject(704, 640, r.id, 40, &r);
  ASSERT_NE(theirs, nullptr);
  EXPECT_EQ(World_GetCharacterFlags(theirs) & kCharFlagOwnSoldier, 0u);
  EXPECT_FALSE(World_CharacterMinimapDot(theirs).draw);
}

TEST_F(CharacterWords, BindingStartsTheWordsAfresh) {
  SceneObject* o = Spawn(worldtest::kMonsterId, 100, 100, 40);
  ASSERT_NE(o, nullptr);
  World_SetCharacterFlags(o, 0xFFFFFFFFu);
  World_SetStartDelay(o, 7);
  World_SetLegKind(o, 2);
  World_DestroyCharacterObject(o, worldtest::kMonsterId);
  SceneObject* again = Spawn(worldtest::kMonsterId, 100, 100, 40);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(World_GetCharacterFlags(again) & ~(charflag::kSpecial1 | charflag::kSpecial2 | charflag::kSpecial8 |
                                                 charflag::kNeverPicked),
            0u);
  EXPECT_EQ(World_GetStartDelay(again), 0);
  EXPECT_EQ(World_GetLegKind(again), 0);
}

}  // namespace
