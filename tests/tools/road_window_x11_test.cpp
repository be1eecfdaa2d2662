// The player's road of the README walked in the client's real window: ui_probe runs
// tests/tools/ui_probe/window/road_player_window.scn with the SDL2 backend under a private Xvfb.
// Each window of the road must open and pass the visibility check's placement rules (the
// scenario's `check clean` makes ui_probe fail, listing each such finding of a window it names),
// and the transcript (for each window, the menus open and every finding of the check on its
// frame) must equal the golden beside it.
// Skipped where Xvfb, libX11 or the TrueType face is missing. QV_UPDATE_GOLDEN=1 rewrites the
// golden from the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_env.h"
#include "tools/ui_probe/golden.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

namespace fs = std::filesystem;

// Texts that cross the screen with the clock, not with the frames: in a real window their
// places (and so the findings about them) differ from run to run. The passer-by's greeting, and
// the dice table's news line.
constexpr const char* kMovingTexts[] = {"你好，旅人！這條路通往城裡。", "歡迎光臨賭場，祝你好運！", "開始下注！"};

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The transcript as compared: without the lines of moving texts, with the findings of no
// window and those of the pixel rules cut to their kind and text, and each section's lines in
// order.
std::string WithoutMovingText(const std::string& transcript) {
  std::istringstream in(transcript);
  std::string out, line;
  std::vector<std::string> section;
  auto flush = [&] {
    std::sort(section.begin(), section.end());
    for (const std::string& l : section) out += l + "\n";
    section.clear();
  };
  while (std::getline(in, line)) {
    if (std::any_of(std::begin(kMovingTexts), std::end(kMovingTexts),
                    [&line](const char* moving) { return line.find(moving) != std::string::npos; }))
      continue;
    if (line.rfind("== ", 0) == 0) {
      flush();
      // The count follows the findings kept below.
      if (line.rfind("== clean, ", 0) == 0 || line.rfind("== visible, ", 0) == 0) line = line.substr(0, line.find(", "));
      out += line + "\n";
      continue;
    }
    // A finding of no window is a name or notice of the world, whose place follows the view: a
    // walk that ends a frame earlier or later moves it by a pixel. Its kind and text are kept. So
    // are those of the pixel rules, whose figures follow an animated ground and whose places the
    // second password's shuffled keypad changes from run to run.
    const bool pixelRule = line.find(": text ") != std::string::npos || line.find(": stray ") != std::string::npos ||
                           line.find(": scroll ") != std::string::npos;
    if (line.rfind("screen: ", 0) == 0 || pixelRule) line = line.substr(0, line.find(" at "));
    section.push_back(line);
  }
  flush();
  return out;
}

// Runs window/NAME.scn in the real window and compares its transcript with window/golden/NAME.txt.
// `fromTheStart`: the scenario starts with `online` itself (the agreement and the logos, which
// window tests otherwise count as shown).
void WalkInTheRealWindow(const std::string& name, bool fromTheStart) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  qvtest::TempDir tmp;
  const fs::path game = tmp.path() / "game";
  ASSERT_EQ(qvtest::CopySampleGame(game.string(), samplegame::Options{}), "");
  const fs::path scenarios = qvtest::SourceDir() / "tests" / "tools" / "ui_probe" / "window";
  const fs::path scenario = scenarios / (name + ".scn");
  const fs::path golden = scenarios / "golden" / (name + ".txt");
  const fs::path out = tmp.path() / "out";
  fs::create_directories(out);

  std::vector<std::string> env = session.Env({"QV_PIXEL555=0"});
  if (fromTheStart) std::erase(env, std::string("QV_TEST_START_SHOWN=1"));
  qvtest::WindowProgram app;
  app.child.pid = qvtest::x11::Spawn({session.program(), "--backend", "sdl2", "--game", game.string(), "--shots",
                                      out.string(), "--golden", out.string(), "--update", scenario.string()},
                                     env, app.log.c_str(), -1, app.errs.c_str());
  ASSERT_GT(app.child.pid, 0) << "cannot start " << session.program();
  // 1: the road ran to its end, but a window `check clean` names was closed or had a finding.
  const int exit = app.child.WaitExit(qvtest::x11::kGenerousMs);
  const std::string got = Read(out / (name + ".txt"));
  ASSERT_TRUE(exit == 0 || (exit == 1 && !got.empty())) << "exit " << exit << "\n" << app.Output();
  ASSERT_FALSE(got.empty()) << app.Output();

  const char* update = std::getenv("QV_UPDATE_GOLDEN");
  if (update != nullptr && update[0] == '1') std::ofstream(golden, std::ios::binary | std::ios::trunc) << got;
  EXPECT_EQ(exit, 0) << "a window of the road did not open or did not pass the visibility check:\n"
                     << qvtest::x11::ReadFile(app.errs);
  if (update != nullptr && update[0] == '1') return;
  const std::string diff = uiprobe::DiffLines(WithoutMovingText(Read(golden)), WithoutMovingText(got));
  EXPECT_TRUE(diff.empty()) << "the road in the real window differs from " << golden
                            << " (- golden, + this run; QV_UPDATE_GOLDEN=1 rewrites it):\n"
                            << diff;
}

TEST(RoadWindowX11, TheReadmesRoadOpensEveryWindowInTheRealWindow) { WalkInTheRealWindow("road_player_window", true); }

// Row 46 of the README's road, which only `road services` reaches: the hermetic soldiers form
// over the service NPC's soldier cards, each card at its level.
TEST(RoadWindowX11, TheHermeticSoldiersRowOpensInTheRealWindow) { WalkInTheRealWindow("road_services_window", false); }

// The road at night in the real window: a number entry (the bank's deposit) and after it a walk
// that takes the view past x 1024, where the passer-by, who carries his own light, is drawn.
TEST(RoadWindowX11, TheRoadAtNightAfterANumberEntryInTheRealWindow) { WalkInTheRealWindow("road_night_window", false); }

}  // namespace
