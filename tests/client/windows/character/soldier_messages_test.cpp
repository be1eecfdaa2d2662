// The server's soldier messages fill the player's soldier list, formation and AI mode; a message
// of another length, or a place outside 0..9, changes nothing.

#include "client/windows/character/soldier_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "client/tables/game_state.h"
#include "client/world/game_state_access.h"

namespace {

class SoldierMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
  }
  void TearDown() override { State_FreeAllForTest(); }
  static std::vector<std::uint8_t> Record(std::int32_t id, std::uint32_t part, std::uint32_t whole) {
    std::vector<std::uint8_t> r(kSoldierRecordBytes, 0);
    std::memcpy(r.data() + 21, &part, 4);
    std::memcpy(r.data() + 25, &whole, 4);
    std::memcpy(r.data() + 37, &id, 4);
    return r;
  }
  static int Entry(std::int32_t place, const std::vector<std::uint8_t>& record, std::size_t length = kSoldierEntryBytes) {
    std::vector<std::uint8_t> p(4);
    std::memcpy(p.data(), &place, 4);
    p.insert(p.end(), record.begin(), record.end());
    p.resize(length, 0);
    return Win_Soldier_OnSoldierEntry(p.data(), static_cast<int>(p.size()), 0, nullptr);
  }
  static std::int32_t IdAt(std::int32_t place) {
    std::int32_t id = 0;
    std::memcpy(&id, World_GetSoldier(place) + 37, 4);
    return id;
  }
};

TEST_F(SoldierMessages, TheWholeListComesWithTheRightLengthOnly) {
  std::vector<std::uint8_t> list(kSoldierListBytes, 0);
  for (std::int32_t place = 0; place < 10; ++place) {
    const std::int32_t id = 7200001 + place;
    std::memcpy(list.data() + place * kSoldierRecordBytes + 37, &id, 4);
  }
  Win_Soldier_OnSoldierBlock(list.data(), static_cast<int>(list.size()) - 1, 0, nullptr);
  EXPECT_EQ(IdAt(0), 0) << "one byte short: ignored";
  Win_Soldier_OnSoldierBlock(list.data(), static_cast<int>(list.size()), 0, nullptr);
  for (std::int32_t place = 0; place < 10; ++place) EXPECT_EQ(IdAt(place), 7200001 + place) << place;
}

TEST_F(SoldierMessages, OneEntryReplacesItsPlaceClearsItsFightStateAndSetsItsStrength) {
  std::uint8_t* fight = World_GetSoldierFightState(4);
  std::memset(fight, 0x5A, sizeof State_GetGameState()->soldierFightStates[4]);
  struct Case {
    const char* name;
    std::uint32_t part, whole;
    std::uint8_t percent;
  };
  const Case cases[] = {{"half", 50, 100, 50}, {"full", 100, 100, 100}, {"over", 150, 100, 100},
                        {"no strength", 0, 100, 0}, {"no whole", 10, 0, 0}};
  for (const Case& c : cases) {
    Entry(4, Record(7200009, c.part, c.whole));
    EXPECT_EQ(IdAt(4), 7200009) << c.name;
    EXPECT_EQ(*World_GetSoldierFlagByte(4), c.percent) << c.name;
  }
  for (std::size_t i = 0; i < sizeof State_GetGameState()->soldierFightStates[4]; ++i) EXPECT_EQ(fight[i], 0) << i;
  EXPECT_EQ(IdAt(3), 0) << "the other places stay";
}

TEST_F(SoldierMessages, BadEntriesChangeNothing) {
  Entry(2, Record(7200002, 1, 1));
  Entry(10, Record(7200010, 1, 1));
  Entry(-1, Record(7200011, 1, 1));
  Entry(2, Record(7200012, 1, 1), kSoldierEntryBytes - 1);
  Entry(2, Record(7200013, 1, 1), kSoldierEntryBytes + 1);
  EXPECT_EQ(IdAt(2), 7200002);
  for (std::int32_t place = 0; place < 10; ++place)
    if (place != 2) EXPECT_EQ(IdAt(place), 0) << place;
}

TEST_F(SoldierMessages, FormationAndAiModeTakeTheFirstByte) {
  const std::uint8_t formation[4] = {7, 1, 2, 3};
  Win_Soldier_OnFormation(formation, 4, 0, nullptr);
  EXPECT_EQ(World_GetPlayerFormation(), 7);
  Win_Soldier_OnFormation(formation + 1, 3, 0, nullptr);
  EXPECT_EQ(World_GetPlayerFormation(), 7) << "a short message is ignored";
  const std::uint8_t mode[4] = {4, 0, 0, 0};
  Win_Soldier_OnAiMode(mode, 4, 0, nullptr);
  EXPECT_EQ(World_GetSoldierAiMode(), 4);
  Win_Soldier_OnAiMode(formation, 5, 0, nullptr);
  EXPECT_EQ(World_GetSoldierAiMode(), 4);
}

}  // namespace
