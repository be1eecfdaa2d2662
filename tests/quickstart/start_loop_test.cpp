// The start loop on the virtual clock: launch passes with their delay, watch passes that close
// error boxes, activate clients and notice ended ones, stopping, and showing and hiding the
// clients' windows.

#include "tests/quickstart/starter_fixture.h"

namespace {

using qvtest::StarterTest;

class StartLoop : public StarterTest {
 protected:
  void ThreeTickedRows() {
    for (const char* name : {"player1", "player2", "player3"}) AddRow(name, "secret", "1", "1", "0", true);
  }
  std::vector<std::uint64_t> StartTimes() const {
    std::vector<std::uint64_t> t;
    for (const crt::headless::StartRecord& r : const_cast<StartLoop*>(this)->sys().starts()) t.push_back(r.atMs);
    return t;
  }
};

TEST_F(StartLoop, ALaunchPassStartsOneClientPerTickedRowWithTheDelayBetween) {
  ThreeTickedRows();
  Qs_LaunchPass(starter());
  EXPECT_EQ(StartTimes(), (std::vector<std::uint64_t>{0, 5000, 10000}));
  EXPECT_EQ(sys().NowMs(), 15000u);  // the pass takes the delay times the rows
  EXPECT_EQ(sys().starts()[0].path, game().str() + "/online");
  EXPECT_EQ(Cell(0, kColPid), "1001");
  EXPECT_EQ(Cell(2, kColPid), "1003");
  // The clients run: the next pass starts none and still takes its 15 seconds.
  Qs_LaunchPass(starter());
  EXPECT_EQ(sys().starts().size(), 3u);
  EXPECT_EQ(sys().NowMs(), 30000u);
}

TEST_F(StartLoop, ADelayOfZeroOrNotANumberStartsAllAtOnce) {
  for (const char* delay : {"0", "abc", "-3"}) {
    SCOPED_TRACE(delay);
    form().DeleteAllRows(kAccountList);
    ThreeTickedRows();
    form().SetText(kDelayEdit, delay);
    const std::uint64_t before = sys().NowMs();
    const std::size_t started = sys().starts().size();
    Qs_LaunchPass(starter());
    EXPECT_EQ(sys().starts().size(), started + 3);
    EXPECT_EQ(sys().NowMs(), before);
  }
}

TEST_F(StartLoop, AnUntickedRowOrAFailedStartLeavesZero) {
  AddRow("player1", "secret", "1", "1", "0", false);
  AddRow("player2", "secret", "1", "1", "0", true);
  sys().FailStarts(true);
  Qs_LaunchPass(starter());
  EXPECT_EQ(Cell(0, kColPid), "");
  EXPECT_EQ(Cell(1, kColPid), "0");
  sys().FailStarts(false);
  Qs_LaunchPass(starter());  // tried again
  EXPECT_EQ(Cell(1, kColPid), "1001");
}

TEST_F(StartLoop, AWatchPassActivatesRunningClientsAndNoticesEndedOnes) {
  ThreeTickedRows();
  AddRow("unticked", "secret");
  Qs_LaunchPass(starter());
  sys().SetWindows({
      {1, "KMTRDE_QRVOL\nonline", "", true, false, false, 1001},  // client 1's window
      {2, "Other\nother", "", true, false, false, 1002},          // another program of that process
      {3, "KMTRDE_QRVOL\nonline", "", false, false, false, 1002}, // hidden: not activated
      {4, "KMTRDE_QRVOL\nonline", "", true, false, false, 1003},
  });
  sys().SetRunning(1003, false);  // the third client ended
  const std::uint64_t start = sys().NowMs();
  Qs_WatchPass(starter());
  // 2 s per row, +2 per activated client (two), +3 per row without a running client (the ended
  // one and the unticked one), +2 at the end.
  EXPECT_EQ(sys().NowMs() - start, 4 * 2000u + 2 * 2000u + 2 * 3000u + 2000u);
  EXPECT_EQ(sys().actions(), (std::vector<std::string>{"activate 1"}));
  EXPECT_EQ(Cell(0, kColActive), "1");
  EXPECT_EQ(Cell(1, kColActive), "1");  // no window found: still marked
  EXPECT_EQ(Cell(2, kColActive), "");
  EXPECT_EQ(Cell(2, kColPid), "0");
  EXPECT_EQ(Cell(3, kColPid), "0");
  // The next launch pass starts the ended client again.
  Qs_LaunchPass(starter());
  ASSERT_EQ(sys().starts().size(), 4u);
  EXPECT_EQ(Cell(2, kColPid), "1004");
}

TEST_F(StartLoop, ErrorBoxesOfAnyProgramAreClosedButNotOnesTitledInCapitals) {
  sys().SetWindows({
      {1, "", "online error", true, false, true, 50},
      {2, "", "ERROR", true, false, true, 50},
      {3, "", "Save error", true, false, true, 60},
      {4, "", "online", true, false, true, 50},
      {5, "", "a message", true, false, true, 50},
      {6, "Other\nother", "some error", true, false, false, 50},  // not a dialog
  });
  Qs_WatchPass(starter());
  EXPECT_EQ(sys().actions(), (std::vector<std::string>{"close 1", "close 3", "close 4"}));
}

TEST_F(StartLoop, TheStartButtonRunsPassesUntilStopAndAStopMidPassFinishesThePair) {
  ThreeTickedRows();
  int clicksDuringLoop = 0;
  // Stop is pressed 7 s into the first launch pass (inside its second wait).
  sys().At(7000, [&] {
    ++clicksDuringLoop;
    EXPECT_FALSE(form().IsEnabled(kStartButton));
    form().Click(kStopButton);
  });
  form().Click(kStartButton);
  EXPECT_EQ(clicksDuringLoop, 1);
  EXPECT_TRUE(form().IsEnabled(kStartButton));
  // The launch pass ran to its end (three starts at 0, 5, 10 s), then one watch pass:
  // 3 rows x 2 s + 3 activations x 2 s + 2 s.
  EXPECT_EQ(StartTimes(), (std::vector<std::uint64_t>{0, 5000, 10000}));
  EXPECT_EQ(sys().NowMs(), 15000u + 6000u + 6000u + 2000u);
}

TEST_F(StartLoop, AnEndedClientIsRestartedByTheRunningLoop) {
  AddRow("player1", "secret", "1", "1", "0", true);
  // The client ends during the first watch pass (5..14 s: 2 s activation, then 3 s for the ended
  // client, 2 s for the row, 2 s at the end); the next launch pass at 14 s restarts it.
  sys().At(6000, [&] { sys().SetRunning(1001, false); });
  sys().At(60000, [&] { form().Click(kStopButton); });
  std::string pidAfterWatch;
  sys().At(11000, [&] { pidAfterWatch = Cell(0, kColPid); });
  form().Click(kStartButton);
  EXPECT_EQ(pidAfterWatch, "0");  // the watch pass wrote "0" for the ended client
  ASSERT_GE(sys().starts().size(), 2u);
  EXPECT_EQ(sys().starts()[1].pid, 1002);
  EXPECT_EQ(sys().starts()[1].atMs, 14000u);
  EXPECT_EQ(Cell(0, kColPid), "1002");
}

TEST_F(StartLoop, RowsDeletedDuringAPassAreReadAsEmpty) {
  ThreeTickedRows();
  sys().At(1000, [&] { form().DeleteAllRows(kAccountList); });
  Qs_LaunchPass(starter());
  EXPECT_EQ(sys().starts().size(), 1u);
  EXPECT_EQ(sys().NowMs(), 15000u);  // the pass kept its row count
}

TEST_F(StartLoop, ShowAndHideActOnEveryWindowOfTheClientsClass) {
  sys().SetWindows({
      {1, "KMTRDE_QRVOL\nonline", "", true, false, false, 10},
      {2, "KMTRDE_QRVOL_X\nonline", "", true, false, false, 11},  // another class
      {3, "KMTRDE_QRVOL\nonline", "", false, false, false, 0},    // not started by us
  });
  form().Click(kHideGamesButton);
  EXPECT_FALSE(sys().windows()[0].visible);
  EXPECT_TRUE(sys().windows()[1].visible);
  form().Click(kShowGamesButton);
  EXPECT_TRUE(sys().windows()[0].visible);
  EXPECT_TRUE(sys().windows()[2].visible);
  EXPECT_EQ(sys().actions(), (std::vector<std::string>{"hide 1", "hide 3", "show 1", "show 3"}));
}

}  // namespace
