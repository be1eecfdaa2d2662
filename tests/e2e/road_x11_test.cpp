// The player's first road in a real window under a private X server, started the way README's
// first command starts it (tests/e2e/road_window.h): the login, the line, the characters, the
// world entry, then a click on the ground that walks the player's character, and the system
// menu; after each step the window's picture is kept in the artefacts (road_<n>_<step>.ppm) and
// the server's transcript says the step reached it. The sample game holds everything these
// screens use, so the client's log names no missing resource.

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/road_window.h"
#include "tests/support/x11_session.h"

namespace {

using namespace qvtest::x11;

// Where the system menu's board stands on a 1024 x 768 screen.
constexpr int kBoardX = 45, kBoardY = 45;

class RoadX11 : public roadtest::RoadWindowTest {
 protected:
  RoadX11() : RoadWindowTest("QVTEST_ROADX11_", "road") {}
};

TEST_F(RoadX11, ReadmesFirstCommandLogsInPicksACharacterAndWalksInTheWorld) {
  roadtest::ProcessGroup run;
  ASSERT_NO_FATAL_FAILURE(EnterWorld(run));

  // A click on the ground five cells right of and one above the player's cell walks there: the
  // move request goes out and the server's walk answers it.
  Click(800, 450);
  ASSERT_TRUE(ServerSaw({" 3197 "})) << "step: the click on the ground sends a move request\n" << Transcript() << Logs();
  Keep("6_walked");

  // The status bar's system button (the last feature button, bottom right) opens the system
  // menu; its board's gold edge shows at the board's top-left corner.
  Click(992, 752);
  WindowShot shot;
  const auto menuShown = [](const WindowShot& s) {
    const auto& p = s.px[static_cast<std::size_t>(kBoardY + 100) * s.w + kBoardX + 3];
    return s.w >= 1024 && p.r > 180 && p.g > 140 && p.b < 140;
  };
  ASSERT_TRUE(session_.ScreenshotWhen(window_, shot, menuShown)) << "step: the system menu opens\n" << Logs();
  Keep("7_system_menu");

  Tool({"key", "alt+F4"});
  EXPECT_EQ(run.WaitExit(60000), 0) << Logs();
  // Every text, shape, sound and picture the road's screens asked for was in the game.
  EXPECT_EQ(Logs().find("online: missing"), std::string::npos) << Logs();
}

}  // namespace
