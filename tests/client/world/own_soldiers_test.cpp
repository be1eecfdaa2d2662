// The player's own soldiers are the ones the soldier list (4094, 4095) names by id: the world
// finds them (with their place) and their fight states there, and the soldier requests go out
// only for them.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "client/world/companion_ai.h"
#include "client/world/game_state_access.h"
#include "client/world/orders.h"
#include "client/world/world_requests.h"
#include "client/world/world_services.h"
#include "tests/client/world/own_soldiers.h"
#include "tests/client/world/world_fixture.h"

namespace {

using namespace worldtest;

class OwnSoldiers : public WorldFixture {};

TEST_F(OwnSoldiers, TheSoldierListNamesThePlayersSoldiers) {
  SceneObject* mine = Enter(Record(kSoldier, 30 * 64, 20 * 64));
  SceneObject* theirs = Enter(Record(kSoldier + 1, 32 * 64, 20 * 64));
  SceneObject* monster = Enter(Record(kMonster, 34 * 64, 20 * 64));
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(theirs, nullptr);
  ASSERT_NE(monster, nullptr);
  std::int32_t index = 7;
  EXPECT_EQ(World_FindSoldierByObject(mine, &index), nullptr) << "no soldier list yet";
  EXPECT_EQ(index, -1);
  EXPECT_EQ(World_GetSoldierAiState(mine), nullptr);

  std::vector<std::uint8_t> list(kSoldierListBytes, 0);
  std::memcpy(list.data() + 2 * kSoldierRecordBytes + 37, &kSoldier, 4);
  Win_Soldier_OnSoldierBlock(list.data(), static_cast<int>(list.size()), 0, nullptr);
  EXPECT_EQ(World_FindSoldierByObject(mine, &index), World_GetSoldier(2));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(static_cast<void*>(World_GetSoldierAiState(mine)), static_cast<void*>(World_GetSoldierFightState(2)));
  for (SceneObject* other : {theirs, monster, own_, static_cast<SceneObject*>(nullptr)}) {
    EXPECT_EQ(World_FindSoldierByObject(other, &index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(World_GetSoldierAiState(other), nullptr);
  }
  EXPECT_EQ(World_FindSoldierByObject(mine, nullptr), World_GetSoldier(2)) << "the place is optional";

  // A soldier leaving the list (its place emptied) is no longer the player's.
  GiveOwnSoldier(2, 0);
  EXPECT_EQ(World_FindSoldierByObject(mine, &index), nullptr);
}

TEST_F(OwnSoldiers, OrdersGoOutOnlyForSoldiersOfTheList) {
  SceneObject* unit = Enter(Record(kSoldier, 30 * 64, 20 * 64));
  Enter(Record(kMonster, 34 * 64, 20 * 64));
  ASSERT_NE(unit, nullptr);
  Msg_RequestUnitAttack(unit, kMonster);
  EXPECT_TRUE(SentLog().empty());
  GiveOwnSoldier(5, kSoldier);
  Msg_RequestUnitAttack(unit, kMonster);
  ASSERT_EQ(SentLog().size(), 1u);
  EXPECT_EQ(SentLog()[0].code, 3195);
}

}  // namespace
