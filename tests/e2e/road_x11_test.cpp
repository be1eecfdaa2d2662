// The player's first road in a real window under a private X server, started the way README's
// first command starts it: tools/run-online.sh (with the build already made) starts testpeer's
// sample road on a free port, writes the sample game directory naming it and runs `online` in a
// window. xdotool types, presses and clicks like a player; after each step the window's picture
// is kept in the artefacts (road_<n>_<step>.ppm) and the server's transcript says the step
// reached it: the login, the line, the characters, the world entry, a click on the ground
// that walks the player's character, and the system menu. The sample game holds everything
// these screens use, so the client's log names no missing resource. Skipped when Xvfb, xdotool, setsid or the TrueType face is
// not installed.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/road_support.h"
#include "tests/support/test_env.h"
#include "tools/common/sample_account.h"
#include "tools/samplegame/sample_game.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros

namespace {

namespace fs = std::filesystem;
using namespace qvtest::x11;

// Where the system menu's board stands on a 1024 x 768 screen.
constexpr int kBoardX = 45, kBoardY = 45;

// The script and everything it starts (testpeer, online) run in a process group of their own,
// so a test that fails half-way ends all of them.
struct ProcessGroup {
  pid_t leader = -1;
  ~ProcessGroup() { Stop(); }
  void Stop() {
    if (leader <= 0) return;
    kill(-leader, SIGTERM);
    Child c;
    c.pid = leader;
    if (c.WaitExit(10000) == -1 && c.pid > 0) {
      kill(-leader, SIGKILL);
      waitpid(leader, nullptr, 0);
    }
    c.pid = -1;
    leader = -1;
  }
  int WaitExit(int ms) {
    Child c;
    c.pid = leader;
    const int status = c.WaitExit(ms);
    leader = c.pid;
    c.pid = -1;
    return status;
  }
};

class RoadX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!session_.StartOrSkip({.xdotool = true, .font = true, .program = "online"})) return;
    setsid_ = FindProgram("setsid");
    if (setsid_.empty()) GTEST_SKIP() << "setsid not installed";
    for (const char* program : {"tools/testpeer/testpeer", "tools/samplegame/samplegame"})
      ASSERT_TRUE(fs::exists(qvtest::BuildDir() / program)) << program << " is not built";
  }
  std::vector<std::string> Env() {
    return session_.Env({"QV_TEST_SLOT_STEM=QVTEST_ROADX11_" + std::to_string(getpid()) + "_",
                         "QV_TEST_FRAMES=200000", "QV_SKIP_BUILD=1", "BUILD_DIR=" + qvtest::BuildDir().string(),
                         "GAME_DIR=" + game_.str()});
  }
  void Tool(const std::vector<std::string>& args) { session_.Tool(args, Env()); }
  // A player's click: the client reads the buttons once a frame, so the button stays down a
  // moment as a hand keeps it (xdotool's own click lets go at once).
  void Click(int x, int y) {
    Tool({"mousemove", "--window", std::to_string(window_), std::to_string(x), std::to_string(y)});
    Tool({"mousedown", "1", "sleep", "0.2", "mouseup", "1"});
  }
  std::string Transcript() const { return ReadFile((game_.path() / "testpeer.transcript").string()); }
  // Waits for a transcript line with every part (the server's progress has no event to wait on
  // from here: looks again after each short pause, bounded only against a hang).
  bool ServerSaw(std::initializer_list<const char*> parts) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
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
  // Keeps the window's picture once the frames of a slide or fade have passed.
  void Keep(const char* name) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    WindowShot shot;
    ASSERT_TRUE(session_.Screenshot(window_, shot)) << name;
    EXPECT_TRUE(WritePpm(qvtest::ArtefactDir() / name, shot)) << name;
  }
  std::string Logs() const { return ReadFile(log_) + ReadFile(errs_); }

  qvtest::X11Session session_;
  std::string setsid_;
  qvtest::TempDir game_;
  std::string log_, errs_;
  unsigned long window_ = 0;
};

TEST_F(RoadX11, ReadmesFirstCommandLogsInPicksACharacterAndWalksInTheWorld) {
  log_ = game_.str() + "/run-online.log";
  errs_ = game_.str() + "/run-online.err";
  ProcessGroup run;
  run.leader = Spawn({setsid_, "bash", (qvtest::SourceDir() / "tools" / "run-online.sh").string()}, Env(),
                     log_.c_str(), -1, errs_.c_str());
  ASSERT_GT(run.leader, 0);
  ASSERT_TRUE(WaitForText(log_, "scene 0 entered")) << "step: the login scene starts\n" << Logs();
  window_ = session_.Window();
  ASSERT_NE(window_, 0ul) << "step: the game window shows";
  WindowShot shot;
  const auto lit = [](const WindowShot& s) {
    long n = 0;
    for (const auto& p : s.px) n += (p.r + p.g + p.b) > 30;
    return s.w >= 1024 && n > static_cast<long>(s.px.size()) / 4;
  };
  ASSERT_TRUE(session_.ScreenshotWhen(window_, shot, lit)) << "step: the login scene is drawn";
  ASSERT_TRUE(ServerSaw({" 7 ", "server=1"})) << "step: the login window probes the local server\n" << Transcript();
  Keep("road_1_login.ppm");

  // The account box has the focus: the account, Enter, the password, Enter.
  Tool({"windowfocus", "--sync", std::to_string(window_)});
  Tool({"type", "--delay", "30", sampleaccount::kAccount});
  Tool({"key", "Return"});
  Tool({"type", "--delay", "30", sampleaccount::kPassword});
  Tool({"key", "Return"});
  ASSERT_TRUE(ServerSaw({" 2001 ", "password=ok"})) << "step: the login reaches the server\n" << Transcript() << Logs();
  Keep("road_2_line_choice.ppm");

  // The line pop-up: Enter takes the line it shows first; the characters arrive and character
  // select opens with the second-password notice on it, which its button answers.
  Tool({"key", "Return"});
  ASSERT_TRUE(ServerSaw({" 2141 "})) << "step: the chosen line reaches the server\n" << Transcript();
  ASSERT_TRUE(ServerSaw({" 2028 ", "id=1003"})) << "step: the three characters are fetched\n" << Transcript();
  Keep("road_3_character_select.ppm");
  // The notice box sits in the middle of the window; its OK button below its text.
  Click(512, 437);
  Keep("road_4_character_chosen.ppm");

  // Enter takes the first character into the world: the game server's login and the player's
  // first frame there.
  Tool({"key", "Return"});
  ASSERT_TRUE(ServerSaw({" 3002 ", "id=1001"})) << "step: the world entry reaches the game server\n" << Transcript() << Logs();
  ASSERT_TRUE(ServerSaw({" 3003 "})) << "step: the player's character stands in the world\n" << Transcript() << Logs();
  Keep("road_5_world.ppm");

  // A click on the ground five cells right of and one above the player's cell walks there: the
  // move request goes out and the server's walk answers it.
  Click(800, 450);
  ASSERT_TRUE(ServerSaw({" 3197 "})) << "step: the click on the ground sends a move request\n" << Transcript() << Logs();
  Keep("road_6_walked.ppm");

  // The status bar's system button (the last feature button, bottom right) opens the system
  // menu; its board's gold edge shows at the board's top-left corner.
  Click(992, 752);
  const auto menuShown = [](const WindowShot& s) {
    const auto& p = s.px[static_cast<std::size_t>(kBoardY + 100) * s.w + kBoardX + 3];
    return s.w >= 1024 && p.r > 180 && p.g > 140 && p.b < 140;
  };
  ASSERT_TRUE(session_.ScreenshotWhen(window_, shot, menuShown)) << "step: the system menu opens\n" << Logs();
  Keep("road_7_system_menu.ppm");

  Tool({"key", "alt+F4"});
  EXPECT_EQ(run.WaitExit(60000), 0) << Logs();
  // Every text, shape, sound and picture the road's screens asked for was in the game.
  EXPECT_EQ(Logs().find("online: missing"), std::string::npos) << Logs();
}

}  // namespace
