#pragma once
// The player's road in a real window under a private X server, shared by the window road tests:
// tools/run-online.sh (with the build already made) starts testpeer's sample road and `online`
// in a window, in a process group of its own; xdotool types, presses and clicks like a player,
// and the server's transcript says when each step reached it. `EnterWorld` walks from the login
// window to the player's first frame in the world, keeping the window's picture after each step
// in the artefacts (<prefix>_<n>_<step>.ppm). Skipped when Xvfb, xdotool, setsid or the TrueType
// face is not installed.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/road_support.h"
#include "tests/support/test_env.h"
#include "tools/common/sample_account.h"

#include "tests/support/x11_session.h"

namespace roadtest {

// The script and everything it starts (testpeer, online) run in a process group of their own,
// so a test that fails half-way ends all of them.
struct ProcessGroup {
  pid_t leader = -1;
  ~ProcessGroup() { Stop(); }
  void Stop() {
    if (leader <= 0) return;
    kill(-leader, SIGTERM);
    qvtest::x11::Child c;
    c.pid = leader;
    if (c.WaitExit(10000) == -1 && c.pid > 0) {
      kill(-leader, SIGKILL);
      waitpid(leader, nullptr, 0);
    }
    c.pid = -1;
    leader = -1;
  }
  int WaitExit(int ms) {
    qvtest::x11::Child c;
    c.pid = leader;
    const int status = c.WaitExit(ms);
    leader = c.pid;
    c.pid = -1;
    return status;
  }
};

class RoadWindowTest : public ::testing::Test {
 protected:
  // `slotStem` keeps the client's instance slots apart from other tests'; `prefix` names the
  // kept pictures.
  RoadWindowTest(std::string slotStem, std::string prefix)
      : slotStem_(std::move(slotStem)), prefix_(std::move(prefix)) {}

  void SetUp() override {
    if (!session_.StartOrSkip({.xdotool = true, .font = true, .program = "online"})) return;
    setsid_ = qvtest::x11::FindProgram("setsid");
    if (setsid_.empty()) GTEST_SKIP() << "setsid not installed";
    for (const char* program : {"tools/testpeer/testpeer", "tools/samplegame/samplegame"})
      ASSERT_TRUE(std::filesystem::exists(qvtest::BuildDir() / program)) << program << " is not built";
  }
  std::vector<std::string> Env() {
    return session_.Env({"QV_TEST_SLOT_STEM=" + slotStem_ + std::to_string(getpid()) + "_", "QV_TEST_FRAMES=200000", "QV_TEST_INPUT_TRACE=1", "QV_SKIP_BUILD=1",
                         "BUILD_DIR=" + qvtest::BuildDir().string(), "GAME_DIR=" + game_.str()});
  }
  void Tool(const std::vector<std::string>& args) { session_.Tool(args, Env()); }
  // A player's click: the client reads the buttons once a frame, so the button stays down a
  // moment as a hand keeps it (xdotool's own click lets go at once).
  void Click(int x, int y) {
    Tool({"mousemove", "--window", std::to_string(window_), std::to_string(x), std::to_string(y)});
    Tool({"mousedown", "1", "sleep", "0.2", "mouseup", "1"});
  }
  std::string Transcript() const { return qvtest::x11::ReadFile((game_.path() / "testpeer.transcript").string()); }
  // Waits for a transcript line with every part (the server's progress has no event to wait on
  // from here: looks again after each short pause, bounded only against a hang).
  bool ServerSaw(std::initializer_list<const char*> parts) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qvtest::x11::kGenerousMs);
    for (;;) {
      std::istringstream in(Transcript());
      for (std::string line; std::getline(in, line);) {
        bool all = true;
        for (const char* p : parts) all = all && line.find(p) != std::string::npos;
        if (all) return true;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  // Keeps the window's picture, as <prefix>_<step>.ppm, once the frames of a slide or fade have
  // passed.
  void Keep(const std::string& step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    qvtest::x11::WindowShot shot;
    const std::string name = prefix_ + "_" + step + ".ppm";
    ASSERT_TRUE(session_.Screenshot(window_, shot)) << name;
    EXPECT_TRUE(qvtest::x11::WritePpm(qvtest::ArtefactDir() / name, shot)) << name;
  }
  std::string Logs() const { return qvtest::x11::ReadFile(log_) + qvtest::x11::ReadFile(errs_); }

  // README's first command, then the road from the login window to the player's first frame in
  // the world: the account and password typed, the first line taken, the first character taken
  // in with the account's second password.
  void EnterWorld(ProcessGroup& run) {
    log_ = game_.str() + "/run-online.log";
    errs_ = game_.str() + "/run-online.err";
    run.leader = qvtest::x11::Spawn({setsid_, "bash", (qvtest::SourceDir() / "tools" / "run-online.sh").string()},
                                    Env(), log_.c_str(), -1, errs_.c_str());
    ASSERT_GT(run.leader, 0);
    ASSERT_TRUE(qvtest::x11::WaitForText(log_, "scene 0 entered")) << "step: the login scene starts\n" << Logs();
    window_ = session_.Window();
    ASSERT_NE(window_, 0ul) << "step: the game window shows";
    qvtest::x11::WindowShot shot;
    const auto lit = [](const qvtest::x11::WindowShot& s) {
      long n = 0;
      for (const auto& p : s.px) n += (p.r + p.g + p.b) > 30;
      return s.w >= 1024 && n > static_cast<long>(s.px.size()) / 4;
    };
    ASSERT_TRUE(session_.ScreenshotWhen(window_, shot, lit)) << "step: the login scene is drawn";
    ASSERT_TRUE(ServerSaw({" 7 ", "server=1"})) << "step: the login window probes the local server\n" << Transcript();
    Keep("1_login");

    // The account box has the focus: the account, Enter, the password, Enter.
    Tool({"windowfocus", "--sync", std::to_string(window_)});
    Tool({"type", "--delay", "30", sampleaccount::kAccount});
    Tool({"key", "Return"});
    // That Enter clears the keys typed after it and not yet taken: the password waits for it.
    ASSERT_TRUE(qvtest::x11::WaitForText(log_, "input reset after key 0x0d0d")) << "step: the account's Enter\n" << Logs();
    Tool({"type", "--delay", "30", sampleaccount::kPassword});
    Tool({"key", "Return"});
    ASSERT_TRUE(ServerSaw({" 2001 ", "password=ok"})) << "step: the login reaches the server\n" << Transcript() << Logs();
    Keep("2_line_choice");

    // The line pop-up: Enter takes the line it shows first; the two characters arrive and
    // character select opens on the first.
    Tool({"key", "Return"});
    ASSERT_TRUE(ServerSaw({" 2141 "})) << "step: the chosen line reaches the server\n" << Transcript();
    ASSERT_TRUE(ServerSaw({" 2028 ", "id=1003"})) << "step: the two characters are fetched\n" << Transcript();
    Keep("3_character_select");

    // Enter asks the account's second password; typed and taken with Enter, the first character
    // goes into the world: the game server's login and the player's first frame there.
    Tool({"key", "Return"});
    ASSERT_TRUE(qvtest::x11::WaitForText(log_, "input reset after key 0x0d0d")) << "step: character select's Enter\n" << Logs();
    Keep("4_second_password");
    Tool({"type", "--delay", "30", sampleaccount::kSecondPassword});
    Tool({"key", "Return"});
    ASSERT_TRUE(ServerSaw({" 2042 ", "secpass=ok"})) << "step: the second password goes with the entry\n"
                                                     << Transcript() << Logs();
    ASSERT_TRUE(ServerSaw({" 3002 ", "id=1001"})) << "step: the world entry reaches the game server\n"
                                                  << Transcript() << Logs();
    ASSERT_TRUE(ServerSaw({" 3003 "})) << "step: the player's character stands in the world\n" << Transcript() << Logs();
    Keep("5_world");
  }

  qvtest::X11Session session_;
  std::string setsid_;
  qvtest::TempDir game_;
  std::string log_, errs_;
  unsigned long window_ = 0;

 private:
  std::string slotStem_, prefix_;
};

}  // namespace roadtest
