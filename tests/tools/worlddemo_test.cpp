// The generated world in a real window under a private X server: standing characters over the
// level's tiles, kept as a screenshot among the test artefacts. Skipped when Xvfb is not
// installed; the headless run and the scene itself are tested everywhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/image/image.h"
#include "tests/support/test_env.h"
#include "tools/worlddemo/world_scene.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros

namespace {

using namespace qvtest::x11;

// The limits leave room for the rounding of 16-bit colours widened to 24 bits. The two tests
// exclude each other, since one needs red above 180 and the other below 90, so no pixel counts as
// both figure and ground.
bool IsFigureRed(const Rgb& p) { return p.r > 180 && p.g < 80 && p.b < 80; }
bool IsMeadow(const Rgb& p) { return p.g > 100 && p.r < 90 && p.b < 90; }

TEST(WorldScene, CharactersStandOnTheTiles) {
  worlddemo::WorldScene scene;
  qvtest::TempDir tmp;
  ASSERT_EQ(scene.Build(tmp.path() / "scene", 1024, 768, 60), "");
  // Starting from zero means that whatever the scene leaves undrawn counts as neither figure nor
  // tile. The pitch passed to Frame below is in bytes, two for each 16-bit pixel.
  std::vector<std::uint16_t> frame(1024 * 768, 0);
  EXPECT_EQ(scene.Frame(frame.data(), 1024 * 2), 60);
  int red = 0, meadow = 0;
  for (std::uint16_t p : frame) {
    // The buffer is read directly, without a display in between, so exact 16-bit values can be
    // compared; the captured window needs colour ranges instead.
    if (p == 0xF800) ++red;
    if (p == worlddemo::kTileA || p == worlddemo::kTileB) ++meadow;
  }
  // The limit is a total of 12000 pixels, an average of 200 for each of the 60 figures, so it does
  // not prove that each one is visible.
  EXPECT_GT(red, 60 * 200);  // every figure shows most of its body
  EXPECT_GT(meadow, 1024 * 768 / 3);
}

TEST(WorlddemoHeadless, RunsAndEndsOnItsOwn) {
  const std::string demo = (qvtest::BuildDir() / "tools/worlddemo/worlddemo").string();
  if (!Executable(demo.c_str())) GTEST_SKIP() << "demo not built";
  const std::string out = RunProgram({demo, "--headless", "--seconds", "1", "--characters", "30"},
                                     EnvWith({"QV_BACKEND=headless"}));
  EXPECT_NE(out.find("ready 1024x768 characters=30"), std::string::npos) << out;
  EXPECT_NE(out.find("bye"), std::string::npos) << out;
}

TEST(WorlddemoX11, ScreenshotOfCharactersStandingInAGeneratedLevel) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.program = "tools/worlddemo/worlddemo"})) return;
  qvtest::WindowProgram app;
  if (!session.Launch(app, {session.program(), "--seconds", "900", "--characters", "60"},
                      session.Env({"QV_PIXEL555=0"})))
    return;
  const unsigned long window = session.Window();
  ASSERT_NE(window, 0u) << "no viewable window of class " << qvtest::kWindowClass;

  Shot<Rgb> shot;
  const bool got = session.ScreenshotWhen(window, shot, [](const Shot<Rgb>& s) {
    if (s.w != 1024 || s.h != 768) return false;
    int red = 0;
    // Every fourth pixel both ways gives 256 x 192 samples, so 300 hits stand for about 4800 red
    // pixels. The size check above comes first, so a picture of another size is turned down before
    // any sampling.
    for (int y = 0; y < s.h; y += 4)
      for (int x = 0; x < s.w; x += 4) red += IsFigureRed(s.At(x, y)) ? 1 : 0;
    return red > 300;
  });
  ASSERT_TRUE(got) << "no 1024x768 picture with the characters in it";
  int red = 0, meadow = 0;
  for (int y = 0; y < shot.h; y += 2) {
    for (int x = 0; x < shot.w; x += 2) {
      red += IsFigureRed(shot.At(x, y)) ? 1 : 0;
      meadow += IsMeadow(shot.At(x, y)) ? 1 : 0;
    }
  }
  EXPECT_GT(red, 1500);
  // At a step of two there are 512 x 384 samples, so the ground must fill over a quarter of the
  // picture.
  EXPECT_GT(meadow, 512 * 384 / 4);

  // Kept for the run's artefacts.
  std::vector<std::uint16_t> pixels(static_cast<std::size_t>(shot.w) * shot.h);
  for (int y = 0; y < shot.h; ++y) {
    for (int x = 0; x < shot.w; ++x) {
      const Rgb p = shot.At(x, y);
      // Packs 8-bit channels as 5-6-5 by dropping their low bits: (255, 0, 0) becomes 31 << 11,
      // which is 0xF800. Rows follow each other without padding.
      pixels[static_cast<std::size_t>(y) * shot.w + x] =
          static_cast<std::uint16_t>((p.r >> 3) << 11 | (p.g >> 2) << 5 | (p.b >> 3));
    }
  }
  const std::filesystem::path out = qvtest::ArtefactDir() / "world_characters.tga";
  EXPECT_EQ(Img_WriteTga(out.string().c_str(), shot.w, shot.h, pixels.data()), 1) << out;
}

}  // namespace
