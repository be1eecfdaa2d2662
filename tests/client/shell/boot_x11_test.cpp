// The client in a real window under a private X server: it boots the sample game directory,
// shows its first scene over the start screen's picture with the versions in the title, and closes on
// Alt+F4. Skipped when Xvfb, xdotool or the TrueType face is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/sample_game_dir.h"
#include "tests/support/test_env.h"
#include "tools/samplegame/sample_game.h"
#include "tools/samplegame/sample_screens.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros

namespace {

using namespace qvtest::x11;

class BootX11Test : public ::testing::Test {
 protected:
  void SetUp() override { session_.StartOrSkip({.xdotool = true, .font = true, .program = "online", .optional = true}); }

  std::vector<std::string> Env() {
    return session_.Env({"QV_TEST_SLOT_STEM=QVTEST_BOOTX11_" + std::to_string(getpid()) + "_",
                         // Ends by itself should the window never be closed.
                         "QV_TEST_FRAMES=6000"});
  }
  std::string Tool(const std::vector<std::string>& args) { return session_.Tool(args, Env()); }

  qvtest::X11Session session_;
};

TEST_F(BootX11Test, FirstSceneShowsInTheWindow) {
  qvtest::TempDir tmp;
  ASSERT_EQ(qvtest::CopySampleGame(tmp.str(), samplegame::Options{}), "");
  const std::filesystem::path prog = tmp.path() / "online";
  std::filesystem::copy_file(qvtest::BuildDir() / "online", prog);
  qvtest::WindowProgram online;
  if (!session_.Launch(online, {prog.string()}, Env(), "scene 0 entered", 2, 45000)) return;

  std::string ids = Tool({"search", "--sync", "--onlyvisible", "--class", "KMTRDE_QRVOL"});
  ASSERT_FALSE(ids.empty());
  const unsigned long window = std::stoul(ids.substr(0, ids.find('\n')));
  const std::string title = Tool({"getwindowname", std::to_string(window)});
  EXPECT_NE(title.find("QarvellanOnLine SVN:4574 GAME:1.2.3.4"), std::string::npos) << title;

  // The start screen's picture fills the window behind the login window (the boot's splash
  // shows first and goes under it).
  std::uint8_t want[3];
  samplegame::StartPictureColour(200, 384, want);
  Shot<Rgb> shot;
  const bool got = session_.ScreenshotWhen(window, shot, [&want](const Shot<Rgb>& s) {
    if (s.w != 1024 || s.h != 768) return false;
    const auto p = s.At(200, 384);
    return std::abs(int(p.r) - want[0]) <= 12 && std::abs(int(p.g) - want[1]) <= 12 && std::abs(int(p.b) - want[2]) <= 12;
  });
  ASSERT_TRUE(got) << "no 1024x768 picture with the start screen's picture in it";
  long lit = 0;
  for (const Rgb& p : shot.px) lit += (p.r + p.g + p.b) > 30;
  EXPECT_GT(lit, static_cast<long>(shot.px.size()) / 2) << "the window is mostly black";

  Tool({"windowfocus", "--sync", std::to_string(window)});
  Tool({"key", "alt+F4"});
  EXPECT_EQ(online.child.WaitExit(30000), 0);
  EXPECT_NE(ReadFile(online.log).find("the run is shut down"), std::string::npos) << ReadFile(online.log);
}

}  // namespace
