// The player's road of the README walked in the client's real window: ui_probe runs
// tests/tools/ui_probe/window/road_player_window.scn with the SDL2 backend under a private Xvfb,
// and its transcript (for each window of the road, the menus open and the visibility check's
// findings on its frame) must equal the golden beside it. Skipped where Xvfb, libX11 or the
// TrueType face is missing. QV_UPDATE_GOLDEN=1 rewrites the golden from the run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/test_env.h"
#include "tools/ui_probe/golden.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

namespace fs = std::filesystem;

// The passer-by's greeting crosses the screen with the clock, not with the frames: in a real
// window its place (and so the findings about it) differs from run to run.
constexpr const char* kMovingText = "你好，旅人！這條路通往城裡。";

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string WithoutMovingText(const std::string& transcript) {
  std::istringstream in(transcript);
  std::string out, line;
  while (std::getline(in, line))
    if (line.find(kMovingText) == std::string::npos) out += line + "\n";
  return out;
}

TEST(RoadWindowX11, TheReadmesRoadOpensEveryWindowInTheRealWindow) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  qvtest::TempDir tmp;
  const fs::path game = tmp.path() / "game";
  ASSERT_EQ(qvtest::CopySampleGame(game.string(), samplegame::Options{}), "");
  const fs::path scenarios = qvtest::SourceDir() / "tests" / "tools" / "ui_probe" / "window";
  const fs::path scenario = scenarios / "road_player_window.scn";
  const fs::path golden = scenarios / "golden" / "road_player_window.txt";
  const fs::path out = tmp.path() / "out";
  fs::create_directories(out);

  qvtest::WindowProgram app;
  app.child.pid = qvtest::x11::Spawn({session.program(), "--backend", "sdl2", "--game", game.string(), "--shots",
                                      out.string(), "--golden", out.string(), "--update", scenario.string()},
                                     session.Env({"QV_PIXEL555=0"}), app.log.c_str(), -1, app.errs.c_str());
  ASSERT_GT(app.child.pid, 0) << "cannot start " << session.program();
  ASSERT_EQ(app.child.WaitExit(qvtest::x11::kGenerousMs), 0) << app.Output();
  const std::string got = Read(out / "road_player_window.txt");
  ASSERT_FALSE(got.empty()) << app.Output();

  const char* update = std::getenv("QV_UPDATE_GOLDEN");
  if (update != nullptr && update[0] == '1') {
    std::ofstream(golden, std::ios::binary | std::ios::trunc) << got;
    return;
  }
  const std::string diff = uiprobe::DiffLines(WithoutMovingText(Read(golden)), WithoutMovingText(got));
  EXPECT_TRUE(diff.empty()) << "the road in the real window differs from " << golden
                            << " (- golden, + this run; QV_UPDATE_GOLDEN=1 rewrites it):\n"
                            << diff;
}

}  // namespace
