// quickstart --start on the offscreen Qt platform: with nobody at the window, the starter starts a
// headless client for every ticked account of the sample game, and each client takes its own
// entry of qvconfig.ini, logs in to the sample road and reaches the world by itself.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/assistant/auto_login.h"
#include "tests/support/processes.h"
#include "tests/support/sample_game_dir.h"
#include "tests/support/test_env.h"
#include "tools/common/sample_account.h"
#include "tools/testpeer/login_server.h"
#include "tools/testpeer/sample_road.h"

namespace {

namespace proc = qvtest::proc;

int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

std::string TickedEntries(int count) {
  std::string file;
  for (int i = 0; i < count; ++i)
    file += std::string("[setting]\r\nauto_login=1\r\nusername=") + sampleaccount::kAccount + "\r\npassword=" +
            sampleaccount::kPassword + "\r\nprotect_password=" + sampleaccount::kSecondPassword +
            "\r\nline=1\r\ncharnum=1\r\nauto_attack=0\r\nbind_pid=0\r\n";
  return file;
}

class StartSwitch : public ::testing::Test {
 protected:
  void TearDown() override {
    // The starter first, or its watch pass would start the ended clients again.
    starter_.Stop();
    for (const QvConfigEntry& e : Assist_ParseQvConfig(proc::ReadFile(game_.str() + "/qvconfig.ini")))
      if (e.bindPid > 0) kill(e.bindPid, SIGTERM);  // the starter's children, not ours
    stop_ = true;
    if (peerThread_.joinable()) peerThread_.join();
  }

  qvtest::TempDir game_, keys_;
  proc::Child starter_;
  std::unique_ptr<testpeer::LoginServer> peer_;
  std::atomic<bool> stop_{false};
  std::thread peerThread_;
};

TEST_F(StartSwitch, EveryTickedAccountsHeadlessClientReachesTheWorld) {
  const std::filesystem::path quickstart = qvtest::BuildDir() / "quickstart";
  if (!std::filesystem::exists(quickstart)) GTEST_SKIP() << "quickstart is not built";
  // The sample road as `testpeer --scenario -` serves it, which the clients log in to.
  testpeer::Scenario road;
  std::string error;
  ASSERT_TRUE(testpeer::ParseScenario(
      testpeer::SampleRoadScenarioText(sampleaccount::kAccount, sampleaccount::kPassword) + testpeer::SampleRoadGateText(),
      &road, &error))
      << error;
  peer_ = std::make_unique<testpeer::LoginServer>(std::move(road));
  const int port = peer_->Listen();
  ASSERT_GT(port, 0);
  peerThread_ = std::thread([this] { peer_->Serve(stop_, 5); });

  samplegame::Options options;
  options.serverPort = static_cast<std::uint16_t>(port);
  ASSERT_EQ(qvtest::CopySampleGame(game_.str(), options), "");
  std::filesystem::copy_file(qvtest::BuildDir() / "online", game_.path() / "online");
  constexpr int kClients = 2;
  game_.Write("qvconfig.ini", TickedEntries(kClients));

  const std::string out = game_.str() + "/quickstart.out";
  starter_.pid = proc::Spawn({quickstart.string(), "--dir", game_.str(), "--start", "--delay", "0"},
                             proc::EnvWith({"QT_QPA_PLATFORM=offscreen", "QV_BACKEND=headless", "QV_TEST_START_SHOWN=1",
                                            "XDG_CONFIG_HOME=" + keys_.str(),
                                            "QV_TEST_SLOT_STEM=QVTEST_QSSTART_" + std::to_string(getpid()) + "_"}),
                             out.c_str());
  ASSERT_GT(starter_.pid, 0);
  // The clients print into the starter's output, which they inherit.
  const bool reached = proc::WaitForFile(
      out, [](const std::string& text) { return CountOf(text, "online: scene 1 entered") >= kClients; });
  const std::string text = proc::ReadFile(out);
  ASSERT_TRUE(reached) << text;
  EXPECT_NE(text.find("quickstart: ready, 2 accounts"), std::string::npos);
  EXPECT_EQ(CountOf(text, "instance slot"), kClients) << text;  // one client per ticked row, none again

  // Each client bound its own entry of the file.
  const std::vector<QvConfigEntry> entries = Assist_ParseQvConfig(proc::ReadFile(game_.str() + "/qvconfig.ini"));
  ASSERT_EQ(entries.size(), static_cast<std::size_t>(kClients));
  EXPECT_GT(entries[0].bindPid, 0);
  EXPECT_GT(entries[1].bindPid, 0);
  EXPECT_NE(entries[0].bindPid, entries[1].bindPid);
}

TEST(StartSwitchArgs, AMalformedDelayIsRefusedWithTheUsage) {
  const std::filesystem::path quickstart = qvtest::BuildDir() / "quickstart";
  if (!std::filesystem::exists(quickstart)) GTEST_SKIP() << "quickstart is not built";
  for (const char* delay : {"x", "-1", "123456"}) {
    SCOPED_TRACE(delay);
    qvtest::TempDir tmp;
    const std::string err = tmp.str() + "/err.txt";
    proc::Child c;
    c.pid = proc::Spawn({quickstart.string(), "--start", "--delay", delay},
                        proc::EnvWith({"QT_QPA_PLATFORM=offscreen"}), nullptr, -1, err.c_str());
    ASSERT_GT(c.pid, 0);
    EXPECT_EQ(c.WaitExit(proc::kGenerousMs), 2);
    EXPECT_NE(proc::ReadFile(err).find("usage: quickstart"), std::string::npos);
  }
}

}  // namespace
