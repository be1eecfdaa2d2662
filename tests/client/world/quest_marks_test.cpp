/*
 * Checks the quest state of an object, worked out from its attached giver record, the player's
 * level and the quest bytes. The results are 0 for nothing, 1 for available and 2 for active.
 */
#include "client/world/quest_marks.h"

#include <gtest/gtest.h>

#include "client/tables/game_state.h"
#include "client/tables/state.h"
#include "tests/client/world/world_character_fixture.h"

namespace {

class QuestMarks : public worldtest::WorldCharacters {};

TEST_F(QuestMarks, FirstEntryThatRemainsDecides) {
  GameState* gs = State_GetGameState();
  ASSERT_NE(gs, nullptr);
  gs->own.level = 20;
  SceneObject* giver = Spawn(worldtest::kMonsterId, 700, 640, 40);
  ASSERT_NE(giver, nullptr);
  EXPECT_EQ(Win_Util_ObjectQuestState(giver), 0);  // no record
  struct Case {
    const char* name;
    QuestGiverRecord record;
    std::uint8_t doneOf7;
    std::uint16_t active0;
    std::int32_t want;
  };
  // Each pair is a required level and a quest number. At level 20 the pair {30, 10} is passed
  // over, while {20, 1} just qualifies and hides the active quest 7 behind it.
  const Case cases[] = {
      {"first needs a higher level, second available", {{30, 10}, {5, 7}}, 0, 0, 1},
      {"second is active", {{30, 10}, {5, 7}}, 0, 7, 2},
      {"second is done", {{30, 10}, {5, 7}}, 1, 0, 0},
      {"level 0 means no entry", {{0, 0}, {5, 7}}, 0, 0, 0},
      {"first available wins", {{20, 1}, {5, 7}}, 0, 7, 1},
  };
  for (const Case& c : cases) {
    gs->quests[7] = c.doneOf7;
    // The active quest number is split over two bytes, low byte first.
    gs->quests[800] = static_cast<std::uint8_t>(c.active0);
    gs->quests[801] = static_cast<std::uint8_t>(c.active0 >> 8);
    Win_Util_AttachObjectRecord(giver, &c.record);
    EXPECT_EQ(Win_Util_ObjectQuestState(giver), c.want) << c.name;
  }
  Win_Util_AttachObjectRecord(giver, nullptr);
  EXPECT_EQ(Win_Util_ObjectQuestState(giver), 0);
}

}  // namespace
