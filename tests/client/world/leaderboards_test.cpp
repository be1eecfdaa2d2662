// The magic cut-in's slide and length, the leaderboards' shared refresh countdown and when the
// panels show.

#include "client/world/leaderboards.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "client/tables/game_state.h"
#include "client/tables/magic_table.h"

namespace {

class Leaderboards : public ::testing::Test {
 protected:
  void SetUp() override {
    Hud_ResetLeaderboards();
    Tbl_ClearMagicTable();
    MagicRecord r;
    r.code = 7;
    r.magCutin = 3;
    ASSERT_TRUE(Tbl_PutMagicRecord(r));
    // The cut-in picture stays at the record's default here, which has to mean "no picture" for
    // the first step of the cut-in case.
    MagicRecord plain;
    plain.code = 8;
    ASSERT_TRUE(Tbl_PutMagicRecord(plain));
  }
  void TearDown() override {
    Hud_ResetLeaderboards();
    Tbl_ClearMagicTable();
  }
};

TEST_F(Leaderboards, ACutinSlidesInOverTwentyFramesAndLastsAHundred) {
  Hud_StartMagicCutin(8);  // no picture: nothing starts
  EXPECT_EQ(Hud_GetCutinPicture(), 0);
  Hud_StartMagicCutin(7);
  ASSERT_EQ(Hud_GetCutinPicture(), 3);
  EXPECT_EQ(Hud_GetCutinCountdown(), kCutinFrames);
  std::vector<std::int32_t> offsets;
  // The bound of 120 ends the loop even if the cut-in never finishes; a correct one stops it after
  // 101 steps.
  for (int draw = 0; draw < 120 && Hud_GetCutinPicture() != 0; ++draw) {
    offsets.push_back(Hud_StepMagicCutin());
    // A restart at this point would begin the slide again at 0 and make the list longer than 101
    // entries.
    if (draw == 50) Hud_StartMagicCutin(7);  // a second cast does not restart it
  }
  ASSERT_EQ(offsets.size(), 101u);
  EXPECT_EQ(offsets[0], 0);
  // The offset grows by 64 a step until step 20, where 20 * 64 = 1280, and then holds there.
  EXPECT_EQ(offsets[1], 64);
  EXPECT_EQ(offsets[20], 1280);
  EXPECT_EQ(offsets[99], 1280);
  EXPECT_EQ(offsets[100], -1);  // progress 100 ends it
  EXPECT_EQ(Hud_GetCutinPicture(), 0);
  EXPECT_EQ(Hud_StepMagicCutin(), -1);
}

TEST_F(Leaderboards, TheRefreshComesDueEveryThirtySecondsOfShownFrames) {
  Hud_StepLeaderboardRefresh(16);  // due at once on the first shown frame
  EXPECT_EQ(Hud_GetLeaderboardCountdown(), kLeaderboardRefreshMs);
  // 29 steps of 1000 leave 1000 of the 30000 milliseconds. The next two steps bring it to 1 and
  // then to 0, and reaching 0 reloads the full period.
  for (int i = 0; i < 29; ++i) Hud_StepLeaderboardRefresh(1000);
  EXPECT_EQ(Hud_GetLeaderboardCountdown(), 1000);
  Hud_StepLeaderboardRefresh(999);
  EXPECT_EQ(Hud_GetLeaderboardCountdown(), 1);
  Hud_StepLeaderboardRefresh(1);
  EXPECT_EQ(Hud_GetLeaderboardCountdown(), kLeaderboardRefreshMs);
}

TEST_F(Leaderboards, NoPanelShowsOutsideAWar) {
  State_FreeAllForTest();
  EXPECT_FALSE(Hud_WarLeaderboardShown());
  EXPECT_FALSE(Hud_TempWarLeaderboardShown());
  Tbl_LoadPlayersTable(nullptr);
  EXPECT_FALSE(Hud_WarLeaderboardShown());
  State_FreeAllForTest();
}

TEST_F(Leaderboards, TheServersRankingFillsTheGameStateWholeOrNotAtAll) {
  Tbl_LoadPlayersTable(nullptr);
  State_ResetGameState(0);
  auto* state = reinterpret_cast<std::uint8_t*>(State_GetGameState());
  ASSERT_NE(state, nullptr);
  std::vector<std::uint8_t> ranking(kLeaderboardReplyBytes, 0);
  std::memcpy(ranking.data(), "Beta", 4);
  // The score is stored low byte first at offset 19: 0x0140 is 320.
  ranking[19] = 0x40;  // score 320
  ranking[20] = 0x01;
  const std::int32_t own[2] = {250, 2};
  // The own score and rank follow at 210 and 214. The reply lands at 122622 in the game state, so
  // the rank is read back at 122622 + 214 = 122836.
  std::memcpy(ranking.data() + 210, own, sizeof own);
  EXPECT_EQ(Hud_OnLeaderboard(ranking.data(), static_cast<int>(ranking.size()), 0, nullptr), 1);
  EXPECT_EQ(std::memcmp(state + 122622, "Beta", 4), 0);
  std::int32_t rank = 0;
  std::memcpy(&rank, state + 122836, 4);
  EXPECT_EQ(rank, 2);
  // A payload of another length is dropped and the ranking kept.
  std::vector<std::uint8_t> shorter(ranking.begin(), ranking.end() - 1);
  // The changed first byte would reveal a partial copy; the last check still expects the 'B' of
  // the accepted reply.
  shorter[0] = 'X';
  EXPECT_EQ(Hud_OnLeaderboard(shorter.data(), static_cast<int>(shorter.size()), 0, nullptr), 0);
  EXPECT_EQ(Hud_OnLeaderboard(nullptr, kLeaderboardReplyBytes, 0, nullptr), 0);
  EXPECT_EQ(state[122622], 'B');
}

}  // namespace
