// Starting a client: the program runs in its own directory with no arguments, a missing program
// gives 0, and an ended client is reaped by the process test (never left a zombie that looks
// alive).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "companion/rt/x11/posix_programs.h"
#include "tests/support/test_env.h"
#include "tests/support/test_helpers.h"

namespace {

TEST(PosixPrograms, AProgramStartsInItsDirectoryWithoutArgumentsAndIsReapedWhenItEnds) {
  qvtest::TempDir game;
  const std::filesystem::path program =
      game.Write("online", "#!/bin/sh\necho \"$# $(pwd)\" > started.tmp\nmv started.tmp started.txt\n");
  chmod(program.c_str(), 0755);
  const std::int64_t pid = crt::posix::StartProgram(program.string());
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(qvtest::PollUntil([] {}, [&] { return !crt::posix::IsProcessRunning(pid); }, 60000));
  // Reaped: its /proc entry goes once the child has been waited for.
  EXPECT_TRUE(qvtest::PollUntil([] {}, [&] { return !std::filesystem::exists("/proc/" + std::to_string(pid)); }, 60000));
  std::ifstream in(game.path() / "started.txt");
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "0 " + std::filesystem::canonical(game.path()).string() + "\n");
}

TEST(PosixPrograms, AMissingProgramGivesZero) {
  qvtest::TempDir game;
  EXPECT_EQ(crt::posix::StartProgram(game.str() + "/online"), 0);
  EXPECT_FALSE(crt::posix::IsProcessRunning(0));
}

}  // namespace
