// The player's orders becoming requests, and own soldiers' commands.

#include "client/world/orders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/tables/client_flags.h"
#include "client/tables/character_records.h"
#include "client/tables/stage_table.h"
#include "client/world/character_table.h"
#include "tests/client/world/world_character_fixture.h"
#include "tests/client/world/own_soldiers.h"

namespace {

using worldtest::kMonsterId;
using worldtest::kOwnId;
using worldtest::kSoldierId;
using worldtest::Sent;

class OwnCharacterOrders : public worldtest::WorldCharacters {
 protected:
  void SetUp() override {
    WorldCharacters::SetUp();
    own_ = SpawnOwn(640, 640);
  }
  void TearDown() override {
    WorldCharacters::TearDown();
  }
  void Frames(int n, SceneObject* o = nullptr) {
    for (int i = 0; i < n; ++i) World_UpdateCharacterState(o ? o : own_, o && o != own_ ? 1 : 0);
  }
  std::vector<std::string> Take() {
    std::vector<std::string> sent = Sent();
    Sent().clear();
    return sent;
  }
  SceneObject* own_ = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(OwnCharacterOrders, GroundClickSendsAMove) {
  World_SetWalkTarget(960, 704);
  Frames(1);
  EXPECT_EQ(Take(), Lines{"move 960 704"});
  Frames(5);
  EXPECT_TRUE(Take().empty());
}

TEST_F(OwnCharacterOrders, AttackInReachIsSentAndHeld) {
  Spawn(kMonsterId, 704, 640, 40);
  World_SetAttackOrder(kMonsterId);
  EXPECT_EQ(World_HasOrder(), 1);
  Frames(1);
  EXPECT_EQ(Take(), Lines{"attack 100000001 0"});
  EXPECT_EQ(World_GetCharacterState(own_), charstate::kAttackSent);
  EXPECT_EQ(World_HasOrder(), 0);
  Frames(300);
  EXPECT_EQ(World_GetCharacterState(own_), charstate::kAttackSent);
  Frames(1);
  EXPECT_EQ(World_GetCharacterState(own_), charstate::kStand);
}

// The carried weapon decides whether an attack may go out: it needs an item record (bare hands
// and codes above the table have none; a code no block filled is an empty record), a bow (type
// 0x2000000) its arrows in words 2759 and 2771, a crossbow (0x4000000) its bolts in word 2909.
struct WeaponCase {
  const char* name;
  std::uint16_t weapon;
  std::uint32_t type;  // of the weapon's record (no record for codes other than 601)
  std::uint16_t arrows1, arrows2, bolts;
  bool attacks;
};
const WeaponCase kWeaponCases[] = {
    {"bare hands", 0, 0, 0, 0, 0, false},
    {"no item record above the table", 65001, 0, 0, 0, 0, false},
    {"a code no block filled", 777, 0, 0, 0, 0, true},
    {"sword", 601, 0x1, 0, 0, 0, true},
    {"plain record", 601, 0, 0, 0, 0, true},
    {"bow without arrows", 601, 0x2000000, 0, 9, 0, false},
    {"bow with arrows", 601, 0x2000000, 8, 9, 0, true},
    {"crossbow without bolts", 601, 0x4000000, 8, 9, 0, false},
    {"crossbow with bolts", 601, 0x4000000, 0, 0, 5, true},
};

TEST_F(OwnCharacterOrders, WeaponRuleDecidesTheAttack) {
  SceneObject* monster = Spawn(kMonsterId, 704, 640, 40);
  ASSERT_NE(monster, nullptr);
  auto* gs = reinterpret_cast<std::uint8_t*>(State_GetGameState());
  for (const WeaponCase& c : kWeaponCases) {
    ItemRecord weapon;
    weapon.code = 601;
    weapon.type = c.type;
    Tbl_PutItemRecord(weapon);
    worldtest::SetOwnWeapon(c.weapon);
    std::memcpy(gs + 2759, &c.arrows1, 2);
    std::memcpy(gs + 2771, &c.arrows2, 2);
    std::memcpy(gs + 2909, &c.bolts, 2);
    World_SetCharacterState(own_, charstate::kStand);
    World_SetAttackOrder(kMonsterId);
    Frames(1);
    const Lines sent = Take();
    EXPECT_EQ(sent == Lines{"attack 100000001 0"}, c.attacks) << c.name;
    EXPECT_EQ(World_GetCharacterState(own_), c.attacks ? charstate::kAttackSent : charstate::kStand) << c.name;
    World_ClearSelection();
  }
}

TEST_F(OwnCharacterOrders, RefusedAttackWaitsSixtyFrames) {
  Spawn(kMonsterId, 704, 640, 40);
  worldtest::AttackAnswer() = 0;
  World_SetAttackOrder(kMonsterId);
  Frames(1);
  EXPECT_EQ(World_GetCharacterState(own_), charstate::kCastSent);
  EXPECT_EQ(World_GetCastOrder().orderCounter, 60);
}

TEST_F(OwnCharacterOrders, FarTargetIsApproached) {
  Spawn(kMonsterId, 2560, 640, 40);
  World_SetAttackOrder(kMonsterId);
  Frames(1);
  const Lines sent = Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].rfind("move ", 0), 0u) << sent[0];
  EXPECT_EQ(World_GetCharacterState(own_), charstate::kAttackOrder);
  EXPECT_EQ(World_GetCharacterStep(own_), 1);
  // The server's walk becomes the order's approach.
  World_StartWalk(own_, 640, 640, 2400, 640, 0, 400);
  EXPECT_EQ(World_GetCharacterState(own_), charstate::kAttackOrder);
  EXPECT_EQ(World_GetCharacterStep(own_), 2);
  for (int i = 0; i < 200 && World_GetCharacterState(own_) == charstate::kAttackOrder; ++i) Frames(1);
  EXPECT_EQ(World_GetCharacterState(own_), charstate::kAttackSent);
  const Lines later = Take();
  ASSERT_FALSE(later.empty());
  EXPECT_EQ(later.back(), "attack 100000001 0");
}

// A large target (flag 0x10000000) is attacked from three cells even with a reach of one.
TEST_F(OwnCharacterOrders, LargeTargetIsAttackedFromThreeCells) {
  reinterpret_cast<std::uint8_t*>(State_GetGameState())[2721] = 1;  // the own attack range, in cells
  // A monster of the first kind is fought on a war stage while the war is on.
  StageRecord war;
  war.code = 7;
  war.stageMode = 1;
  ASSERT_TRUE(Tbl_PutStageRecord(war));
  World_SetStageForTest(7);
  State_GetGameState()->warSwitch = 1;
  Spawn(kMonsterId, 640 + 3 * 64, 640, 40, 0x10000000u);
  World_SetAttackOrder(kMonsterId);
  Frames(1);
  EXPECT_EQ(Take(), Lines{"attack 100000001 0"});
  EXPECT_EQ(World_GetCharacterState(own_), charstate::kAttackSent);
  Tbl_ClearStageTable();
}

TEST_F(OwnCharacterOrders, DeadOrVanishedTargetFailsTheOrder) {
  SceneObject* m = Spawn(kMonsterId, 704, 640, 40);
  Rec(m)->stateFlags |= recflag::kDead;
  World_SetAttackOrder(kMonsterId);
  Frames(1);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(World_GetCharacterState(own_), charstate::kStand);
  EXPECT_EQ(World_GetCastOrder().activeAttackTarget, 0);
  World_SetAttackOrder(kMonsterId + 5);  // nobody in view has that id
  Frames(2);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(World_GetCharacterState(own_), charstate::kStand);
}

TEST_F(OwnCharacterOrders, StallClickOnATalkNpcTalks) {
  WorldCharacter r{};
  World_CreateCharacterObject(704, 640, kMonsterId, 40, &r);
  App_SetStateFlags(0x10000);
  World_SetAttackOrder(kMonsterId);
  Frames(1);
  EXPECT_EQ(Take(), Lines{"npc-talk 100000001"});
  EXPECT_EQ(World_GetCharacterState(own_), charstate::kStand);
}

// A talk NPC beyond five cells: the order asks to walk next to it, the server's walk becomes the
// order's approach, and the talk goes out when the walk ends (it used to walk on the spot for
// ever, so the player stopped one walk short and never talked). A walk with nothing left to walk
// ends it at once as well.
class FarTalk : public OwnCharacterOrders, public ::testing::WithParamInterface<bool> {};

TEST_P(FarTalk, TheTalkGoesOutWhenTheWalkEnds) {
  const bool walkNowhere = GetParam();
  const std::int32_t npcX = 640 + 10 * 64;
  WorldCharacter r{};
  r.side = Rec(own_)->side;  // the player's side: the relation rules forbid attacking it
  World_CreateCharacterObject(npcX, 640, kMonsterId, 40, &r);
  World_SetAttackOrder(kMonsterId);
  Frames(2);  // the first frame finds the target friendly, the second asks for the walk
  const Lines sent = Take();
  ASSERT_EQ(sent.size(), 1u);
  std::int32_t x = 0, y = 0;
  ASSERT_EQ(std::sscanf(sent[0].c_str(), "move %d %d", &x, &y), 2) << sent[0];
  EXPECT_LE(std::abs(x - npcX), 5 * 64);
  EXPECT_EQ(World_GetCharacterStep(own_), 11);
  const std::int32_t fromX = World_PosX(own_), fromY = World_PosY(own_);
  World_StartWalk(own_, fromX, fromY, walkNowhere ? fromX : x, walkNowhere ? fromY : y, 0, 400);
  EXPECT_EQ(World_GetCharacterStep(own_), 12);
  for (int i = 0; i < 400 && World_GetCharacterState(own_) == charstate::kAttackOrder; ++i) Frames(1);
  EXPECT_EQ(Take(), Lines{"npc-talk 100000001"});
  EXPECT_EQ(World_GetCharacterState(own_), charstate::kStand);
}

INSTANTIATE_TEST_SUITE_P(OwnCharacterOrders, FarTalk, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "NothingToWalk" : "AWalk"; });

// A stall is kept by a player, a character with a body that the order could attack: the sign's
// click visits it instead.
TEST_F(OwnCharacterOrders, StallClickOnAPlayerNeverAttacks) {
  Spawn(kMonsterId, 704, 640, 40);
  App_SetStateFlags(0x10000);
  World_SetAttackOrder(kMonsterId);
  Frames(3);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(World_GetCharacterState(own_), charstate::kStand);
  EXPECT_EQ(ClientStateFlags & 0x10000u, 0u);
  EXPECT_EQ(World_GetCastOrder().activeAttackTarget, 0);
}

TEST_F(OwnCharacterOrders, AreaSkillIsCastAtOnce) {
  PutTestMagic(300, 6, 1, 1);
  World_SetCastOrder(0, 3000, 3000, 300, 2);
  Frames(1);
  EXPECT_EQ(Take(), Lines{"cast 300 2 0 3000 3000 0"});
  EXPECT_EQ(World_GetCharacterState(own_), charstate::kCastSent);
  EXPECT_EQ(World_GetCastOrder().repeatSkill, 300);
  Frames(301);
  EXPECT_EQ(World_GetCharacterState(own_), charstate::kStand);
  EXPECT_EQ(World_GetCastOrder().repeatSkill, 0);
}

TEST_F(OwnCharacterOrders, CastWinsOverAttackAndWalkWinsOverBoth) {
  Spawn(kMonsterId, 704, 640, 40);
  PutTestMagic(301, 0, 1, 5);
  World_SetAttackOrder(kMonsterId);
  World_SetCastOrder(kMonsterId, 0, 0, 301, 1);
  EXPECT_EQ(World_GetCastOrder().pendingAttack, 0);
  Frames(1);
  EXPECT_EQ(Take(), Lines{"cast 301 1 100000001 0 0 0"});
  World_ResetOrders();
  World_SetStateWord(own_, charstate::kStand, 0);
  World_SetCastOrder(kMonsterId, 0, 0, 301, 1);
  World_SetWalkTarget(100, 100);  // a walk target cancels the pending orders
  EXPECT_EQ(World_HasOrder(), 0);
  Frames(1);
  EXPECT_EQ(Take(), Lines{"move 100 100"});
}

TEST_F(OwnCharacterOrders, RetargetingDuringOrders) {
  Spawn(kMonsterId, 2560, 640, 40);
  Spawn(kMonsterId + 1, 2560, 1280, 40);
  World_SetAttackOrder(kMonsterId);
  Frames(1);
  World_SetStateWord(own_, charstate::kAttackOrder, 3);
  EXPECT_EQ(World_SetAttackOrder(kMonsterId + 1), 1);  // only the target changes
  EXPECT_EQ(World_GetCharacterStep(own_), 3);
  EXPECT_EQ(World_GetCastOrder().activeAttackTarget, kMonsterId + 1);
  PutTestMagic(302, 0, 1, 5);
  EXPECT_EQ(World_SetCastOrder(kMonsterId, 0, 0, 302, 1), 1);  // same step, now a cast
  EXPECT_EQ(World_GetCharacterState(own_), charstate::kCastOrder);
  EXPECT_EQ(World_GetCharacterStep(own_), 3);
}

TEST_F(OwnCharacterOrders, RefusedWhileTheServerHoldsOrders) {
  App_SetStateFlags(0x1000);
  EXPECT_EQ(World_SetAttackOrder(kMonsterId), 0x1000);
  EXPECT_EQ(World_HasOrder(), 0);
  World_SetWalkTarget(320, 320);
  EXPECT_EQ(World_GetCastOrder().walkX, 320);
}

TEST_F(OwnCharacterOrders, DeadOwnCharacterSwallowsOrdersAndOpensResurrection) {
  World_SetStateWord(own_, charstate::kDead, 0);
  Spawn(kMonsterId, 704, 640, 40);
  EXPECT_EQ(World_SetAttackOrder(kMonsterId), 1);
  EXPECT_EQ(World_GetCastOrder().pendingAttack, 0);
  EXPECT_EQ(World_StartAttackOrder(own_, kMonsterId, 0), 0);
  Frames(1);
  EXPECT_EQ(World_GetCharacterStep(own_), 1);
  EXPECT_EQ(World_GetCastOrder().deathCountdown, 180);
  Frames(180);
  EXPECT_EQ(World_GetCharacterStep(own_), 2);
  Frames(1);
  EXPECT_EQ(World_GetCharacterStep(own_), 3);
  Frames(10);
  EXPECT_EQ(World_GetCharacterStep(own_), 3);
}

TEST_F(OwnCharacterOrders, SelectionIsAttackedWhenStanding) {
  SceneObject* m = Spawn(kMonsterId, 704, 640, 40);
  World_SetSelection(Obj_GetHandle(m));
  Frames(1);
  EXPECT_EQ(Take(), Lines{"attack 100000001 0"});
  EXPECT_EQ(World_GetCastOrder().selectionWait, 0);
}

TEST_F(OwnCharacterOrders, PendingServerActionGoesOutOnce) {
  World_SetPendingServerAction();
  Frames(3);
  EXPECT_EQ(Take(), Lines{"exchange-weapon"});
}

TEST_F(OwnCharacterOrders, FollowOnlyOtherPlayers) {
  World_SetFollowTarget(kOwnId);
  EXPECT_EQ(World_GetFollowTarget(), 0);
  World_SetFollowTarget(kSoldierId);
  EXPECT_EQ(World_GetFollowTarget(), 0);
  World_SetFollowTarget(55);
  EXPECT_EQ(World_GetFollowTarget(), 55);
  World_SetFollowTarget(-1);
  EXPECT_EQ(World_GetFollowTarget(), -1);
}

TEST_F(OwnCharacterOrders, TargetHoldsRunOut) {
  SceneObject* m = Spawn(kMonsterId, 704, 640, 40);
  World_SetAttackTarget(kMonsterId);
  World_SetLastHitTarget(m);
  for (int i = 0; i < 299; ++i) World_TickTargetHolds();
  EXPECT_EQ(World_GetAttackTarget(), m);
  World_TickTargetHolds();
  EXPECT_EQ(World_GetAttackTarget(), nullptr);
  EXPECT_EQ(World_GetLastHitTarget(), nullptr);
}

TEST_F(OwnCharacterOrders, OrderCountdownHoldsTheWaitAfterAnAttack) {
  Spawn(kMonsterId, 704, 640, 40);
  World_SetAttackOrder(kMonsterId);
  Frames(1);
  ASSERT_EQ(World_GetCharacterState(own_), charstate::kAttackSent);
  // A server answer shortens the wait to nothing: the next frame stands again.
  World_SetOrderCountdown(0);
  Frames(1);
  EXPECT_EQ(World_GetCharacterState(own_), charstate::kStand);
}

// The own attack pose is held while the attacked character stays in the world; once it has
// left, the target goes with the stall click.
TEST_F(OwnCharacterOrders, AttackTargetIsValidWhileItStaysInTheWorld) {
  EXPECT_EQ(World_IsAttackTargetValid(), 0);  // no target
  Spawn(kMonsterId, 704, 640, 40);
  World_GetCastOrder().activeAttackTarget = kMonsterId;
  EXPECT_EQ(World_IsAttackTargetValid(), 1);
  World_GetCastOrder().postActionWait = 3;
  EXPECT_EQ(World_IsAttackTargetValid(), 0);
  EXPECT_EQ(World_GetCastOrder().activeAttackTarget, kMonsterId);  // a wait clears nothing
  World_GetCastOrder().postActionWait = 0;
  World_GetCastOrder().selectionWait = 3;
  EXPECT_EQ(World_IsAttackTargetValid(), 0);
  World_GetCastOrder().selectionWait = 0;
  App_SetStateFlags(0x10000);
  World_RemoveCharacterFromTable(kMonsterId);
  EXPECT_EQ(World_IsAttackTargetValid(), 0);
  EXPECT_EQ(World_GetCastOrder().activeAttackTarget, 0);
  EXPECT_FALSE(App_TestStateFlags(0x10000));
}

TEST_F(OwnCharacterOrders, ForcedAttackOnlyOnForcePkStages) {
  StageRecord stage;
  stage.code = 12;
  stage.flags = kStageForcePk;
  ASSERT_TRUE(Tbl_PutStageRecord(stage));
  EXPECT_EQ(World_GetOrderModifier(), 0);  // stage 0 has no record
  World_SetStageForTest(12);
  EXPECT_EQ(World_GetOrderModifier(), 0);  // no Ctrl, no own flag
  State_GetGameState()->own.head.stateFlags |= 0x1000000u;
  EXPECT_EQ(World_GetOrderModifier(), kOrderForced);
  Spawn(kMonsterId, 704, 640, 40);
  World_SetAttackOrder(kMonsterId);
  Frames(1);
  EXPECT_EQ(Take(), Lines{"attack 100000001 1"});
  Tbl_ClearStageTable();
}

// ---- own soldiers ----

TEST_F(OwnCharacterOrders, OwnSoldierAttacksInReachAndWaits) {
  SceneObject* soldier = Spawn(kSoldierId, 640, 704, 40);
  worldtest::GiveOwnSoldier(0, kSoldierId);
  Spawn(kMonsterId, 704, 704, 40);
  ASSERT_NE(World_GetSoldierAiState(soldier), nullptr);
  EXPECT_EQ(World_OrderSoldierAttack(soldier, kMonsterId), 1);
  EXPECT_EQ(World_GetCharacterState(soldier), charstate::kAttackOrder);
  Frames(1, soldier);
  EXPECT_EQ(Take(), Lines{"unit-attack 7200005 100000001"});
  EXPECT_EQ(World_GetCharacterState(soldier), charstate::kSoldierWait);
  World_SetFrameDeltaForTest(100);
  Frames(19, soldier);
  EXPECT_EQ(World_GetCharacterState(soldier), charstate::kSoldierWait);
  Frames(1, soldier);
  EXPECT_EQ(World_GetCharacterState(soldier), charstate::kStand);
}

TEST_F(OwnCharacterOrders, OwnSoldierApproachesAndCasts) {
  SceneObject* soldier = Spawn(kSoldierId, 640, 704, 40);
  worldtest::GiveOwnSoldier(3, kSoldierId);
  Spawn(kMonsterId, 3200, 704, 40);
  World_OrderSoldierAttack(soldier, kMonsterId);
  Frames(1, soldier);
  const Lines sent = Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].rfind("unit-move 7200005 ", 0), 0u) << sent[0];
  EXPECT_EQ(+World_GetSoldierAiState(soldier)->busyTimer, 500);
  PutTestMagic(400, 0, 1, 60);
  World_SetStateWord(soldier, charstate::kStand, 1);
  EXPECT_EQ(World_OrderSoldierCast(soldier, kMonsterId, 0, 0, 400, 2), 1);
  Frames(1, soldier);
  EXPECT_EQ(Take(), Lines{"unit-cast 7200005 400 100000001"});
  EXPECT_EQ(World_GetCharacterState(soldier), charstate::kStand);
}

// A cast that ends while the soldier still walks toward its target marks the special attack it
// used: the character record's second one slot 2, any other slot 1.
TEST_F(OwnCharacterOrders, OwnSoldiersCastMarksTheSkillSlotItUsed) {
  CharacterRecord c;
  c.code = 40;
  c.specialAttack[0][0] = 300;
  c.specialAttack[0][1] = 1;
  c.specialAttack[1][0] = 400;
  c.specialAttack[1][1] = 1;
  ASSERT_TRUE(Tbl_PutCharacterRecord(c));
  PutTestMagic(300, 0, 1, 1);
  PutTestMagic(400, 0, 1, 1);
  SceneObject* soldier = Spawn(kSoldierId, 640, 704, 40);
  worldtest::GiveOwnSoldier(0, kSoldierId);
  Spawn(kMonsterId, 3200, 704, 40);
  World_SetFrameDeltaForTest(100);
  struct Case {
    std::int32_t skill;
    std::uint8_t used;
  } const cases[] = {{400, 2}, {300, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.skill);
    World_GetSoldierAiState(soldier)->usedSkills = 0;
    World_GetSoldierAiState(soldier)->busyTimer = 0;  // the last approach's hold is over
    World_SetStateWord(soldier, charstate::kStand, 1);
    ASSERT_EQ(World_OrderSoldierCast(soldier, kMonsterId, 0, 0, k.skill, 1), 1);
    for (int i = 0; i < 40 && World_GetCharacterState(soldier) == charstate::kCastOrder; ++i) Frames(1, soldier);
    EXPECT_EQ(World_GetCharacterState(soldier), charstate::kStand);
    EXPECT_EQ(+World_GetSoldierAiState(soldier)->usedSkills, +k.used);
  }
  Tbl_ClearCharacterTable();
}

TEST_F(OwnCharacterOrders, OtherSoldiersTakeNoCommands) {
  SceneObject* soldier = Spawn(kSoldierId, 640, 704, 40);  // not in the own soldier list
  EXPECT_EQ(World_OrderSoldierAttack(soldier, kMonsterId), 0);
  World_SetStateWord(soldier, charstate::kAttackOrder, 0);
  Frames(1, soldier);  // other characters leave an attack order at once
  EXPECT_EQ(World_GetCharacterState(soldier), charstate::kStand);
  EXPECT_TRUE(Take().empty());
}

}  // namespace
