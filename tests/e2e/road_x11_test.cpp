// The player's first road in a real window under a private X server, the way README's first
// command runs it: testpeer serves its default scenario (the sample road), the sample game
// directory's server.ini names its port, and `online` starts in a window. xdotool types and
// clicks like a player; after each step the window's picture is kept in the artefacts
// (road_<n>_<step>.ppm) and the server's transcript says the step reached it. Skipped when
// Xvfb, xdotool or the TrueType face is not installed.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/road_support.h"
#include "tests/support/test_env.h"
#include "tools/common/sample_account.h"
#include "tools/samplegame/sample_game.h"
#include "tools/testpeer/sample_road.h"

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

class RoadX11 : public ::testing::Test {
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
    display_ = StartXvfb(xvfb_, xserver_);
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
  }
  std::vector<std::string> Env() {
    return WindowEnv(display_, {"QV_TEST_SLOT_STEM=QVTEST_ROADX11_" + std::to_string(getpid()) + "_",
                                "QV_TEST_FRAMES=200000"});
  }
  void Tool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {xdotool_};
    argv.insert(argv.end(), args.begin(), args.end());
    RunProgram(argv, Env());
  }
  // Waits for a transcript line with every part (the server's progress has no event to wait on
  // from here: looks again after each short pause, bounded only against a hang).
  bool ServerSaw(std::initializer_list<const char*> parts) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
    while (!peer_.Has(parts)) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }
  // Keeps the window's picture once the frames of a slide or fade have passed.
  void Keep(const char* name) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    Shot<Rgb> shot;
    ASSERT_TRUE(Screenshot(x11_, display_, window_, shot)) << name;
    EXPECT_TRUE(WritePpm(qvtest::ArtefactDir() / name, shot)) << name;
  }

  std::string xvfb_, xdotool_, display_;
  X11 x11_;
  Child xserver_;
  roadtest::TestServer peer_;
  unsigned long window_ = 0;
};

TEST_F(RoadX11, LoginWindowLineAndCharacterSelectInARealWindow) {
  ASSERT_NE(peer_.port(), 0) << "step: the test server starts";
  qvtest::TempDir game;
  samplegame::Options options;
  options.serverPort = static_cast<std::uint16_t>(peer_.port());
  ASSERT_EQ(samplegame::WriteSampleGame(game.str(), options), "");
  const std::filesystem::path prog = game.path() / "online";
  std::filesystem::copy_file(qvtest::BuildDir() / "online", prog);
  const std::string log = game.str() + "/online.log", errs = game.str() + "/online.err";

  Child online;
  online.pid = Spawn({prog.string()}, Env(), log.c_str(), -1, errs.c_str());
  ASSERT_GT(online.pid, 0);
  ASSERT_TRUE(WaitForText(log, "scene 0 entered")) << "step: the login scene starts\n" << ReadFile(log) << ReadFile(errs);
  window_ = FindWindowByClass(x11_, display_, "KMTRDE_QRVOL");
  ASSERT_NE(window_, 0ul) << "step: the game window shows";
  Shot<Rgb> shot;
  const auto lit = [](const Shot<Rgb>& s) {
    long n = 0;
    for (const Rgb& p : s.px) n += (p.r + p.g + p.b) > 30;
    return s.w >= 1024 && n > static_cast<long>(s.px.size()) / 4;
  };
  ASSERT_TRUE(ScreenshotWhen(x11_, display_, window_, shot, lit)) << "step: the login scene is drawn";
  ASSERT_TRUE(ServerSaw({" 7 ", "server=1"})) << "step: the login window probes the local server\n" << peer_.Dump();
  Keep("road_1_login.ppm");

  // The account box has the focus: the account, Enter, the password, Enter.
  Tool({"windowfocus", "--sync", std::to_string(window_)});
  Tool({"type", "--delay", "30", sampleaccount::kAccount});
  Tool({"key", "Return"});
  Tool({"type", "--delay", "30", sampleaccount::kPassword});
  Tool({"key", "Return"});
  ASSERT_TRUE(ServerSaw({" 2001 ", "password=ok"})) << "step: the login reaches the server\n" << peer_.Dump() << ReadFile(log);
  Keep("road_2_line_choice.ppm");

  // The line pop-up: Enter takes the line it shows first; the characters arrive and character
  // select opens.
  Tool({"key", "Return"});
  ASSERT_TRUE(ServerSaw({" 2141 "})) << "step: the chosen line reaches the server\n" << peer_.Dump();
  ASSERT_TRUE(ServerSaw({" 2028 ", "id=1003"})) << "step: the three characters are fetched\n" << peer_.Dump();
  Keep("road_3_character_select.ppm");


  Tool({"key", "alt+F4"});
  EXPECT_EQ(online.WaitExit(60000), 0) << ReadFile(log) << ReadFile(errs);
}

}  // namespace
