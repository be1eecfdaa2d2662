// The client's auto-login entry: reading qvconfig.ini, choosing the first ticked free entry,
// writing the file back through its temporary sibling, and two real client processes sharing
// one file.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "client/assistant/auto_login.h"
#include "engine/platform/os/protect.h"
#include "tests/support/test_env.h"
#include "tests/support/processes.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Each case seals passwords under a key of its own.
class AutoLogin : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", keys_.str().c_str(), 1);
    *Assist_GetQvConfigEntry() = QvConfigEntry{};
  }
  void TearDown() override { *Assist_GetQvConfigEntry() = QvConfigEntry{}; }
  qvtest::TempDir keys_, game_;
};

std::set<std::int64_t> g_running;
bool Running(std::int64_t pid) { return g_running.count(pid) != 0; }

TEST_F(AutoLogin, BlocksKeysAndValuesAreReadAsTheClientReadsThem) {
  const std::string file =
      "username=before\r\n"                      // before the first block: ignored
      "[setting]\r\n"
      "username=abcdefghijklmnopqrstuvwxy\r\n"  // 25 bytes: the first 20 kept
      "password=plain\r\n"                       // not sealed: taken as it stands
      "line=\r\n"                                // nothing after "=": sets nothing
      "charnum=  -2x\r\n"
      "auto_login=1\r\n"
      "Auto_attk=5\r\n"                          // a capital letter: sets nothing
      "noequals\r\n"
      "auto_login=2\r\n"                         // given twice: the last counts
      "[setting] trailing words\r\n"             // still a block
      "username=second\n"                        // LF alone ends a line too
      "bind_pid=77\r\n"
      "[Setting]\r\n"                            // not a block header
      "protect_password=pp\r\n";
  const std::vector<QvConfigEntry> r = Assist_ParseQvConfig(file);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_STREQ(r[0].username, "abcdefghijklmnopqrst");
  EXPECT_STREQ(r[0].password, "plain");
  EXPECT_EQ(r[0].line, 0);
  EXPECT_EQ(r[0].charNumber, -2);
  EXPECT_EQ(r[0].autoLogin, 2);
  EXPECT_EQ(r[0].autoAttack, 0);
  EXPECT_STREQ(r[1].username, "second");
  EXPECT_EQ(r[1].bindPid, 77);
  EXPECT_STREQ(r[1].protectPassword, "pp");  // "[Setting]" did not open a third block
}

TEST_F(AutoLogin, TextsAreNeverCutInsideADoubleByteCharacter) {
  // 19 single bytes then a Big5 character: the character does not fit in 20 bytes.
  const std::string name = std::string(19, 'a') + "\xA4\xA4" + "z";
  const std::vector<QvConfigEntry> r = Assist_ParseQvConfig("[setting]\r\nusername=" + name + "\r\n");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(std::string(r[0].username), std::string(19, 'a'));
}

TEST_F(AutoLogin, TheFirstTickedFreeEntryIsTakenAndDeadBindingsAreFreed) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> records;  // (auto_login, bind_pid)
    std::set<std::int64_t> running;
    int taken;
    std::vector<int> pidsAfter;
  };
  const Case cases[] = {
      {"first of two free", {{1, 0}, {1, 0}}, {}, 0, {500, 0}},
      {"a live binding is skipped", {{1, 9}, {1, 0}}, {9}, 1, {9, 500}},
      {"an ended binding is freed and taken", {{1, 9}, {1, 0}}, {}, 0, {500, 0}},
      {"any live process holds its entry", {{1, 1}}, {1}, -1, {1}},
      {"auto_login 2 is never taken", {{2, 0}, {0, 0}}, {}, -1, {0, 0}},
      {"dead bindings are cleared even when nothing is taken", {{0, 9}, {1, 8}}, {8}, -1, {0, 8}},
      {"none", {}, {}, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<QvConfigEntry> records;
    for (auto [login, pid] : c.records) {
      QvConfigEntry e{};
      e.autoLogin = login;
      e.bindPid = pid;
      records.push_back(e);
    }
    g_running = c.running;
    EXPECT_EQ(Assist_ChooseQvConfigEntry(records, 500, Running), c.taken);
    std::vector<int> pids;
    for (const QvConfigEntry& e : records) pids.push_back(e.bindPid);
    EXPECT_EQ(pids, c.pidsAfter);
  }
}

TEST_F(AutoLogin, TheFileIsRewrittenInTheClientsOrderWithSealedPasswords) {
  const std::string path = game_.str() + "/qvconfig.ini";
  game_.Write("qvconfig.ini",
              "[setting]\r\nusername=player1\r\npassword=secret1\r\nprotect_password=second1\r\nline=2\r\n"
              "auto_login=1\r\ncharnum=3\r\nauto_attk=1\r\nbind_pid=0\r\n"
              "[setting]\r\nusername=abcdefghijklmnopqrstuvwxy\r\nline=\r\nauto_login=1\r\n");
  ASSERT_EQ(Assist_ReadQvConfigIn(game_.str(), 4242), 0);
  const std::string out = ReadText(path);
  EXPECT_EQ(out.find("secret1"), std::string::npos) << out;
  EXPECT_EQ(out.find("second1"), std::string::npos) << out;
  std::vector<QvConfigEntry> again = Assist_ParseQvConfig(out);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_STREQ(again[0].password, "secret1");  // deciphered back
  EXPECT_STREQ(again[0].protectPassword, "second1");
  EXPECT_EQ(again[0].bindPid, 4242);
  EXPECT_STREQ(again[1].username, "abcdefghijklmnopqrst");
  // Key order, CR LF, empty numbers as 0 (the sealed values differ each time: masked here).
  std::string masked;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("password=UVYx", 0) == 0) line = "password=<sealed>\r";
    if (line.rfind("protect_password=UVYx", 0) == 0) line = "protect_password=<sealed>\r";
    masked += line + "\n";
  }
  EXPECT_EQ(masked,
            "[setting]\r\nusername=player1\r\npassword=<sealed>\r\nprotect_password=<sealed>\r\nline=2\r\n"
            "bind_pid=4242\r\ncharnum=3\r\nauto_login=1\r\nauto_attk=1\r\n"
            "[setting]\r\nusername=abcdefghijklmnopqrstuvwxy\r\npassword=\r\nprotect_password=\r\nline=0\r\n"
            "bind_pid=0\r\ncharnum=0\r\nauto_login=1\r\nauto_attk=0\r\n");
  // The taken entry is the client's auto-login entry, active, with its binding left out.
  const QvConfigEntry* e = Assist_GetQvConfigEntry();
  EXPECT_STREQ(e->username, "player1");
  EXPECT_STREQ(e->password, "secret1");
  EXPECT_STREQ(e->protectPassword, "second1");
  EXPECT_EQ(e->line, 2);
  EXPECT_EQ(e->charNumber, 3);
  EXPECT_EQ(e->autoAttack, 1);
  EXPECT_EQ(e->autoLogin, 1);
  EXPECT_EQ(e->bindPid, 0);
  EXPECT_EQ(e->used, 0);
  EXPECT_FALSE(std::filesystem::exists(game_.path() / "qvconfig_temp.ini"));
}

TEST_F(AutoLogin, ALongListKeepsEveryRecordAndAnOverlongFileIsLeftAsItIs) {
  // 12,001 records (about 1.5 MB): one client start rewrites them all.
  std::string list;
  constexpr std::size_t kRecords = 12001;
  for (std::size_t i = 0; i < kRecords; ++i)
    list += "[setting]\r\nusername=player" + std::to_string(i) + "\r\npassword=\r\nprotect_password=\r\nline=1\r\n"
            "bind_pid=0\r\ncharnum=0\r\nauto_login=" + (i + 1 == kRecords ? "1" : "0") + "\r\nauto_attk=0\r\n";
  ASSERT_GT(list.size(), 1u << 20);
  game_.Write("qvconfig.ini", list);
  EXPECT_EQ(Assist_ReadQvConfigIn(game_.str(), 4242), static_cast<int>(kRecords - 1));
  const std::vector<QvConfigEntry> after = Assist_ParseQvConfig(ReadText(game_.str() + "/qvconfig.ini"));
  ASSERT_EQ(after.size(), kRecords);
  EXPECT_STREQ(after.back().username, "player12000");
  EXPECT_EQ(after.back().bindPid, 4242);
  // Past the file's limit nothing is read, taken or rewritten.
  std::string overlong = list;
  while (overlong.size() <= kQvConfigMaxBytes) overlong += list;
  game_.Write("qvconfig.ini", overlong);
  EXPECT_EQ(Assist_ReadQvConfigIn(game_.str(), 4343), -1);
  EXPECT_EQ(ReadText(game_.str() + "/qvconfig.ini"), overlong);
}

TEST_F(AutoLogin, AnAccountLongerThanTheFieldIsNotTakenAndStaysWholeInTheFile) {
  // A name or password one byte past the field would log in cut, as another account.
  const std::string longName = std::string(20, 'n') + "x", longPassword = std::string(21, 'p');
  const struct {
    const char* what;
    std::string first;
  } cases[] = {
      {"long name", "username=" + longName + "\r\n"},
      {"long password", "username=first\r\npassword=" + longPassword + "\r\n"},
      {"long protect password", "username=first\r\nprotect_password=" + longPassword + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    game_.Write("qvconfig.ini", "[setting]\r\n" + c.first + "auto_login=1\r\n"
                                "[setting]\r\nusername=second\r\nauto_login=1\r\n");
    EXPECT_EQ(Assist_ReadQvConfigIn(game_.str(), 4242), 1);
    EXPECT_STREQ(Assist_GetQvConfigEntry()->username, "second");
    const std::string out = ReadText(game_.str() + "/qvconfig.ini");
    const std::vector<QvConfigTexts> texts = Assist_ParseQvConfigTexts(out);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].username + texts[0].password + texts[0].protectPassword,
              c.first.find(longName) != std::string::npos ? longName : "first" + longPassword);
    const std::vector<QvConfigEntry> again = Assist_ParseQvConfig(out);
    EXPECT_EQ(again[0].autoLogin, 1);  // still ticked: the user's choice is kept
    EXPECT_EQ(again[0].bindPid, 0);
    EXPECT_EQ(again[1].bindPid, 4242);
  }
}

TEST_F(AutoLogin, AMissingFileLeavesTheEntryInactiveAndAnEmptyFile) {
  EXPECT_EQ(Assist_ReadQvConfigIn(game_.str(), 4242), -1);
  EXPECT_EQ(Assist_GetQvConfigEntry()->autoLogin, 0);
  EXPECT_TRUE(std::filesystem::exists(game_.path() / "qvconfig.ini"));
  EXPECT_EQ(ReadText(game_.str() + "/qvconfig.ini"), "");
}

TEST_F(AutoLogin, AFailedWriteKeepsTheOldFile) {
  const std::string before = "[setting]\r\nusername=player1\r\nauto_login=1\r\n";
  game_.Write("qvconfig.ini", before);
  // The temporary name is taken by a folder: the write fails before the rename.
  std::filesystem::create_directory(game_.path() / "qvconfig_temp.ini");
  EXPECT_EQ(Assist_ReadQvConfigIn(game_.str(), 4242), 0);
  EXPECT_EQ(ReadText(game_.str() + "/qvconfig.ini"), before);
  EXPECT_STREQ(Assist_GetQvConfigEntry()->username, "player1");  // taken for this run all the same
}

TEST_F(AutoLogin, SealedValuesOfAnotherPurposeOrKeyAreTakenAsTheyStand) {
  const std::string sealed = os::ProtectText("secret1", "protect_password");
  ASSERT_FALSE(sealed.empty());
  std::string plain;
  EXPECT_TRUE(os::UnprotectText(sealed, "protect_password", plain));
  EXPECT_EQ(plain, "secret1");
  EXPECT_FALSE(os::UnprotectText(sealed, "password", plain));
  std::string altered = sealed;
  altered[10] = altered[10] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(os::UnprotectText(altered, "protect_password", plain));
  EXPECT_FALSE(os::UnprotectText("UVYx", "password", plain));
  EXPECT_FALSE(os::UnprotectText("UVYx====", "password", plain));
  // Under another user's key the value does not open.
  qvtest::TempDir other;
  setenv("XDG_CONFIG_HOME", other.str().c_str(), 1);
  EXPECT_FALSE(os::UnprotectText(sealed, "protect_password", plain));
  const std::vector<QvConfigEntry> r =
      Assist_ParseQvConfig("[setting]\r\npassword=" + sealed.substr(0, 20) + "\r\n");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(std::string(r[0].password), sealed.substr(0, 20));
}

// Real client processes (qvtake runs the client's own start-up step): started one after the
// other they bind the first two ticked entries and leave the third; started at the same moment
// the file's lock still gives each its own entry.
class SharedFile : public AutoLogin {
 protected:
  std::string Qvtake() const { return (qvtest::BuildDir() / "tools" / "qvtake" / "qvtake").string(); }

  pid_t Start(const std::string& out) {
    return qvtest::proc::Spawn({Qvtake(), "--dir", game_.str(), "--hold-until", game_.str() + "/stop"},
                              qvtest::proc::EnvWith({"XDG_CONFIG_HOME=" + keys_.str()}), out.c_str());
  }
  void TearDown() override {
    game_.Write("stop", "");
    for (qvtest::proc::Child& c : children_) c.Stop();
    AutoLogin::TearDown();
  }
  std::vector<int> BoundPids() {
    std::vector<int> pids;
    for (const QvConfigEntry& e : Assist_ParseQvConfig(ReadText(game_.str() + "/qvconfig.ini"))) pids.push_back(e.bindPid);
    return pids;
  }
  void WriteThreeEntries() {
    game_.Write("qvconfig.ini",
                "[setting]\r\nusername=player1\r\npassword=sample\r\nauto_login=1\r\n"
                "[setting]\r\nusername=player2\r\npassword=sample\r\nauto_login=1\r\n"
                "[setting]\r\nusername=player3\r\npassword=sample\r\nauto_login=1\r\n");
  }
  qvtest::proc::Child children_[3];
};

TEST_F(SharedFile, TwoClientsOneAfterTheOtherBindTheFirstTwoEntries) {
  WriteThreeEntries();
  const std::string out1 = game_.str() + "/out1.txt", out2 = game_.str() + "/out2.txt";
  children_[0].pid = Start(out1);
  ASSERT_TRUE(qvtest::proc::WaitForText(out1, "ready"));
  children_[1].pid = Start(out2);
  ASSERT_TRUE(qvtest::proc::WaitForText(out2, "ready"));
  EXPECT_EQ(BoundPids(), (std::vector<int>{children_[0].pid, children_[1].pid, 0}));
  EXPECT_NE(qvtest::proc::ReadFile(out1).find("player1"), std::string::npos);
  EXPECT_NE(qvtest::proc::ReadFile(out2).find("player2"), std::string::npos);
  // The first client ends: the next one takes its entry again.
  children_[0].Stop();
  const std::string out3 = game_.str() + "/out3.txt";
  children_[2].pid = Start(out3);
  ASSERT_TRUE(qvtest::proc::WaitForText(out3, "ready"));
  EXPECT_EQ(BoundPids(), (std::vector<int>{children_[2].pid, children_[1].pid, 0}));
}

TEST_F(SharedFile, ClientsStartingTogetherTakeDifferentEntries) {
  WriteThreeEntries();
  std::string outs[3];
  for (int i = 0; i < 3; ++i) {
    outs[i] = game_.str() + "/out" + std::to_string(i) + ".txt";
    children_[i].pid = Start(outs[i]);
  }
  for (const std::string& out : outs) ASSERT_TRUE(qvtest::proc::WaitForText(out, "ready"));
  const std::vector<int> pids = BoundPids();
  ASSERT_EQ(pids.size(), 3u);
  EXPECT_EQ(std::set<int>(pids.begin(), pids.end()),
            (std::set<int>{children_[0].pid, children_[1].pid, children_[2].pid}));
}

}  // namespace
