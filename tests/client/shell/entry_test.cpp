// Runs the `online` program itself: instance slots, fatal errors during start-up and the
// crash report.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client/shell/main_window.h"
#include "client/shell/saved_settings.h"
#include "engine/platform/platform.h"
#include "tests/support/sample_game_dir.h"
#include "tests/support/test_env.h"
#include "tools/samplegame/sample_game.h"

// POSIX leaves this declaration to the program; Start() copies the entries for the child from it.
extern char** environ;

namespace {

// A pid of -1 means that nothing was started, which Wait() reports as -1000. The two files can be
// read while the child still runs.
struct Child {
  pid_t pid = -1;
  std::filesystem::path out, err;
};

// Binary mode keeps the "\r\n" of the reports intact, and a file that does not exist reads as an
// empty string.
std::string ReadEntryFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::filesystem::path OnlinePath() { return qvtest::BuildDir() / "online"; }

// Starts online with extra environment entries; stdout and stderr go to files.
Child Start(const qvtest::TempDir& dir, const std::string& tag, const std::vector<std::string>& env,
            const std::vector<std::string>& args = {"--headless"},
            const std::filesystem::path& cwd = {}) {
  Child c;
  c.out = dir.path() / (tag + ".out");
  c.err = dir.path() / (tag + ".err");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, c.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, c.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order they were added, so the output files are opened before the
  // directory changes and a relative path to them still holds.
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) {
    std::string s = *e;
    // Test settings inherited from the caller's environment are dropped, so the child sees only
    // those its test asks for.
    if (s.rfind("QV_TEST_", 0) == 0) continue;
    envs.push_back(s);
  }
  for (const auto& e : env) envs.push_back(e);
  std::vector<char*> envp;
  // The pointers are taken only once envs is complete, because a growing vector moves its strings
  // and would leave them dangling. The same goes for argStore and argv below.
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  // A client run from a game directory is a copy of its own there: it takes its own directory
  // as the game directory.
  std::string prog = OnlinePath().string();
  if (!cwd.empty()) {
    // Overwriting lets one directory serve for several starts.
    std::filesystem::copy_file(OnlinePath(), cwd / "online", std::filesystem::copy_options::overwrite_existing);
    prog = (cwd / "online").string();
  }
  std::vector<std::string> argStore = {prog};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  // posix_spawn returns an error number on failure and may leave the pid unspecified, so it is set
  // to -1 again for Wait().
  if (posix_spawn(&c.pid, prog.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return c;
}

// Blocks until the child ends, without a time limit. Gives the exit code, or the negated signal
// number if a signal killed it, such as -11 for SIGSEGV on Linux; -1000 stands for a child that
// could not be started or waited for.
int Wait(const Child& c) {
  int status = 0;
  if (c.pid < 0 || waitpid(c.pid, &status, 0) < 0) return -1000;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return -WTERMSIG(status);
}

// The sample game's archives in `dir`: start-up then gets past its early boot. Without fonts,
// since these runs end before the fonts load (or at them).
void MakeGame(const qvtest::TempDir& dir) {
  samplegame::Options o;
  o.withFonts = false;
  // A failed ASSERT returns from this helper only; the calling test goes on.
  ASSERT_EQ(qvtest::CopySampleGame(dir.str(), o), "");
}

// The process id keeps test programs running side by side from competing for the same slots.
// Within one process the stem is the same on each call, so the other tests add a letter of their
// own.
std::string UniqueStem() { return "QVTEST_SLOT_" + std::to_string(getpid()) + "_"; }

class Online : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(OnlinePath())) GTEST_SKIP() << "online is not built";
  }
  qvtest::TempDir tmp;
};

TEST_F(Online, ThirteenAtOnceExactlyTwelveClaimASlot) {
  // The file does not exist yet; the children that got a slot hold it until the file appears,
  // which keeps all twelve taken at the same time.
  const std::string hold = (tmp.path() / "release").string();
  std::vector<Child> children;
  for (int i = 0; i < 13; ++i)
    children.push_back(Start(tmp, "p" + std::to_string(i), {"QV_TEST_HOLD=" + hold, "QV_TEST_SLOT_STEM=" + UniqueStem()}));
  // Wait until every process has said whether it got a slot (the holders keep theirs).
  int claimed = 0, refused = 0;
  std::set<std::string> slots;
  // Up to 3000 rounds with 10 ms pauses, so about 30 seconds at least before giving up. Each round
  // reads the output files from the start, which is why the counts and the set begin anew.
  for (int round = 0; round < 3000; ++round) {
    claimed = refused = 0;
    slots.clear();
    for (const Child& c : children) {
      std::string out = ReadEntryFile(c.out);
      std::size_t at = out.find("instance slot ");
      if (at != std::string::npos) {
        ++claimed;
        // 14 is the length of "instance slot "; the number runs to the next blank, so "instance
        // slot 7 claimed" gives "7".
        slots.insert(out.substr(at + 14, out.find(' ', at + 14) - at - 14));
      }
      if (out.find("all twelve instance slots are taken") != std::string::npos) ++refused;
    }
    if (claimed + refused == 13) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Written even when the loop ran out of rounds, since the waits below would otherwise hang on
  // the holders.
  std::ofstream(hold) << "go";
  std::vector<int> codes;
  for (const Child& c : children) codes.push_back(Wait(c));
  EXPECT_EQ(claimed, 12);
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(slots.size(), 12u);  // twelve different numbers 0..11
  // Being refused a slot is a normal end too, so the thirteenth also exits with 0.
  for (int code : codes) EXPECT_EQ(code, 0);
}

TEST_F(Online, FreedSlotIsTakenAgain) {
  Child first = Start(tmp, "a", {"QV_TEST_SLOT_STEM=" + UniqueStem() + "b"});
  EXPECT_EQ(Wait(first), 0);
  // The first child has been waited for, so its slot must be free again; the stem has to be the
  // same, or slot 0 would prove nothing.
  Child second = Start(tmp, "b", {"QV_TEST_SLOT_STEM=" + UniqueStem() + "b"});
  EXPECT_EQ(Wait(second), 0);
  EXPECT_NE(ReadEntryFile(second.out).find("instance slot 0 claimed"), std::string::npos) << ReadEntryFile(second.out);
}

TEST_F(Online, SavedSettingsChooseTheWindow) {
  // Settings saved by an earlier run in the start directory: full screen at index 3.
  std::filesystem::path saved = std::filesystem::current_path();
  // The settings go to the start directory, so the test moves there and has the directories worked
  // out again before it saves.
  std::filesystem::current_path(tmp.path());
  Plat_InitDirectories();
  Cfg_ResetForTests();
  Cfg_SetResolutionIndex(3);
  Cfg_SetWindowMode(1);
  Cfg_SaveSettings();
  // Clears the settings in this process as well: the index and mode must reach the child through
  // the file alone, and later tests must not inherit them.
  Cfg_ResetForTests();
  std::filesystem::current_path(saved);
  Plat_InitDirectories();
  const AppResolution& r = App_ResolutionEntry(3);
  MakeGame(tmp);
  Child c = Start(tmp, "saved", {"QV_TEST_SLOT_STEM=" + UniqueStem() + "w", "QV_TEST_FRAMES=1"},
                  {"--headless", "window"}, tmp.path());
  EXPECT_EQ(Wait(c), 0);
  std::string out = ReadEntryFile(c.out);
  std::string want = "window " + std::to_string(r.width) + "x" + std::to_string(r.height) + " full screen";
  EXPECT_NE(out.find(want), std::string::npos) << out;
}

TEST_F(Online, FatalErrorDuringStartupReturnsToTheRecoveryPointAndIsShownAtShutdown) {
  Child c = Start(tmp, "fatal", {"QV_TEST_FAULT=fatal", "QV_TEST_SLOT_STEM=" + UniqueStem() + "f"});
  // The fatal error is caught at the recovery point, so the program still ends with 0.
  EXPECT_EQ(Wait(c), 0);
  const std::string out = ReadEntryFile(c.out), err = ReadEntryFile(c.err);
  EXPECT_NE(out.find("a fatal error ended start-up"), std::string::npos) << out;
  EXPECT_EQ(out.find("start-up stops at step"), std::string::npos) << out;  // nothing after it ran
  EXPECT_NE(err.find("[box] Message: start-up test: 致命錯誤"), std::string::npos) << err;
}

// A bad id-set file (a key given twice on its second line) stops the boot after a box naming
// the line; the run never starts.
TEST_F(Online, IdSetErrorStopsTheBootAfterABoxNamingItsLine) {
  if (!std::filesystem::exists(samplegame::kDefaultFont)) GTEST_SKIP() << "no " << samplegame::kDefaultFont;
  ASSERT_EQ(qvtest::CopySampleGame(tmp.str(), samplegame::Options{}), "");  // with its fonts: the boot gets that far
  std::ofstream(tmp.path() / "DATA" / "only_param_set2.txt", std::ios::binary) << "1:i1010\r\n1:i1001\r\n";
  Child c = Start(tmp, "idset", {"QV_TEST_SLOT_STEM=" + UniqueStem() + "i", "QV_TEST_FRAMES=30"}, {"--headless"},
                  tmp.path());
  // The exit code is left open here; the box text on stderr is what counts.
  Wait(c);
  const std::string out = ReadEntryFile(c.out), err = ReadEntryFile(c.err);
  EXPECT_NE(err.find("[box] data/only_param_set2.txt: line:2, 重複的key"), std::string::npos) << err;
  // The bad file has to be reported as an error in the data, not as a failed assertion.
  EXPECT_EQ(err.find("[box] ASSERT"), std::string::npos) << err;
}

TEST_F(Online, SegfaultWritesTheCrashReport) {
  MakeGame(tmp);
  const std::filesystem::path report = tmp.path() / "ERROR.TXT";
  // Removed first, so a report found afterwards can only come from this run.
  std::filesystem::remove(report);
  Child c = Start(tmp, "segv", {"QV_TEST_FAULT=segv", "QV_TEST_SLOT_STEM=" + UniqueStem() + "v"}, {"--headless"},
                  tmp.path());
  // An exit code of 1, not -11, shows that the program handled the signal and ended by itself.
  EXPECT_EQ(Wait(c), 1);
  // ERROR.TXT beside the program, with every section.
  const std::string text = ReadEntryFile(report);
  // Only the presence of the sections is checked here; their order is tested on the formatter
  // itself.
  for (const char* section : {"(build time: ", "QarvellanOnLine(", "RAX=0x", "RIP=0x", "EFLAGS=0x", " CS=0x",
                              "\r\nCPU Code:\r\n", "\r\nUnassembly:\r\n", "\r\n\r\nStack: (0x"})
    EXPECT_NE(text.find(section), std::string::npos) << section << "\n" << text;
  const std::string err = ReadEntryFile(c.err);
  EXPECT_NE(err.find("這個程式執行的作業無效，即將關閉。"), std::string::npos) << err;
  // 0xC0000005 is the Windows code for an access violation, reported here for a SIGSEGV.
  EXPECT_NE(err.find("\n錯誤代碼: 0xC0000005\n錯誤原因: 不合法記憶體存取\n"), std::string::npos) << err;
  EXPECT_NE(err.find("發生錯誤模組: "), std::string::npos) << err;
  EXPECT_NE(err.find("online\n"), std::string::npos) << err;
  EXPECT_NE(err.find("\n位址: 0x"), std::string::npos) << err;
}

TEST_F(Online, SegfaultReportInEnglish) {
  MakeGame(tmp);
  Child c = Start(tmp, "segven", {"QV_TEST_FAULT=segv-en", "QV_TEST_SLOT_STEM=" + UniqueStem() + "e"},
                  {"--headless"}, tmp.path());
  EXPECT_EQ(Wait(c), 1);
  const std::string err = ReadEntryFile(c.err);
  EXPECT_NE(err.find("Error Code: 0xC0000005\nMeaning: Memory access violation.\n"), std::string::npos) << err;
  EXPECT_NE(err.find("Error module: "), std::string::npos) << err;
}

TEST_F(Online, LongCommandLineWordsAreHarmless) {
  // Linux limits a single argument to 128 KiB with 4 KiB pages, so 100000 characters still reach
  // the program. The 3000 digits follow a word of their own, to try an overlong number as well as
  // an overlong word.
  Child c = Start(tmp, "long", {"QV_TEST_SLOT_STEM=" + UniqueStem() + "l"},
                  {"--headless", std::string(100000, 'x'), "ram", std::string(3000, '7')});
  EXPECT_EQ(Wait(c), 0);
}

}  // namespace
