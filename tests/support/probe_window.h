#pragma once
// ui_probe in the client's real window under a test's private X server: the probe runs a
// scenario with the SDL2 backend, keeps its own screenshot, and the test captures the X window
// until it shows what it should, keeps that capture too and lets the probe end. Include it after
// x11_session.h.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_env.h"
#include "tools/samplegame/sample_game.h"
#include "tools/windemo/screen_png.h"

namespace qvtest {

std::string CopySampleGame(const std::string& directory, const samplegame::Options& options);

inline bool Grey(const x11::Rgb& c) { return std::abs(c.r - c.g) < 24 && std::abs(c.g - c.b) < 24; }
inline bool Black(const x11::Rgb& c) { return c.r < 24 && c.g < 24 && c.b < 24; }
inline std::string Show(const x11::Rgb& c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// Runs `commands` (scenario lines) in ui_probe's window, then "screenshot <probePng>" into the
// artefacts; captures the X window until `good` holds (or the wait ends) into `shot`, keeps it as
// <x11Png> in the artefacts whatever it shows, and waits for the probe to end. False when the
// probe or its window never came (the test has failed then); `*shown` says whether `good` held.
template <class Good>
bool RunProbeInWindow(X11Session& session, const std::string& commands, const std::string& probePng,
                      const std::string& x11Png, Good good, x11::WindowShot* shot, bool* shown) {
  TempDir tmp;
  // A copy of the sample game the test programs share: a probe left to write its own spent
  // most of the test's CPU on it (seconds under the sanitizers).
  const std::filesystem::path game = tmp.path() / "game";
  if (const std::string why = CopySampleGame(game.string(), samplegame::Options{}); !why.empty()) {
    ADD_FAILURE() << "no sample game: " << why;
    return false;
  }
  const std::filesystem::path artefacts = ArtefactDir();
  const std::filesystem::path done = tmp.path() / "captured";
  const std::filesystem::path scenario =
      tmp.Write("window.scn", commands + "screenshot " + probePng + "\nwaitfile " + done.string() + "\n");
  WindowProgram app;
  if (!session.Launch(app, {session.program(), "--backend", "sdl2", "--game", game.string(), "--shots", artefacts.string(),
                       scenario.string()},
                      session.Env({"QV_PIXEL555=0"}), "== screenshot"))
    return false;
  EXPECT_TRUE(std::filesystem::exists(artefacts / probePng));
  const unsigned long window = session.Window();
  if (window == 0) {
    ADD_FAILURE() << "no viewable window of class " << kWindowClass;
    std::ofstream(done) << "done\n";
    return false;
  }
  *shown = session.ScreenshotWhen(window, *shot, good);
  std::vector<std::uint8_t> rgb;
  for (const x11::Rgb& c : shot->px) {
    rgb.push_back(static_cast<std::uint8_t>(c.r));
    rgb.push_back(static_cast<std::uint8_t>(c.g));
    rgb.push_back(static_cast<std::uint8_t>(c.b));
  }
  if (shot->w > 0) {
    EXPECT_TRUE(screenpng::WriteRgb((artefacts / x11Png).string(), rgb.data(), shot->w, shot->h));
  }
  std::ofstream(done) << "done\n";
  EXPECT_EQ(app.child.WaitExit(x11::kGenerousMs), 0) << x11::ReadFile(app.errs);
  return true;
}

}  // namespace qvtest
