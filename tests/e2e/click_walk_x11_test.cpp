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
#include "tools/samplegame/sample_game.h"

#include "tests/e2e/road_window.h"
#include "tests/support/x11_session.h"

namespace {

using namespace qvtest::x11;

class ClickWalkX11 : public roadtest::RoadWindowTest {
 protected:
  ClickWalkX11() : RoadWindowTest("QVTEST_CLICKWALKX11_", "clickwalk") {}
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
// one the boot sets (a fifth of the largest), and the camera keeps inside the map's limits.
ViewRecord ViewOnCharacterAt(std::int32_t x, std::int32_t y) {
  Gfx_SetScreenSize(1024, 768);
  Cfg_SetResolutionIndex(0);
  Win_View_SetZoom(kViewMaxZoom / 5);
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
  roadtest::ProcessGroup run;
  ASSERT_NO_FATAL_FAILURE(EnterWorld(run));

  struct Target {
    const char* name;
    int x, y;
    bool tap;
  };
  const Target targets[] = {{"far", 700, 294, false}, {"near", 370, 522, false}, {"tap at middle depth", 790, 395, true}};
  std::size_t seen = 0;
  int n = 6;
  WindowShot shot;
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
