// The client in a real window under a private X server whose core fonts have no Chinese: it boots
// the sample game directory, shows its first scene over the start screen's picture with the
// versions in the title, and closes on Alt+F4; without a sound device it says so in the desktop's
// box and plays silently. Skipped when Xvfb, xdotool or the TrueType face is not installed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/sample_game_dir.h"
#include "tests/support/test_env.h"
#include "tests/client/shell/x11_core_fonts.h"
#include "tools/samplegame/sample_game.h"
#include "tools/samplegame/sample_screens.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros

namespace {

using namespace qvtest::x11;

class BootX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    session_.StartOrSkip({.xdotool = true, .font = true, .program = "online", .optional = true,
                          .serverArgs = qvtest::CoreFontArgs(qvtest::CoreFonts::LatinFace, fonts_)});
  }

  std::vector<std::string> Env() {
    return session_.Env({"QV_TEST_SLOT_STEM=QVTEST_BOOTX11_" + std::to_string(getpid()) + "_",
                         // Ends by itself should the window never be closed.
                         "QV_TEST_FRAMES=6000"});
  }
  std::string Tool(const std::vector<std::string>& args) { return session_.Tool(args, Env()); }

  qvtest::TempDir fonts_;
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

// A machine without a sound device, met in each way SDL reports it: no audio driver at all, or
// a driver without the device. Every start reaches the login window of scene 0 with its
// window up, tells the player once in the desktop's box (zenity: a stand-in here that records
// its arguments and answers OK), and ends normally when asked to: no crash, no hang. (Without
// zenity the box is drawn by the client: message_box_x11_test.cpp.)
TEST_F(BootX11Test, WithoutASoundDeviceEveryStartReachesTheLoginWindow) {
  qvtest::TempDir tmp;
  ASSERT_EQ(qvtest::CopySampleGame(tmp.str(), samplegame::Options{}), "");
  const std::filesystem::path prog = tmp.path() / "online";
  std::filesystem::copy_file(qvtest::BuildDir() / "online", prog);
  const std::filesystem::path bin = tmp.path() / "desktop-bin";
  std::filesystem::create_directory(bin);
  const std::filesystem::path boxes = tmp.path() / "boxes.txt";
  {
    std::ofstream zenity(bin / "zenity");
    zenity << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << boxes.string()
           << "'; done\necho box-end >> '" << boxes.string() << "'\nexit 0\n";
  }
  ASSERT_EQ(chmod((bin / "zenity").c_str(), 0755), 0);

  struct Way {
    const char* name;
    std::vector<std::string> env;
  };
  const Way ways[] = {
      {"no audio driver", {"SDL_AUDIODRIVER=qv-no-such-driver"}},
      {"ALSA without the card", {"SDL_AUDIODRIVER=alsa", "AUDIODEV=hw:97,0"}},
      {"PulseAudio without a server", {"SDL_AUDIODRIVER=pulseaudio", "PULSE_SERVER=unix:/nonexistent/qv-pulse"}},
  };
  // Twelve starts: the fault this guards against came in some starts and not in others.
  constexpr int kStarts = 12;
  for (int i = 0; i < kStarts; ++i) {
    const Way& way = ways[i % 3];
    SCOPED_TRACE(std::string(way.name) + ", start " + std::to_string(i + 1));
    std::filesystem::remove(boxes);
    std::vector<std::string> extra = way.env;
    extra.push_back("PATH=" + bin.string() + ":/usr/bin:/bin");
    // Ends by itself soon after the login window is up.
    extra.push_back("QV_TEST_FRAMES=30");
    extra.push_back("QV_TEST_SLOT_STEM=QVTEST_BOOTX11_NOSND_" + std::to_string(getpid()) + "_");
    std::vector<std::string> env;
    for (const std::string& e : session_.Env(extra))
      if (e != "SDL_AUDIODRIVER=dummy") env.push_back(e);
    qvtest::WindowProgram online;
    if (!session_.Launch(online, {prog.string()}, env, "scene 0 entered", 1, 60000)) return;
    EXPECT_NE(session_.Window(), 0ul) << "no game window";
    ASSERT_EQ(online.child.WaitExit(60000), 0) << online.Output();
    EXPECT_NE(ReadFile(online.log).find("the run is shut down"), std::string::npos) << online.Output();
    const std::string said = ReadFile(boxes.string());
    EXPECT_NE(said.find("--warning\n"), std::string::npos) << said;
    EXPECT_NE(said.find("--text=找不到音效裝置，遊戲將以無聲模式執行。\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("box-end\n"), said.size() - 8) << "one box, not more:\n" << said;
  }
}

}  // namespace
