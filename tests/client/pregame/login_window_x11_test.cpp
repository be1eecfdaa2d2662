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

#include "tests/support/test_env.h"
#include "tools/common/sample_account.h"
#include "tools/samplegame/sample_game.h"
#include "tools/testpeer/login_server.h"
#include "tools/testpeer/sample_scenario.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros

namespace {

using namespace qvtest::x11;

struct Rgb {
  int r, g, b;
};

// Binary PPM: every viewer opens it and it needs no library.
bool WritePpm(const std::filesystem::path& path, const Shot<Rgb>& shot) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", shot.w, shot.h);
  for (const Rgb& p : shot.px) {
    const unsigned char c[3] = {static_cast<unsigned char>(p.r), static_cast<unsigned char>(p.g),
                                static_cast<unsigned char>(p.b)};
    std::fwrite(c, 1, 3, f);
  }
  return std::fclose(f) == 0;
}

class LoginWindowX11 : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef QV_WITH_SDL2
    GTEST_SKIP() << "built without the SDL2 backend";
#endif
    xvfb_ = FindProgram("Xvfb");
    xdotool_ = FindProgram("xdotool");
    if (xvfb_.empty() || xdotool_.empty()) GTEST_SKIP() << "Xvfb or xdotool not installed";
    if (!std::filesystem::exists(samplegame::kDefaultFont)) GTEST_SKIP() << "no TrueType face";
    if (!x11_.Load()) GTEST_SKIP() << "libX11 not available";
    if (!std::filesystem::exists(qvtest::BuildDir() / "online")) GTEST_SKIP() << "online is not built";
    display_ = StartXvfb(xvfb_, server_);
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
  }
  void TearDown() override {
    stop_ = true;
    if (peerThread_.joinable()) peerThread_.join();
  }
  std::vector<std::string> Env() {
    return WindowEnv(display_, {"QV_TEST_SLOT_STEM=QVTEST_LOGINX11_" + std::to_string(getpid()) + "_",
                                "QV_TEST_FRAMES=20000"});
  }
  std::string Tool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {xdotool_};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, Env());
  }
  bool Received(int code) {
    for (const std::string& l : peer_->Transcript())
      if (l.rfind("recv", 0) == 0 && l.find(" " + std::to_string(code) + " ") != std::string::npos) return true;
    return false;
  }

  std::string xvfb_, xdotool_, display_;
  X11 x11_;
  Child server_;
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
  ASSERT_EQ(samplegame::WriteSampleGame(tmp.str(), options), "");
  const std::filesystem::path prog = tmp.path() / "online";
  std::filesystem::copy_file(qvtest::BuildDir() / "online", prog);
  const std::string log = tmp.str() + "/online.log", errs = tmp.str() + "/online.err";

  Child online;
  online.pid = Spawn({prog.string()}, Env(), log.c_str(), -1, errs.c_str());
  ASSERT_GT(online.pid, 0);
  ASSERT_TRUE(WaitForText(log, "scene 0 entered")) << ReadFile(log) << ReadFile(errs);
  const unsigned long window = FindWindowByClass(x11_, display_, "KMTRDE_QRVOL");
  ASSERT_NE(window, 0ul);

  // The list cells are darkest where the selected row's box pulses; wait for the window to be
  // drawn (a lit picture), then keep the shot.
  Shot<Rgb> shot;
  const auto lit = [](const Shot<Rgb>& s) {
    long n = 0;
    for (const Rgb& p : s.px) n += (p.r + p.g + p.b) > 30;
    return s.w >= 1024 && n > static_cast<long>(s.px.size()) / 4;
  };
  ASSERT_TRUE(ScreenshotWhen(x11_, display_, window, shot, lit));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the slide-in and the first fade
  ASSERT_TRUE(Screenshot(x11_, display_, window, shot));
  EXPECT_TRUE(WritePpm(qvtest::ArtefactDir() / "login_window.ppm", shot));

  // The account box has the focus: type the account, Enter moves to the password, Enter logs in.
  Tool({"windowfocus", "--sync", std::to_string(window)});
  Tool({"type", "--delay", "30", sampleaccount::kAccount});
  Tool({"key", "Return"});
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
  ASSERT_TRUE(Screenshot(x11_, display_, window, shot));
  EXPECT_TRUE(WritePpm(qvtest::ArtefactDir() / "login_line_choice.ppm", shot));
  EXPECT_FALSE(Received(2008)) << "the line choice waits for the player";

  Tool({"key", "alt+F4"});
  EXPECT_EQ(online.WaitExit(30000), 0);
}

}  // namespace
