// The process test shared by the client and the starter: this process runs, 0 and negative ids
// never do, and an ended child counts as ended even before anyone reaps it (a zombie would
// otherwise look alive and its client would never be started again).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/platform/os/process.h"

namespace {

TEST(ProcessRunning, OwnProcessRunsAndZeroNeverDoes) {
  EXPECT_TRUE(os::IsProcessRunning(getpid()));
  EXPECT_FALSE(os::IsProcessRunning(0));
  EXPECT_FALSE(os::IsProcessRunning(-1));
  EXPECT_FALSE(os::IsProcessRunning(0x7fffffffll + 5));
}

TEST(ProcessRunning, AnEndedChildNotYetReapedCountsAsEnded) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  // The child has ended once waitid sees it; WNOWAIT leaves it unreaped, a zombie.
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  EXPECT_FALSE(os::IsProcessRunning(child));
  waitpid(child, nullptr, 0);
  EXPECT_FALSE(os::IsProcessRunning(child));
}

}  // namespace
