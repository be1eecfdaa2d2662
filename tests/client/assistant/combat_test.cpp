// The assistant's targets, moves and attacks on a fake world: an open 128 x 128 walk grid, the
// player, monsters and fallen players as world characters, the orders' requests recorded. Case
// tables cover the walk-grid line test, the destination clamp, the stuck blinks, the search's
// tie rule and elite word, the area count, the boss sighting's expiry, the range rule, the MP
// rule, the revive distances, and the bad inputs that must send nothing.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/assistant/assistant.h"
#include "client/assistant/combat.h"
#include "client/assistant/run_state.h"
#include "client/assistant/settings.h"
#include "client/tables/game_state.h"
#include "client/tables/stage_table.h"
#include "client/world/game_state_access.h"
#include "client/world/level_loading.h"
#include "client/world/player_view.h"
#include "client/world/presence_codec.h"
#include "client/world/world_requests.h"
#include "engine/platform/os/text.h"
#include "engine/platform/os/time.h"
#include "tests/client/world/chat_support.h"
#include "tests/client/world/world_character_fixture.h"

namespace {

using worldtest::kOwnId;

struct CombatSent {
  int code;
  std::string payload;
};
std::vector<CombatSent>& CombatRequests() {
  static std::vector<CombatSent> sent;
  return sent;
}
std::int32_t CombatRecord(int code, const void* payload, int length, int) {
  CombatRequests().push_back({code, std::string(static_cast<const char*>(payload), static_cast<std::size_t>(length))});
  return 1;
}
std::int64_t g_combat_seconds = 1000000;
std::int64_t CombatSeconds() { return g_combat_seconds; }

constexpr std::int32_t kOwnX = 2048, kOwnY = 1600;

class AssistCombat : public worldtest::WorldCharacters {
 protected:
  void SetUp() override {
    WorldCharacters::SetUp();
    Assist_ResetRuntimeForTest();
    Assist_Settings() = AssistSettings{};
    Assist_InitTargetWords();
    CombatRequests().clear();
    Msg_SetRequestSendHook(&CombatRecord);
    Assist_SetSecondsClockForTest(&CombatSeconds);
    os::headless::SetTick(tick_);
    own_ = SpawnOwn(kOwnX, kOwnY);
  }
  void TearDown() override {
    Msg_SetRequestSendHook(nullptr);
    Assist_SetSecondsClockForTest(nullptr);
    Assist_ResetRuntimeForTest();
    Assist_Settings() = AssistSettings{};
    WorldCharacters::TearDown();
  }
  // A monster (id above 100,000,000) or a player standing as a character object.
  SceneObject* Character(std::int32_t id, std::int32_t x, std::int32_t y, const char* utf8Name = "",
                         std::uint32_t flags = 0) {
    const std::string name = os::Big5(utf8Name);
    SceneObject* o = Spawn(id, x, y, 0, flags, name.c_str());
    EXPECT_NE(o, nullptr);
    o->processCode = 22;
    return o;
  }
  static void PutMagic(std::int32_t code, std::int32_t selectType, std::int32_t range, std::uint32_t type = 0,
                       std::int32_t secondRange = 0) {
    MagicRecord r{};
    r.code = code;
    r.targetSelectType = selectType;
    r.attackRange = range;
    r.effectRange = secondRange;
    r.type = type;
    Tbl_PutMagicRecord(r);
    State_GetGameState()->learnedSkillLevels[code] = 1;
  }
  static void PutBagItem(std::int32_t slot, std::uint16_t code) {
    std::memcpy(State_GetGameState()->bag[slot].raw, &code, sizeof code);
    ASSERT_EQ(World_FindCarriedItem(kContainerBag, code), slot);
  }
  // The orders the assistant gave: the cast or attack the orders hold, the fixture's order
  // requests and the world requests by code.
  static std::string Orders() {
    std::string out;
    const CastOrder& c = World_GetCastOrder();
    if (c.pendingSkill != 0) out += "cast " + std::to_string(c.pendingSkill) + " " + std::to_string(c.pendingCastTarget) + ";";
    if (c.pendingAttack != 0) out += "attack " + std::to_string(c.pendingAttack) + ";";
    for (const std::string& s : worldtest::Sent()) out += s + ";";
    for (const CombatSent& s : CombatRequests()) out += std::to_string(s.code) + ";";
    return out;
  }
  static void ClearOrders() {
    World_ResetOrders();
    worldtest::Sent().clear();
    CombatRequests().clear();
  }
  // The last waypoint of the last walk request (3197).
  static MsgWalkPoint LastWalkEnd() {
    for (auto it = CombatRequests().rbegin(); it != CombatRequests().rend(); ++it) {
      if (it->code != 3197) continue;
      MsgWalk m{};
      std::memcpy(&m, it->payload.data(), std::min(it->payload.size(), sizeof m));
      const std::int32_t count = m.count;
      return count >= 2 ? m.points[count - 2] : MsgWalkPoint{};
    }
    ADD_FAILURE() << "no walk request";
    return MsgWalkPoint{};
  }
  void Wall(std::int32_t col, std::int32_t row0, std::int32_t row1) {
    for (std::int32_t r = row0; r <= row1; ++r) cells_[std::size_t(r) * kGridW + std::size_t(col)] |= 0x4000;
  }
  SceneObject* own_ = nullptr;
  std::uint32_t tick_ = 100000;
};

TEST_F(AssistCombat, TheStraightLineTestStopsAtOneHundredAndTwentyCellsAndAtWalls) {
  struct Case {
    const char* name;
    std::int32_t x1, y1, x2, y2;
    bool wallAt40;
    std::int32_t walkable;
  } cases[] = {
      {"same point", 100, 100, 100, 100, false, 1},
      {"less than a cell", 0, 100, 63, 100, false, 1},
      {"119 cells", 0, 100, 7679, 100, false, 1},
      {"121 cells, whatever the grid", 0, 100, 7744, 100, false, 0},
      {"through a wall", 0, 100, 3200, 100, true, 0},
      {"beside the wall", 0, 100, 2500, 100, true, 1},
      {"steep line beside the wall", 2700, 0, 2700 - 60, 2000, true, 1},
      {"steep line across the wall", 2600, 0, 2500, 2000, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(cells_.begin(), cells_.end(), 0);
    if (c.wallAt40) Wall(40, 0, 127);
    EXPECT_EQ(Assist_IsLineWalkable(c.x1, c.y1, c.x2, c.y2), c.walkable);
  }
}

TEST_F(AssistCombat, MoveDestinationsAreClampedToThePlayableBand) {
  struct Case {
    std::int32_t ownY, y;
    std::int32_t row;
  } cases[] = {{600, 100, 320 >> 6}, {600, 319, 320 >> 6}, {1600, 1500, 1500 >> 6}, {2600, 4000, 2880 >> 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    ClearOrders();
    own_->y = c.ownY;
    // A near point (within 960 pixels once clamped) is walked to directly.
    Assist_MoveNear(kOwnX + 64, c.y);
    EXPECT_EQ(LastWalkEnd().y >> 6, c.row);
  }
}

TEST_F(AssistCombat, HuntBlinksOnlyOnTheSeventhToNinthStepAtTheSameStripX) {
  PutMagic(18, 0, 10);
  AssistSettings& s = Assist_Settings();
  s.huntMinX = 0;
  s.huntMaxX = 127;
  std::vector<int> blinkSteps;
  for (int step = 1; step <= 14; ++step) {
    ClearOrders();
    Assist_HuntStep();  // the player never moves: every step computes the same strip x
    if (World_GetCastOrder().pendingSkill == 18) blinkSteps.push_back(step);
  }
  EXPECT_EQ(blinkSteps, (std::vector<int>{7, 8, 9})) << "the 7th to 9th step with one x: counts 6..8";
}

TEST_F(AssistCombat, CampingBlinksAtCountsTwentyToFortyThenForcesTheMarkTeleport) {
  PutMagic(18, 0, 10);
  PutBagItem(3, 5028);
  Assist_Settings().optionWord = 0x800000;
  std::vector<int> blinkCounts;
  Assist_CheckStuck(1000);
  for (int i = 0; i < 45; ++i) {
    ClearOrders();
    Assist_CheckStuck(1000);
    if (World_GetCastOrder().pendingSkill == 18) blinkCounts.push_back(Assist_Runtime().stuckCount);
  }
  ASSERT_EQ(blinkCounts.size(), 21u);
  EXPECT_EQ(blinkCounts.front(), 20);
  EXPECT_EQ(blinkCounts.back(), 40);
  // Another x after 40 same steps: the mark item (3190 with item 5028), not just a reset.
  ClearOrders();
  Assist_Runtime().markTeleportTime = tick_ - 1;
  Assist_CheckStuck(2000);
  ASSERT_EQ(CombatRequests().size(), 1u);
  EXPECT_EQ(CombatRequests()[0].code, 3190);
  EXPECT_EQ(CombatRequests()[0].payload.substr(0, 2), std::string("\xA4\x13", 2));
  EXPECT_EQ(Assist_Runtime().stuckCount, 0);
}

TEST_F(AssistCombat, TheEnemySearchKeepsTheEarlierOfEqualDistancesAndNeverAnElite) {
  SceneObject* elite = Character(100000010, kOwnX + 64, kOwnY, "精銳兵");
  SceneObject* first = Character(100000011, kOwnX + 192, kOwnY, "山賊");
  SceneObject* second = Character(100000012, kOwnX - 192, kOwnY, "山賊");
  ASSERT_NE(elite, nullptr);
  EXPECT_EQ(Assist_FindTarget(0), Obj_GetHandle(first));
  // A contested target is left to whoever fights it.
  Assist_OnAttackSeen(555, 100000011);
  EXPECT_EQ(Assist_FindTarget(0), Obj_GetHandle(second));
}

// The hunting area the server's script sets (native 724) bounds the enemy search: a nearer
// monster outside it is passed over for one inside, and none inside means none at all.
TEST_F(AssistCombat, TheEnemySearchStaysInsideTheHuntingArea) {
  SceneObject* outside = Character(100000013, kOwnX - 128, kOwnY, "山賊");
  SceneObject* inside = Character(100000014, kOwnX + 400, kOwnY, "山賊");
  ASSERT_NE(outside, nullptr);
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(Assist_FindTarget(0), Obj_GetHandle(outside)) << "without an area the nearer one";
  Assist_SetArea(64, kOwnX + 800, kOwnY + 400, kOwnX + 100, kOwnY - 400);  // corners in any order
  EXPECT_EQ(Assist_FindTarget(0), Obj_GetHandle(inside));
  Assist_SetArea(64, kOwnX + 1000, kOwnY - 400, kOwnX + 2000, kOwnY + 400);
  EXPECT_EQ(Assist_FindTarget(0), 0u);
}

// A target is reachable within n steps when its route has exactly n points: the limit is
// inclusive, one step fewer refuses it.
TEST_F(AssistCombat, ARouteOfExactlyTheAllowedStepsIsReachable) {
  const std::int32_t col = kOwnX >> 6, row = kOwnY >> 6;
  Wall(col + 2, row - 3, row + 3);  // a wall between them makes the route bend around it
  SceneObject* t = Character(100000015, (col + 4) * 64, row * 64);
  ASSERT_NE(t, nullptr);
  const std::int32_t steps = Path_FindRoute(col, row, col + 4, row, 0, 0, 1);
  ASSERT_GE(steps, 2) << "the wall gives the route more than one point";
  EXPECT_EQ(Assist_CanReach(t, steps), 1);
  EXPECT_EQ(Assist_CanReach(t, steps + 1), 1);
  EXPECT_EQ(Assist_CanReach(t, steps - 1), 0);
}

TEST_F(AssistCombat, TheAreaTargetIsTheEntryThatReachesTheMinimumLast) {
  Assist_Settings().areaSkillAMinTargets = 3;
  std::vector<SceneObject*> near;
  for (int i = 0; i < 4; ++i) near.push_back(Character(100000020 + i, kOwnX + 40 * i, kOwnY + 10));
  Character(100000030, kOwnX + 400, kOwnY);  // beyond 192 pixels
  EXPECT_EQ(Assist_CountAreaTargets(), 4);
  EXPECT_EQ(Assist_Runtime().areaTarget, Obj_GetHandle(near[3]));
}

TEST_F(AssistCombat, ABossSightingBlocksForEighteenHundredSecondsAfterItsDeath) {
  SceneObject* boss = Character(100000040, kOwnX + 1000, kOwnY, "王");
  Assist_TrackBoss(100000040);
  SceneObject* prey = Character(100000041, kOwnX + 500, kOwnY);
  Assist_OnObjectGone(100000040, 0);
  World_DestroyCharacterObject(boss, 100000040);
  const std::int64_t died = g_combat_seconds;
  struct Case {
    std::int64_t age;
    std::uint32_t blocked;
    std::size_t sightingsLeft;
  } cases[] = {{0, 1, 1}, {1799, 1, 1}, {1800, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.age);
    g_combat_seconds = died + c.age;
    EXPECT_EQ(Assist_IsNearBossSighting(0, prey, 2560), c.blocked);
    EXPECT_EQ(Assist_Runtime().bossSightings.size(), c.sightingsLeft);
  }
  g_combat_seconds = died;
}

TEST_F(AssistCombat, TargetedMagicsMeasureOnlyXAgainstTheirRange) {
  PutMagic(60, 1, 5);
  AssistSettings& s = Assist_Settings();
  s.skillSet1[0] = AssistSlot{2, 1, 60};
  struct Case {
    std::int32_t cellsX, cellsY;
    const char* ordered;
  } cases[] = {{5, 30, "cast 60"}, {6, 0, "3197"}, {0, 30, "cast 60"}};
  std::int32_t id = 100000050;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.cellsX << "," << c.cellsY);
    ClearOrders();
    SceneObject* t = Character(++id, kOwnX + c.cellsX * 64, kOwnY + c.cellsY * 64);
    Assist_AttackWithSkillSet1(id);
    EXPECT_NE(Orders().find(c.ordered), std::string::npos) << Orders();
    World_DestroyCharacterObject(t, id);
  }
}

TEST_F(AssistCombat, TheMpFloorStopsTheSkillAttack) {
  PutMagic(60, 1, 5);
  AssistSettings& s = Assist_Settings();
  s.skillSet1[0] = AssistSlot{2, 1, 60};
  s.minMpPercent = 50;
  Character(100000060, kOwnX + 128, kOwnY);
  World_SetPlayerMaxMp(100);
  struct Case {
    std::int32_t mp;
    bool casts;
  } cases[] = {{40, false}, {49, false}, {50, true}, {60, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mp);
    ClearOrders();
    World_SetPlayerMp(c.mp);
    Assist_AttackWithSkillSet1(100000060);
    EXPECT_EQ(Orders().find("cast 60") != std::string::npos, c.casts) << Orders();
  }
}

TEST_F(AssistCombat, AFallenPlayerIsRevivedWithinNineHundredSixtyWalkedToWithinTwelveEighty) {
  PutMagic(4, 0, 20);
  struct Case {
    std::int32_t distance;
    std::int32_t acted;
    const char* ordered;
  } cases[] = {{900, 1, "cast 4"}, {1000, 1, "3197"}, {1300, 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    ClearOrders();
    Assist_Runtime().reviveAttempts.clear();
    SceneObject* fallen = Character(3001, kOwnX + c.distance, kOwnY, "路人", 0x4000000u);
    EXPECT_EQ(Assist_ReviveStep(1), c.acted);
    if (*c.ordered == '\0') EXPECT_EQ(Orders(), "");
    else EXPECT_NE(Orders().find(c.ordered), std::string::npos) << Orders();
    World_DestroyCharacterObject(fallen, 3001);
  }
}

// "Party members only" means the ten party entries: a stranger is left alone with or without a
// party, a member is helped. The party index is 1..10 for members and 0 for everybody else.
TEST_F(AssistCombat, PartyOnlyHelpReachesPartyMembersAndNoStranger) {
  PutMagic(4, 0, 20);
  Assist_Settings().reviveHpLimit = 50;
  constexpr std::int32_t kStranger = 3001, kWounded = 3002;
  // The wounded one comes first in the table, so the wounded search meets it before the fallen.
  SceneObject* wounded = Character(kWounded, kOwnX - 300, kOwnY, "傷者");
  SceneObject* fallen = Character(kStranger, kOwnX + 600, kOwnY, "路人", 0x4000000u | 0x800u);
  ASSERT_NE(fallen, nullptr);
  ASSERT_NE(wounded, nullptr);
  World_GetCharacterInfo(wounded)->hpPercent = 20;
  World_GetCharacterInfo(fallen)->hpPercent = 100;  // only the wounded one is below the limit
  World_GetCharacterInfo(own_)->hpPercent = 100;
  // Both stand on the player's side: players the player helps, not fights.
  World_GetCharacterInfo(wounded)->side = 1;
  World_GetCharacterInfo(fallen)->side = 1;
  GameState* g = State_GetGameState();
  struct Case {
    const char* name;
    std::int32_t party;     // 0: no party; else the party holds both characters
    bool helped;
  } cases[] = {{"no party", 0, false}, {"a party without them", 4343, false}, {"both in the party", 3001, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(g->party, 0, sizeof g->party);
    g->partySwitch = c.party != 0 ? kOwnId : 0;
    if (c.party != 0) {
      std::memcpy(g->party[0], &kOwnId, 4);
      const std::int32_t first = c.party, second = c.party == kStranger ? kWounded : c.party + 1;
      std::memcpy(g->party[1], &first, 4);
      std::memcpy(g->party[2], &second, 4);
    }
    ClearOrders();
    Assist_Runtime().reviveAttempts.clear();
    Assist_Runtime().deadPlayers.clear();
    Assist_Runtime().deadPlayers[kStranger] = 1;
    EXPECT_EQ(Assist_ReviveStep(2), c.helped ? 1 : 0);
    EXPECT_EQ(Orders().find("cast 4") != std::string::npos, c.helped) << Orders();
    EXPECT_EQ(Assist_FindTarget(2), c.helped ? Obj_GetHandle(fallen) : 0u);
    EXPECT_EQ(Assist_FindTarget(7), c.helped ? Obj_GetHandle(wounded) : 0u);
    EXPECT_EQ(Assist_FindTarget(6), Obj_GetHandle(wounded)) << "type 6 helps anybody";
  }
  std::memset(g->party, 0, sizeof g->party);
  g->partySwitch = 0;
}

// The leader out of view on another map: the follower walks to the gate of its own map that leads
// to the leader's map (the first such entry; an empty entry ends the list), and without one it
// walks nowhere.
TEST_F(AssistCombat, AFollowerWalksToTheGateTowardTheLeadersMap) {
  constexpr std::int32_t kGateDefinition = 300, kHere = 5, kLeaderMap = 7, kOther = 9;
  Define(kGateDefinition, 26);
  Assist_Settings().optionWord = 0x80;  // follow the leader
  GameState* g = State_GetGameState();
  g->own.homeCity = kHere;
  struct Gate {
    std::int32_t id, column;
  };
  struct Case {
    const char* name;
    std::vector<Gate> gates;
    std::int32_t column;  // where the walk ends; 0: no walk
  } cases[] = {{"the gate to the leader's map", {{kOther, 26}, {kLeaderMap, 38}}, 38},
               {"no gate leads there", {{kOther, 26}}, 0},
               {"an empty entry ends the list", {{0, 30}, {kLeaderMap, 38}}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World_ClearCityGates();
    for (const Gate& gate : c.gates) {
      LevelEvent e{};
      LevelEventData d{};
      d.gateId = gate.id;
      std::memcpy(e.data, &d, sizeof d);
      World_LevelEventCallback(gate.column * 64, kOwnY, kGateDefinition, 0, &e);
    }
    g->partySwitch = 2002;
    g->partyHandles[0] = 0;  // not in view
    g->partyMaps[0] = kLeaderMap;
    g->partyPositions[0][0] = 640;
    g->partyPositions[0][1] = 960;
    ClearOrders();
    Assist_FollowLeaderStep();
    if (c.column == 0) {
      EXPECT_EQ(Orders().find("3197"), std::string::npos) << Orders();
    } else {
      const MsgWalkPoint end = LastWalkEnd();
      EXPECT_EQ(end.x >> 6, c.column);
      EXPECT_EQ(end.y >> 6, kOwnY >> 6);
      EXPECT_EQ(+Assist_Settings().huntMapId, kHere) << "the hunt point is recorded";
    }
  }
  World_ClearCityGates();
  g->partySwitch = 0;
}

// The help search takes players at the revive limit itself and none above it.
TEST_F(AssistCombat, AWoundedPlayerAtTheReviveLimitIsHelpedAndOneAboveItIsNot) {
  Assist_Settings().reviveHpLimit = 50;
  SceneObject* wounded = Character(3002, kOwnX - 300, kOwnY, "傷者");
  ASSERT_NE(wounded, nullptr);
  World_GetCharacterInfo(wounded)->side = 1;
  World_GetCharacterInfo(own_)->hpPercent = 100;
  struct Case {
    std::uint8_t hp;
    bool helped;
  } cases[] = {{49, true}, {50, true}, {51, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(+c.hp);
    World_GetCharacterInfo(wounded)->hpPercent = c.hp;
    EXPECT_EQ(Assist_FindTarget(6), c.helped ? Obj_GetHandle(wounded) : 0u);
  }
}

// During a war on a war stage the revive helps only the fallen of the player's own force.
TEST_F(AssistCombat, DuringAWarOnlyTheOwnForcesFallenAreRevived) {
  PutMagic(4, 0, 20);
  constexpr std::int32_t kWarStage = 3901;
  StageRecord stage;
  stage.code = kWarStage;
  stage.stageMode = 1;
  ASSERT_TRUE(Tbl_PutStageRecord(stage));
  World_SetStageForTest(kWarStage);
  GameState* g = State_GetGameState();
  g->warSwitch = 1;
  g->own.head.force = 2;
  struct Case {
    const char* name;
    std::uint8_t force;
    bool revived;
  } cases[] = {{"another force", 3, false}, {"the own force", 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearOrders();
    Assist_Runtime().reviveAttempts.clear();
    SceneObject* fallen = Character(3001, kOwnX + 600, kOwnY, "路人", 0x4000000u);
    ASSERT_NE(fallen, nullptr);
    World_GetCharacterInfo(fallen)->force = c.force;
    EXPECT_EQ(Assist_ReviveStep(1), c.revived ? 1 : 0);
    EXPECT_EQ(Orders().find("cast 4") != std::string::npos, c.revived) << Orders();
    World_DestroyCharacterObject(fallen, 3001);
  }
  g->warSwitch = 0;
  World_SetStageForTest(0);
}

// The boss line names the boss's legion (its army name) before the boss.
TEST_F(AssistCombat, TheBossLineNamesTheBossesLegion) {
  SceneObject* boss = Character(100000070, kOwnX + 300, kOwnY, "山賊王");
  ASSERT_NE(boss, nullptr);
  WorldCharacter* r = World_GetCharacterInfo(boss);
  r->officerCode = 5;
  r->hpPercent = 100;
  const std::string legion = os::Big5("黑風寨");
  std::memcpy(r->armyName, legion.data(), legion.size());
  std::uint32_t ids[1] = {100000070};
  Assist_ChooseBoss(ids, 1);
  const std::vector<std::string> lines = chattest::Texts();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find(os::Big5("發現BOSS軍團:黑風寨->山賊王")), std::string::npos) << lines.back();
}

TEST_F(AssistCombat, ARevivedPlayerIsNotTriedAgainWithinTwoSeconds) {
  PutMagic(4, 0, 20);
  Character(3001, kOwnX + 960, kOwnY, "路人", 0x4000000u);
  EXPECT_EQ(Assist_ReviveStep(1), 1);
  EXPECT_NE(Orders().find("cast 4"), std::string::npos);
  ClearOrders();
  os::headless::SetTick(tick_ + 1999);
  EXPECT_EQ(Assist_ReviveStep(1), 0);
  EXPECT_EQ(Orders(), "");
  os::headless::SetTick(tick_ + 2000);
  EXPECT_EQ(Assist_ReviveStep(1), 1);
  EXPECT_NE(Orders().find("cast 4"), std::string::npos);
}

TEST_F(AssistCombat, BadInputsSendNothing) {
  PutMagic(60, 1, 5);
  AssistSettings& s = Assist_Settings();
  s.skillSet1[0] = AssistSlot{2, 1, 60};
  s.runFlags = 0x2;
  // A target that vanishes between the search and the order.
  SceneObject* m = Character(100000070, kOwnX + 128, kOwnY);
  EXPECT_EQ(Assist_PickHuntTarget(), 100000070);
  World_DestroyCharacterObject(m, 100000070);
  ClearOrders();
  EXPECT_EQ(Assist_AttackWithSkillSet1(100000070), 0);
  EXPECT_EQ(Orders(), "");
  EXPECT_EQ(+s.siegeTargetId, 0);
  // Hooks for ids nobody knows.
  Assist_OnObjectGone(424242, 0);
  Assist_OnObjectGone(100999999, 1);
  Assist_OnAttackSeen(100999998, 100999999);
  Assist_NoteAttacker(0, 100999998);
  Assist_TrackBoss(100999997);
  Assist_MarkCaster(424242);
  EXPECT_TRUE(Assist_Runtime().bossSightings.empty());
  EXPECT_EQ(Assist_Runtime().deadPlayers.at(424242), 2) << "a player id is remembered as fallen, then as being revived";
  // A strip whose minimum exceeds its maximum walks nowhere.
  s.huntMinX = 40;
  s.huntMaxX = 10;
  s.optionWord = 0x8;
  Assist_CampStep();
  Assist_HuntStep();
  EXPECT_EQ(Orders(), "");
}

TEST_F(AssistCombat, TheStripWalkTurnsAtItsEnds) {
  AssistSettings& s = Assist_Settings();
  s.huntMinX = 10;
  s.huntMaxX = 40;
  struct Case {
    std::int32_t ownX;
    std::int32_t directionBefore, directionAfter;
  } cases[] = {{600, 1, 1}, {640, 1, 0}, {1700, 0, 0}, {1600, 0, 1}, {1601, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ownX);
    own_->x = c.ownX;
    Assist_Runtime().huntDirection = c.directionBefore;
    Assist_Runtime().lastStuckX = -1;
    Assist_HuntStep();
    EXPECT_EQ(Assist_Runtime().huntDirection, c.directionAfter);
  }
}

TEST_F(AssistCombat, CampingChoosesTheBossWithATroopInsideTheStrip) {
  AssistSettings& s = Assist_Settings();
  s.optionWord = 0x8;
  s.huntMinX = 0;
  s.huntMaxX = 127;
  SceneObject* lone = Character(100000080, kOwnX + 200, kOwnY, "山賊");
  SceneObject* boss = Character(100000081, kOwnX + 900, kOwnY, "山賊王");
  SceneObject* outside = Character(100000082, 127 * 64 + 40, kOwnY, "遠方王");
  WorldCharacter* b = Rec(boss);
  b->officerCode = 3;
  b->unknown12 = 1;
  b->hpPercent = 100;
  Rec(outside)->officerCode = 3;
  ASSERT_NE(lone, nullptr);
  Assist_CampStep();
  EXPECT_EQ(+s.siegeTargetId, 100000081) << "the lone monster has no troop, the far boss lies beyond the strip";
  EXPECT_EQ(Assist_Runtime().bossCandidates[0], 100000081u);
}

TEST_F(AssistCombat, TheStripWalkDetoursAroundAWallAcrossIt) {
  AssistSettings& s = Assist_Settings();
  s.huntMinX = 0;
  s.huntMaxX = 127;
  const std::int32_t wallCol = (kOwnX + 960) >> 6;
  Wall(wallCol, 0, 127);
  Assist_HuntStep();
  // The strip point lies in the wall: the walk goes to a reachable cell beside it instead.
  ASSERT_NE(Orders().find("3197"), std::string::npos) << Orders();
  const MsgWalkPoint end = LastWalkEnd();
  EXPECT_NE(end.x >> 6, wallCol);
  EXPECT_EQ(Path_GetCellFlags(end.x, end.y) & 0x4000u, 0u);
}

TEST_F(AssistCombat, TheTickRunsTheHuntThreeSecondsIntoTheWorld) {
  World_SetPlayerHp(100);
  Assist_Settings().optionWord2 = 0x200;
  Assist_Settings().huntMaxX = 127;
  Assist_Tick();
  EXPECT_EQ(Orders(), "");
  os::headless::SetTick(tick_ + 3001);
  Assist_Tick();
  EXPECT_NE(Orders().find("3197"), std::string::npos) << Orders();
}

}  // namespace
