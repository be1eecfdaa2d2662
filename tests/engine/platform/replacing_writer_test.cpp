// The one writer: a file is replaced whole or not at all, whatever stands under the temporary
// name, and a file-size limit is a failure the caller hears of, not the end of the program.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/platform/os/shared_file.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

std::string Text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ReplacingWriter : public ::testing::Test {
 protected:
  void SetUp() override { game_.Write("file.dat", "old"); }
  std::string File() const { return (game_.path() / "file.dat").string(); }
  std::string Temp() const { return File() + ".tmp"; }
  qvtest::TempDir game_;
};

TEST_F(ReplacingWriter, WhateverIsPlantedUnderTheTemporaryNameIsNeverWrittenThrough) {
  game_.Write("victim.txt", "keep me");
  const fs::path victim = game_.path() / "victim.txt";
  const struct {
    const char* what;
    void (*plant)(const fs::path& victim, const std::string& temp);
  } plants[] = {
      {"a second name of another file",
       [](const fs::path& v, const std::string& t) { ASSERT_EQ(::link(v.c_str(), t.c_str()), 0); }},
      {"a link to another file", [](const fs::path& v, const std::string& t) { fs::create_symlink(v, t); }},
      {"a dangling link", [](const fs::path&, const std::string& t) { fs::create_symlink("/nonexistent/x", t); }},
      {"a FIFO", [](const fs::path&, const std::string& t) { ASSERT_EQ(::mkfifo(t.c_str(), 0600), 0); }},
      {"a stale file", [](const fs::path&, const std::string& t) { std::ofstream(t) << "stale"; }},
  };
  for (const auto& p : plants) {
    SCOPED_TRACE(p.what);
    p.plant(victim, Temp());
    const std::string fresh = std::string("new: ") + p.what;
    EXPECT_TRUE(os::WriteFileReplacing(File(), Temp(), fresh));
    EXPECT_EQ(Text(File()), fresh);
    EXPECT_EQ(Text(victim), "keep me");
    EXPECT_FALSE(fs::exists(fs::symlink_status(Temp())));
  }
}

TEST_F(ReplacingWriter, AFileSizeLimitIsAFailureThatKeepsTheOldFile) {
  const std::string big(64 * 1024, 'x');
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A program that never ignored the signal itself, under a small file-size limit.
    ::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const bool written = os::WriteFileReplacing(File(), Temp(), big);
    ::_exit(written ? 10 : 20);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the writer was killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 20) << "the failed write is answered as a failure";
  EXPECT_EQ(Text(File()), "old");
  EXPECT_FALSE(fs::exists(fs::symlink_status(Temp())));
}

TEST_F(ReplacingWriter, AFolderThatCannotTakeTheFileKeepsTheOldOne) {
  // The target's name is a directory: the rename fails after a whole write.
  fs::create_directory(game_.path() / "taken");
  const std::string target = (game_.path() / "taken").string();
  EXPECT_FALSE(os::WriteFileReplacing(target, target + ".tmp", "bytes"));
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_FALSE(fs::exists(target + ".tmp"));
  // A temporary name in a folder that does not exist.
  EXPECT_FALSE(os::WriteFileReplacing(File(), (game_.path() / "none" / "x.tmp").string(), "bytes"));
  EXPECT_EQ(Text(File()), "old");
}

}  // namespace
