// Click-to-walk in a real window under a private X server: tools/run-online.sh (the build
// already made) starts testpeer's sample road and `online` in a window; xdotool logs in, takes
// the first character into the world and clicks three points of the drawn ground at different
// depths (far, near, and a tap whose press and release come at once). For each click the
// server's transcript gives the move request: its target, projected through the world view as
// it stood at the click, lies within a cell of the clicked point on the screen; and once the
// walk is over the character is drawn on its ground point, which the camera keeps under the
// view's centre. The window's pictures are kept in the artefacts (clickwalk_<n>_<step>.ppm).
// Skipped when Xvfb, xdotool, setsid or the TrueType face is not installed.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client/shell/saved_settings.h"
#include "client/world/world_camera.h"
#include "engine/display/display.h"
#include "engine/draw/ground_projection.h"
#include "tests/e2e/road_support.h"
#include "tests/support/test_env.h"
#include "tools/common/sample_account.h"
#include "tools/samplegame/sample_game.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros

namespace {

namespace fs = std::filesystem;
using namespace qvtest::x11;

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

class ClickWalkX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!session_.StartOrSkip({.xdotool = true, .font = true, .program = "online"})) return;
    setsid_ = FindProgram("setsid");
    if (setsid_.empty()) GTEST_SKIP() << "setsid not installed";
    for (const char* program : {"tools/testpeer/testpeer", "tools/samplegame/samplegame"})
      ASSERT_TRUE(fs::exists(qvtest::BuildDir() / program)) << program << " is not built";
  }
  std::vector<std::string> Env() {
    return session_.Env({"QV_TEST_SLOT_STEM=QVTEST_CLICKWALKX11_" + std::to_string(getpid()) + "_",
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


// The move request 3197 as the transcript logs it: the character id, a flags word, the
// character's position and the target, little-endian.
struct MoveRequest {
  std::int32_t fromX = 0, fromY = 0, toX = 0, toY = 0;
};

std::int32_t HexWord(const std::string& hex, std::size_t word) {
  std::uint32_t v = 0;
  for (int b = 3; b >= 0; --b) v = (v << 8) | static_cast<std::uint32_t>(std::stoul(hex.substr(word * 8 + b * 2, 2), nullptr, 16));
  return static_cast<std::int32_t>(v);
}

// The view the client draws its world through at 1024 x 768 with the camera on a character
// standing at (x, y): the sample game's first stage shows the floor, the zoom step is the
// client's first-run one (the largest), and the camera keeps inside the map's limits.
ViewRecord ViewOnCharacterAt(std::int32_t x, std::int32_t y) {
  Gfx_SetScreenSize(1024, 768);
  Cfg_SetResolutionIndex(0);
  Win_View_SetZoom(kViewMaxZoom);
  Win_View_Reset();
  ViewRecord v = *Win_View_GetRecord();
  constexpr std::int32_t kMapW = 25 * 64, kMapH = 19 * 64;  // the sample stage's world
  v.cameraX = std::clamp(x, 384, std::max(385, kMapW - 320));
  v.cameraDepth = std::clamp(y + 56, 384, std::max(385, kMapH - 256));
  return v;
}

// True when the ground point (x, y) shows within one cell of the screen point through the view.
bool WithinACell(const ViewRecord& v, std::int32_t x, std::int32_t y, std::int32_t sx, std::int32_t sy,
                 std::string* where) {
  std::int32_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
  for (const std::int32_t dx : {-64, 64})
    for (const std::int32_t dy : {-64, 64}) {
      std::int32_t at[2];
      const std::int32_t scale = Gfx_ProjectScale(0, y + dy, &v);
      if (scale <= 0) return false;
      Gfx_ProjectPoint(x + dx, y + dy, 0, scale, at, &v);
      left = std::min(left, at[0]);
      right = std::max(right, at[0]);
      top = std::min(top, at[1]);
      bottom = std::max(bottom, at[1]);
    }
  *where = "cell box " + std::to_string(left) + ".." + std::to_string(right) + " x " + std::to_string(top) + ".." +
           std::to_string(bottom);
  return sx >= left && sx <= right && sy >= top && sy <= bottom;
}

// The character's figure (its blue coat) stands over the feet point.
bool FigureAt(const qvtest::x11::WindowShot& s, std::int32_t feetX, std::int32_t feetY) {
  for (int y = std::max(0, feetY - 90); y <= std::min(s.h - 1, feetY); ++y)
    for (int x = std::max(0, feetX - 20); x <= std::min(s.w - 1, feetX + 20); ++x) {
      const auto p = s.At(x, y);
      if (p.b > 150 && p.r < 110 && p.b > p.g + 40) return true;
    }
  return false;
}

TEST_F(ClickWalkX11, ClicksOnTheDrawnGroundWalkTheCharacterThere) {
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

  Tool({"windowfocus", "--sync", std::to_string(window_)});
  Tool({"type", "--delay", "30", sampleaccount::kAccount});
  Tool({"key", "Return"});
  Tool({"type", "--delay", "30", sampleaccount::kPassword});
  Tool({"key", "Return"});
  ASSERT_TRUE(ServerSaw({" 2001 ", "password=ok"})) << "step: the login reaches the server\n" << Transcript() << Logs();
  Keep("clickwalk_1_line_choice.ppm");
  Tool({"key", "Return"});
  ASSERT_TRUE(ServerSaw({" 2028 ", "id=1003"})) << "step: the three characters are fetched\n" << Transcript();
  Keep("clickwalk_2_character_select.ppm");
  Click(512, 437);
  Keep("clickwalk_3_character_chosen.ppm");
  Tool({"key", "Return"});
  ASSERT_TRUE(ServerSaw({" 3003 "})) << "step: the player's character stands in the world\n" << Transcript() << Logs();
  Keep("clickwalk_4_world.ppm");

  struct Target {
    const char* name;
    int x, y;
    bool tap;
  };
  const Target targets[] = {{"far", 700, 432, false}, {"near", 360, 590, false}, {"tap at middle depth", 760, 500, true}};
  std::size_t seen = 0;
  int n = 5;
  for (const Target& t : targets) {
    SCOPED_TRACE(t.name);
    if (t.tap) {
      Tool({"mousemove", "--window", std::to_string(window_), std::to_string(t.x), std::to_string(t.y)});
      Tool({"click", "1"});
    } else {
      Click(t.x, t.y);
    }
    // The next move request of the transcript.
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
    while (bytes.empty() && std::chrono::steady_clock::now() < deadline) {
      std::istringstream in(Transcript());
      std::size_t count = 0;
      for (std::string line; std::getline(in, line);) {
        if (line.find(" 3197 ") == std::string::npos) continue;
        if (++count <= seen) continue;
        const std::size_t at = line.find("bytes=");
        if (at != std::string::npos) bytes = line.substr(at + 6, 48);
        break;
      }
      if (bytes.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(bytes.size(), 48u) << "step: the click sends a move request\n" << Transcript() << Logs();
    ++seen;
    const MoveRequest m{HexWord(bytes, 2), HexWord(bytes, 3), HexWord(bytes, 4), HexWord(bytes, 5)};
    std::string where;
    EXPECT_TRUE(WithinACell(ViewOnCharacterAt(m.fromX, m.fromY), m.toX, m.toY, t.x, t.y, &where))
        << "the walk from " << m.fromX << "," << m.fromY << " to " << m.toX << "," << m.toY
        << " does not end under the click at " << t.x << "," << t.y << " (" << where << ")";
    // Once the walk is over the camera keeps the character under the view's centre, drawn
    // standing on its ground point there.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const ViewRecord v = ViewOnCharacterAt(m.toX, m.toY);
    std::int32_t feet[2];
    Gfx_ProjectPoint(m.toX, m.toY, 0, Gfx_ProjectScale(0, m.toY, &v), feet, &v);
    ASSERT_TRUE(session_.Screenshot(window_, shot));
    const std::string name = "clickwalk_" + std::to_string(n++) + "_walked.ppm";
    EXPECT_TRUE(WritePpm(qvtest::ArtefactDir() / name, shot)) << name;
    EXPECT_TRUE(FigureAt(shot, feet[0], feet[1])) << "no figure over the feet point " << feet[0] << "," << feet[1]
                                                  << " (" << name << ")";
  }

  Tool({"key", "alt+F4"});
  EXPECT_EQ(run.WaitExit(60000), 0) << Logs();
}

}  // namespace
