// The client in a real window under a private X server: it boots the sample game directory,
// shows its first scene over the splash picture with the versions in the title, and closes on
// Alt+F4. Skipped when Xvfb, xdotool or the TrueType face is not installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_env.h"
#include "tools/samplegame/sample_game.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros

namespace {

using namespace qvtest::x11;

struct Rgb {
  int r, g, b;
};

class BootX11Test : public ::testing::Test {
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

  std::vector<std::string> Env() {
    return EnvWith({"DISPLAY=" + display_, "QV_BACKEND=sdl2", "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                    "QV_TEST_SLOT_STEM=QVTEST_BOOTX11_" + std::to_string(getpid()) + "_",
                    // Ends by itself should the window never be closed.
                    "QV_TEST_FRAMES=6000", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"});
  }
  std::string Tool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {xdotool_};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, Env());
  }

  std::string xvfb_, xdotool_, display_;
  X11 x11_;
  Child server_;
};

TEST_F(BootX11Test, FirstSceneShowsInTheWindow) {
  qvtest::TempDir tmp;
  ASSERT_EQ(samplegame::WriteSampleGame(tmp.str(), samplegame::Options{}), "");
  const std::filesystem::path prog = tmp.path() / "online";
  std::filesystem::copy_file(qvtest::BuildDir() / "online", prog);
  const std::string log = tmp.str() + "/online.log", errs = tmp.str() + "/online.err";

  // A machine busy with other work can stall the first start of the GL driver (the window is
  // then not created); one more try tells that apart from a client that cannot start at all.
  Child online;
  bool entered = false;
  for (int attempt = 0; attempt < 2 && !entered; ++attempt) {
    online.Stop();
    online.pid = Spawn({prog.string()}, Env(), log.c_str(), -1, errs.c_str());
    ASSERT_GT(online.pid, 0);
    for (int i = 0; i < 2250 && !entered; ++i) {
      const std::string text = ReadFile(log);
      entered = text.find("scene 0 entered") != std::string::npos;
      if (!entered && text.find("could not be created") != std::string::npos) break;
      if (!entered) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ASSERT_TRUE(entered) << ReadFile(log) << ReadFile(errs);

  std::string ids = Tool({"search", "--sync", "--onlyvisible", "--class", "KMTRDE_QRVOL"});
  ASSERT_FALSE(ids.empty());
  const unsigned long window = std::stoul(ids.substr(0, ids.find('\n')));
  const std::string title = Tool({"getwindowname", std::to_string(window)});
  EXPECT_NE(title.find("QarvellanOnLine SVN:4574 GAME:1.2.3.4"), std::string::npos) << title;

  // The splash picture, centred: its bright band crosses the window beside the login window.
  Shot<Rgb> shot;
  bool got = false;
  for (int attempt = 0; attempt < 100 && !got; ++attempt) {
    got = Screenshot(x11_, display_, window, shot) && shot.w == 1024 && shot.h == 768 &&
          shot.At(200, 384).r > 200;
    if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(got) << "no 1024x768 picture with the splash in it";
  std::uint8_t want[3];
  samplegame::SplashColour(200 - (1024 - samplegame::kSplashWidth) / 2, 300, want);
  EXPECT_NEAR(shot.At(200, 384).r, want[0], 12);
  EXPECT_NEAR(shot.At(200, 384).g, want[1], 12);
  EXPECT_NEAR(shot.At(200, 384).b, want[2], 12);
  long lit = 0;
  for (const Rgb& p : shot.px) lit += (p.r + p.g + p.b) > 30;
  EXPECT_GT(lit, static_cast<long>(shot.px.size()) / 2) << "the window is mostly black";

  Tool({"windowfocus", "--sync", std::to_string(window)});
  Tool({"key", "alt+F4"});
  EXPECT_EQ(online.WaitExit(30000), 0);
  EXPECT_NE(ReadFile(log).find("the run is shut down"), std::string::npos) << ReadFile(log);
}

}  // namespace
