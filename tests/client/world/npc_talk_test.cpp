// The NPC dialogue runner's states: board ids never start a talk, an id without a record idles,
// a talk holds the modal state bit and ends (clearing it) when the NPC leaves the world.

#include "client/world/npc_talk.h"

#include <gtest/gtest.h>

#include "client/tables/client_flags.h"
#include "client/tables/npc_talk_tables.h"
#include "client/world/character_table.h"
#include "engine/platform/platform.h"
#include "tests/client/world/world_character_fixture.h"
#include "tests/support/test_env.h"

namespace {

constexpr std::uint32_t kTalkRuns = 0x100000u;

class NpcTalkRunner : public worldtest::WorldCharacters {
 protected:
  void SetUp() override {
    WorldCharacters::SetUp();
    Plat_InitDirectories();
    Tbl_ClearNpcTalkTables();
    Tbl_LoadNpcTalkTable(
        dir_.Write("NPC_TALK.TXT", "[npcmsg]\ncode = 12\nmsg = 0\noption_id = 13\n[npcmsg]\ncode = 13\nend = 1\n")
            .string()
            .c_str());
    World_StartNpcTalk(0, 0);
  }
  void TearDown() override {
    World_StartNpcTalk(0, 0);
    Tbl_ClearNpcTalkTables();
    WorldCharacters::TearDown();
  }
  qvtest::TempDir dir_;
};

TEST_F(NpcTalkRunner, BoardIdsAndIdsWithoutARecordNeverStartATalk) {
  for (const std::int32_t talk : {1000001, 1000008, 99}) {
    World_StartNpcTalk(worldtest::kMonsterId, talk);
    EXPECT_EQ(World_GetNpcTalkRunner().step, -1) << talk;
    EXPECT_EQ(World_GetNpcTalkObject(), 0) << talk;
  }
  // A zero talk id remembers the NPC without a talk.
  World_StartNpcTalk(worldtest::kMonsterId, 0);
  EXPECT_EQ(World_GetNpcTalkRunner().step, -1);
  EXPECT_EQ(World_GetNpcTalkObject(), worldtest::kMonsterId);
}

TEST_F(NpcTalkRunner, ATalkHoldsTheModalBitUntilTheNpcLeaves) {
  Spawn(worldtest::kMonsterId, 640, 640, 12);
  World_StartNpcTalk(worldtest::kMonsterId, 12);
  EXPECT_EQ(World_GetNpcTalkRunner().step, 0);
  World_RunNpcTalk();
  // Step 12 has no text: its choice is made at once (continue), and the runner sends it next.
  EXPECT_EQ(ClientStateFlags & kTalkRuns, kTalkRuns);
  EXPECT_EQ(World_GetNpcTalkRunner().step, 6);
  EXPECT_EQ(World_GetNpcTalkRunner().chosen, -2);
  World_RunNpcTalk();
  EXPECT_EQ(World_GetNpcTalkRunner().step, 8);
  World_RunNpcTalk();
  EXPECT_EQ(World_GetNpcTalkRunner().step, 9);
  // The server restarts it at the end step, then the NPC leaves the world: the talk ends.
  World_RestartNpcTalk(13, 5);
  EXPECT_EQ(World_GetNpcTalkValue(), 5);
  World_RunNpcTalk();
  EXPECT_EQ(World_GetNpcTalkRunner().chosen, -1);
  World_RemoveCharacterFromTable(worldtest::kMonsterId);
  World_RunNpcTalk();
  EXPECT_EQ(World_GetNpcTalkRunner().step, -1);
  EXPECT_EQ(ClientStateFlags & kTalkRuns, 0u);
}

TEST_F(NpcTalkRunner, ARestartWithoutARecordEndsTheTalk) {
  Spawn(worldtest::kMonsterId, 640, 640, 12);
  World_StartNpcTalk(worldtest::kMonsterId, 12);
  World_RunNpcTalk();
  World_RestartNpcTalk(77, 0);
  EXPECT_EQ(ClientStateFlags & kTalkRuns, 0u);
}

}  // namespace
