// Every start of the client shows its window, and a start that cannot have one says so: on a
// machine without a sound device (each start tells the player in the desktop's box and plays
// silently), with SDL left to pick its own drivers, thirty starts under a private X server each
// map and draw their window; with no display to reach, the client tries again, then ends with
// the failure on standard error and a failing exit status instead of running on windowless.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/sample_game_dir.h"
#include "tests/support/test_env.h"
#include "tools/samplegame/sample_game.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros

namespace {

using namespace qvtest::x11;

// A player's environment: no audio or video driver named, no Wayland session, no runtime folder.
std::vector<std::string> PlayerEnv(const std::vector<std::string>& session, const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (const std::string& e : session)
    if (e.rfind("SDL_AUDIODRIVER=", 0) != 0 && e.rfind("SDL_VIDEODRIVER=", 0) != 0 &&
        e.rfind("XDG_RUNTIME_DIR=", 0) != 0 && e.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
        e.rfind("QV_TEST_START_SHOWN=", 0) != 0)
      env.push_back(e);
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

class WindowStartX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!session_.StartOrSkip({.xdotool = true, .font = true, .program = "online", .optional = true})) return;
    ASSERT_EQ(qvtest::CopySampleGame(game_.str(), samplegame::Options{}), "");
    std::filesystem::copy_file(qvtest::BuildDir() / "online", game_.path() / "online");
    // The desktop's box answers OK at once (the sound device's problem report).
    const std::filesystem::path bin = game_.path() / "desktop-bin";
    std::filesystem::create_directory(bin);
    std::ofstream(bin / "zenity") << "#!/bin/sh\nexit 0\n";
    chmod((bin / "zenity").c_str(), 0755);
    path_ = "PATH=" + bin.string() + ":/usr/bin:/bin";
    ready_ = true;
  }
  std::string Slots(int start) const {
    return "QV_TEST_SLOT_STEM=QVTEST_WINSTART_" + std::to_string(getpid()) + "_" + std::to_string(start) + "_";
  }

  qvtest::X11Session session_;
  qvtest::TempDir game_;
  std::string path_;
  bool ready_ = false;
};

bool Drawn(const Shot<Rgb>& s) {
  if (s.w < 640 || s.h < 480) return false;
  for (const Rgb& p : s.px)
    if (p.r != s.px[0].r || p.g != s.px[0].g || p.b != s.px[0].b) return true;
  return false;
}

TEST_F(WindowStartX11, ThirtyStartsWithoutASoundDeviceEachMapAndDrawTheirWindow) {
  if (!ready_) return;
  constexpr int kStarts = 30;
  // Each start comes up beside the five before it, still running. Without a window manager the
  // windows lie over each other: the newest, looked at, lies on top (what another window covers
  // reads as undefined).
  constexpr int kBeside = 6;
  const std::string prog = (game_.path() / "online").string();
  qvtest::WindowProgram runs[kBeside];
  for (int start = 0; start < kStarts; ++start) {
    SCOPED_TRACE("start " + std::to_string(start + 1));
    qvtest::WindowProgram& run = runs[start % kBeside];
    run.child.Stop();
    run.child.pid = Spawn({prog}, PlayerEnv(session_.Env(), {path_, Slots(start), "QV_TEST_FRAMES=100000"}),
                          run.log.c_str(), -1, run.errs.c_str());
    ASSERT_GT(run.child.pid, 0);
    ASSERT_TRUE(WaitForText(run.log, "online: window", kGenerousMs)) << run.Output();
    // Its own window, found by its process (xdotool waits for it, within the helpers' bound),
    // shown on the display and drawn.
    const std::string ids =
        session_.Tool({"search", "--sync", "--onlyvisible", "--pid", std::to_string(run.child.pid)}, session_.Env());
    const unsigned long window = ids.empty() ? 0ul : std::stoul(ids.substr(0, ids.find('\n')));
    ASSERT_NE(window, 0u) << "no window shown\n" << run.Output();
    Shot<Rgb> shot;
    EXPECT_TRUE(session_.ScreenshotWhen(window, shot, Drawn)) << "nothing drawn\n" << run.Output();
    // The log is read afresh by the next run in this place.
    std::filesystem::remove(run.log);
    std::filesystem::remove(run.errs);
  }
}

TEST_F(WindowStartX11, NoDisplayToReachEndsTheStartWithTheFailure) {
  if (!ready_) return;
  // A display nobody serves; the client would end by itself after a few frames should it run.
  std::vector<std::string> env;
  for (const std::string& e : PlayerEnv(session_.Env(), {path_, Slots(99), "QV_TEST_FRAMES=60"}))
    env.push_back(e.rfind("DISPLAY=", 0) == 0 ? "DISPLAY=:4093" : e);
  qvtest::WindowProgram run;
  run.child.pid = Spawn({(game_.path() / "online").string()}, env, run.log.c_str(), -1, run.errs.c_str());
  ASSERT_GT(run.child.pid, 0);
  EXPECT_EQ(run.child.WaitExit(kGenerousMs), 1) << run.Output();
  const std::string out = ReadFile(run.log), errs = ReadFile(run.errs);
  EXPECT_EQ(out.find("online: window"), std::string::npos) << "a window reported that nobody can see\n" << out;
  EXPECT_NE(errs.find("video: the x11 display did not start (try 5 of 5)"), std::string::npos) << errs;
  EXPECT_NE((out + errs).find("the main window could not be created"), std::string::npos) << run.Output();
}

}  // namespace
