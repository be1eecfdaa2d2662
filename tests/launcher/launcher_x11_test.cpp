// The launcher under a private X server on the sample game, against the test peer's account
// server: its window comes up (a picture of it is kept as an artefact) and its start button
// starts the client `online` beside it; its account button opens the account window, both of
// whose tab pages are kept as pictures; its close button asks in a message box, kept as a picture.

#include <signal.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "tools/samplegame/sample_game.h"
#include "tools/testpeer/account_server.h"
#include "tests/support/sample_game_dir.h"
#include "tests/support/x11_session.h"

namespace {

namespace fs = std::filesystem;

// The test peer's account server on a port of the system's choosing, serving until the test ends.
struct LauncherAccountServer {
  LauncherAccountServer() : port(server.Listen(0)), serving([this] { server.Serve(stop); }) {}
  ~LauncherAccountServer() {
    stop = true;
    serving.join();
  }
  testpeer::AccountServer server;
  std::atomic<bool> stop{false};
  int port;
  std::thread serving;
};

TEST(LauncherX11, StartsTheClientOnTheSampleGame) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.xdotool = true, .font = true, .program = "launcher", .optional = true})) return;
  qvtest::TempDir game;
  ASSERT_EQ(qvtest::CopySampleGame(game.str(), samplegame::Options{}), "");
  fs::copy_file(qvtest::BuildDir() / "online", game.path() / "online");
  fs::copy_file(session.program(), game.path() / "launcher");

  LauncherAccountServer accounts;
  testpeer::AccountServer& server = accounts.server;
  const int port = accounts.port;
  ASSERT_NE(port, 0);
  game.Write("launcher.ini", "server_port=" + std::to_string(port) + "\n");

  // The client started by the launcher inherits this environment: its single-instance slots are
  // the test's own and it ends by itself should the test not end it.
  const std::vector<std::string> env =
      session.Env({"QV_TEST_SLOT_STEM=QVTEST_LAUNCHERX11_" + std::to_string(getpid()) + "_", "QV_TEST_FRAMES=6000"});
  auto tool = [&](const std::vector<std::string>& args) { return session.Tool(args, env); };

  qvtest::WindowProgram app;
  ASSERT_TRUE(session.Launch(app, {(game.path() / "launcher").string()}, env, "launcher: ready"));
  const unsigned long window = qvtest::x11::FindWindowByClass(session.lib(), session.display(), "launcher");
  ASSERT_NE(window, 0u) << app.Output();
  qvtest::x11::WindowShot shot;
  ASSERT_TRUE(session.ScreenshotWhen(window, shot, [](const qvtest::x11::WindowShot& s) {
    for (const auto& p : s.px)
      if (p.r != s.px[0].r || p.g != s.px[0].g || p.b != s.px[0].b) return true;
    return false;
  }));
  EXPECT_EQ(shot.w, 749);
  EXPECT_EQ(shot.h, 394);
  EXPECT_TRUE(qvtest::x11::WritePpm(qvtest::ArtefactDir() / "launcher_window.ppm", shot));

  // The start button (554,304 174x56) starts the client beside the launcher.
  tool({"mousemove", "--window", std::to_string(window), "640", "332"});
  tool({"click", "1"});
  const std::string ids = tool({"search", "--sync", "--onlyvisible", "--class", qvtest::kWindowClass});
  ASSERT_FALSE(ids.empty()) << app.Output();
  const std::string client = std::to_string(std::stoul(ids.substr(0, ids.find('\n'))));
  const std::string pidText = tool({"getwindowpid", client});
  const long pid = std::strtol(pidText.c_str(), nullptr, 10);
  ASSERT_GT(pid, 0);
  char exe[4096] = {};
  const ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1);
  EXPECT_EQ(std::string(exe, n > 0 ? static_cast<std::size_t>(n) : 0u), (game.path() / "online").string());
  kill(static_cast<pid_t>(pid), SIGTERM);
  EXPECT_GE(server.connections(), 1);
}

// Any pixel unlike the first: the window has drawn.
bool DrawnLauncherShot(const qvtest::x11::WindowShot& s) {
  for (const auto& p : s.px)
    if (p.r != s.px[0].r || p.g != s.px[0].g || p.b != s.px[0].b) return true;
  return false;
}

TEST(LauncherX11, TheAccountWindowShowsBothPages) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.xdotool = true, .font = true, .program = "launcher", .optional = true})) return;
  qvtest::TempDir game;
  ASSERT_EQ(qvtest::CopySampleGame(game.str(), samplegame::Options{}), "");
  fs::copy_file(session.program(), game.path() / "launcher");
  LauncherAccountServer accounts;
  testpeer::AccountServer& server = accounts.server;
  const int port = accounts.port;
  ASSERT_NE(port, 0);
  game.Write("launcher.ini", "server_port=" + std::to_string(port) + "\n");
  const std::vector<std::string> env = session.Env({});
  auto tool = [&](const std::vector<std::string>& args) { return session.Tool(args, env); };
  qvtest::WindowProgram app;
  ASSERT_TRUE(session.Launch(app, {(game.path() / "launcher").string()}, env, "launcher: ready"));
  const unsigned long window = qvtest::x11::FindWindowByClass(session.lib(), session.display(), "launcher");
  ASSERT_NE(window, 0u) << app.Output();
  // The account button (619,48 110x40).
  tool({"mousemove", "--window", std::to_string(window), "674", "68"});
  tool({"click", "1"});
  unsigned long account = 0;
  for (int tries = 0; tries < 100 && account == 0; ++tries) {
    const std::string ids = tool({"search", "--sync", "--onlyvisible", "--class", "launcher"});
    std::istringstream lines(ids);
    for (std::string id; std::getline(lines, id);)
      if (!id.empty() && std::stoul(id) != window) account = std::stoul(id);
  }
  ASSERT_NE(account, 0u) << app.Output();
  qvtest::x11::WindowShot signUp, change;
  ASSERT_TRUE(session.ScreenshotWhen(account, signUp, DrawnLauncherShot));
  EXPECT_EQ(signUp.w, 411);
  EXPECT_EQ(signUp.h, 346);
  EXPECT_TRUE(qvtest::x11::WritePpm(qvtest::ArtefactDir() / "launcher_account_signup.ppm", signUp));
  // The second tab sits right of the first, on the tab bar along the top.
  tool({"mousemove", "--window", std::to_string(account), "110", "10"});
  tool({"click", "1"});
  ASSERT_TRUE(session.ScreenshotWhen(account, change, [&signUp](const qvtest::x11::WindowShot& s) {
    if (!DrawnLauncherShot(s) || s.w != signUp.w || s.h != signUp.h) return false;
    for (std::size_t i = 0; i < s.px.size(); ++i)
      if (s.px[i].r != signUp.px[i].r || s.px[i].g != signUp.px[i].g || s.px[i].b != signUp.px[i].b) return true;
    return false;
  }));
  EXPECT_TRUE(qvtest::x11::WritePpm(qvtest::ArtefactDir() / "launcher_account_change.ppm", change));
  EXPECT_GE(server.connections(), 2) << "the launcher's check and the window's own connection";
}

// A window of the launcher's class other than `except`, once one is shown.
unsigned long OtherLauncherWindow(const std::function<std::string(const std::vector<std::string>&)>& tool,
                                  unsigned long except) {
  for (int tries = 0; tries < 100; ++tries) {
    std::istringstream lines(tool({"search", "--sync", "--onlyvisible", "--class", "launcher"}));
    for (std::string id; std::getline(lines, id);)
      if (!id.empty() && std::stoul(id) != except) return std::stoul(id);
  }
  return 0;
}

TEST(LauncherX11, TheCloseQuestionIsAMessageBoxDrawnOverTheLauncher) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.xdotool = true, .font = true, .program = "launcher", .optional = true})) return;
  qvtest::TempDir game;
  ASSERT_EQ(qvtest::CopySampleGame(game.str(), samplegame::Options{}), "");
  fs::copy_file(session.program(), game.path() / "launcher");
  LauncherAccountServer accounts;
  ASSERT_NE(accounts.port, 0);
  game.Write("launcher.ini", "server_port=" + std::to_string(accounts.port) + "\n");
  const std::vector<std::string> env = session.Env({});
  std::function<std::string(const std::vector<std::string>&)> tool = [&](const std::vector<std::string>& args) {
    return session.Tool(args, env);
  };
  qvtest::WindowProgram app;
  ASSERT_TRUE(session.Launch(app, {(game.path() / "launcher").string()}, env, "launcher: ready"));
  const unsigned long window = qvtest::x11::FindWindowByClass(session.lib(), session.display(), "launcher");
  ASSERT_NE(window, 0u) << app.Output();
  // The close button (627,253 88x35).
  tool({"mousemove", "--window", std::to_string(window), "671", "270"});
  tool({"click", "1"});
  const unsigned long box = OtherLauncherWindow(tool, window);
  ASSERT_NE(box, 0u) << app.Output();
  qvtest::x11::WindowShot shot;
  ASSERT_TRUE(session.ScreenshotWhen(box, shot, DrawnLauncherShot));
  // A question and its two buttons: wider and taller than a line of text.
  EXPECT_GT(shot.w, 120);
  EXPECT_GT(shot.h, 60);
  EXPECT_TRUE(qvtest::x11::WritePpm(qvtest::ArtefactDir() / "launcher_close_box.ppm", shot));
}

}  // namespace
