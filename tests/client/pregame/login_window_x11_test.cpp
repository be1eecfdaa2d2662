// The login window in a real window under a private X server: the client boots the sample game
// directory, whose server.ini points at a scenario login server in this test; the login window
// shows its server list (screenshot kept in the artefacts), and typing the sample account and
// Enter sends the login and brings up the line choice (second screenshot). Skipped when Xvfb,
// xdotool or the TrueType face is not installed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/sample_game_dir.h"
#include "tests/support/test_env.h"
#include "tools/common/sample_account.h"
#include "tools/samplegame/sample_game.h"
#include "tools/testpeer/login_server.h"
#include "tools/testpeer/sample_scenario.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros

namespace {

using namespace qvtest::x11;

class LoginWindowX11 : public ::testing::Test {
 protected:
  void SetUp() override { session_.StartOrSkip({.xdotool = true, .font = true, .program = "online", .optional = true}); }
  void TearDown() override {
    stop_ = true;
    if (peerThread_.joinable()) peerThread_.join();
  }
  std::vector<std::string> Env() {
    return session_.Env({"QV_TEST_SLOT_STEM=QVTEST_LOGINX11_" + std::to_string(getpid()) + "_",
                         "QV_TEST_FRAMES=20000", "QV_TEST_INPUT_TRACE=1"});
  }
  std::string Tool(const std::vector<std::string>& args) { return session_.Tool(args, Env()); }
  bool Received(int code) {
    for (const std::string& l : peer_->Transcript())
      if (l.rfind("recv", 0) == 0 && l.find(" " + std::to_string(code) + " ") != std::string::npos) return true;
    return false;
  }

  qvtest::X11Session session_;
  std::unique_ptr<testpeer::LoginServer> peer_;
  std::atomic<bool> stop_{false};
  std::thread peerThread_;
};

TEST_F(LoginWindowX11, ShowsTheServerListAndReachesTheLineChoice) {
  peer_ = std::make_unique<testpeer::LoginServer>(testpeer::SampleScenario());
  const int port = peer_->Listen();
  ASSERT_GT(port, 0);
  peerThread_ = std::thread([this] { peer_->Serve(stop_, 5); });

  qvtest::TempDir tmp;
  samplegame::Options options;
  options.serverPort = static_cast<std::uint16_t>(port);
  ASSERT_EQ(qvtest::CopySampleGame(tmp.str(), options), "");
  const std::filesystem::path prog = tmp.path() / "online";
  std::filesystem::copy_file(qvtest::BuildDir() / "online", prog);
  qvtest::WindowProgram online;
  if (!session_.Launch(online, {prog.string()}, Env(), "scene 0 entered")) return;
  const std::string& log = online.log;
  const unsigned long window = session_.Window();
  ASSERT_NE(window, 0ul);

  // The list cells are darkest where the selected row's box pulses; wait for the window to be
  // drawn (a lit picture), then keep the shot.
  Shot<Rgb> shot;
  const auto lit = [](const Shot<Rgb>& s) {
    long n = 0;
    for (const Rgb& p : s.px) n += (p.r + p.g + p.b) > 30;
    return s.w >= 1024 && n > static_cast<long>(s.px.size()) / 4;
  };
  ASSERT_TRUE(session_.ScreenshotWhen(window, shot, lit));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the slide-in and the first fade
  ASSERT_TRUE(session_.Screenshot(window, shot));
  EXPECT_TRUE(WritePpm(qvtest::ArtefactDir() / "login_window.ppm", shot));

  // The account box has the focus: type the account, Enter moves to the password, Enter logs in.
  Tool({"windowfocus", "--sync", std::to_string(window)});
  Tool({"type", "--delay", "30", sampleaccount::kAccount});
  Tool({"key", "Return"});
  // That Enter clears the keys typed after it and not yet taken: the password waits for it.
  ASSERT_TRUE(WaitForText(log, "input reset after key 0x0d0d")) << ReadFile(log);
  Tool({"type", "--delay", "30", sampleaccount::kPassword});
  Tool({"key", "Return"});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
  while (!Received(2001) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(Received(2001)) << ::testing::PrintToString(peer_->Transcript()) << ReadFile(log);
  bool matched = false;
  for (const std::string& l : peer_->Transcript()) matched |= l.find("password=ok") != std::string::npos;
  EXPECT_TRUE(matched) << ::testing::PrintToString(peer_->Transcript());
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the line pop-up slides in
  ASSERT_TRUE(session_.Screenshot(window, shot));
  EXPECT_TRUE(WritePpm(qvtest::ArtefactDir() / "login_line_choice.ppm", shot));
  EXPECT_FALSE(Received(2008)) << "the line choice waits for the player";

  Tool({"key", "alt+F4"});
  EXPECT_EQ(online.child.WaitExit(30000), 0);
}

}  // namespace
