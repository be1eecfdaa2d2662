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
#include "client/world/game_state_access.h"
#include "client/world/presence_codec.h"
#include "client/world/world_requests.h"
#include "engine/platform/os/text.h"
#include "engine/platform/os/time.h"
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

}  // namespace
