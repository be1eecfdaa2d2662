// The starter against real windows under a private X server: the client windows of qvtake (a
// stand-in client with a window of the client's class and two dialogs) are hidden and shown by
// the starter's buttons and its watch pass closes the error box but keeps the one titled in
// capitals; and a picture of quickstart's own window is kept as an artefact.

#include <memory>
#include <string>
#include <vector>

#include "companion/rt/headless/headless.h"
#include "companion/rt/x11/x11_windows.h"
#include "quickstart/starter.h"
#include "tests/support/x11_lib.h"

namespace {

// The headless system with the real desktop's windows.
class DesktopSystem : public crt::headless::HeadlessSystem {
 public:
  explicit DesktopSystem(const std::string& display) : desktop_(display) {}
  std::vector<crt::ForeignWindow> TopLevelWindows() override { return desktop_.TopLevelWindows(); }
  void PostClose(std::uint64_t w) override { desktop_.PostClose(w); }
  void Activate(std::uint64_t w) override { desktop_.Activate(w); }
  void ShowNormal(std::uint64_t w) override { desktop_.ShowNormal(w); }
  void Hide(std::uint64_t w) override { desktop_.Hide(w); }
  crt::x11::Desktop& desktop() { return desktop_; }

 private:
  crt::x11::Desktop desktop_;
};

const crt::ForeignWindow* Titled(const std::vector<crt::ForeignWindow>& windows, const std::string& title) {
  for (const crt::ForeignWindow& w : windows)
    if (w.title == title) return &w;
  return nullptr;
}

int MapState(qvtest::x11::X11& x, const std::string& display, std::uint64_t window) {
  Display* d = x.OpenDisplay(display.c_str());
  if (!d) return -1;
  XWindowAttributes wa{};
  const int state = x.GetWindowAttributes(d, static_cast<Window>(window), &wa) ? wa.map_state : -1;
  x.CloseDisplay(d);
  return state;
}

TEST(QuickstartX11, HideShowAndTheWatchPassOnRealClientWindows) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.program = "tools/qvtake/qvtake"})) return;
  qvtest::TempDir keys, game;
  game.Write("qvconfig.ini", "[setting]\r\nusername=player1\r\npassword=sample\r\nauto_login=1\r\n");
  qvtest::WindowProgram client;
  ASSERT_TRUE(session.Launch(client,
                             {session.program(), "--dir", game.str(), "--window", "--dialog", "online error",
                              "--dialog", "ERROR"},
                             session.Env({"XDG_CONFIG_HOME=" + keys.str()})));

  DesktopSystem sys(session.display());
  ASSERT_TRUE(sys.desktop().connected());
  crt::headless::HeadlessForm form(Qs_StarterWindowLayout());
  Starter starter(form, sys);
  Qs_BindStarterWindow(starter);

  std::vector<crt::ForeignWindow> windows = sys.TopLevelWindows();
  const crt::ForeignWindow* main = Titled(windows, "online");
  ASSERT_NE(main, nullptr);
  const std::uint64_t clientWindow = main->id;
  EXPECT_EQ(main->pid, client.child.pid);
  EXPECT_TRUE(main->visible);
  ASSERT_NE(Titled(windows, "ERROR"), nullptr);
  EXPECT_TRUE(Titled(windows, "ERROR")->standardDialog);

  form.Click(kHideGamesButton);
  sys.TopLevelWindows();  // a round trip: the server has handled the hide
  EXPECT_EQ(MapState(session.lib(), session.display(), clientWindow), IsUnmapped);
  form.Click(kShowGamesButton);
  sys.TopLevelWindows();
  EXPECT_EQ(MapState(session.lib(), session.display(), clientWindow), IsViewable);

  Qs_WatchPass(starter);
  ASSERT_TRUE(qvtest::x11::WaitForText(client.log, "closed online error")) << client.Output();
  windows = sys.TopLevelWindows();
  EXPECT_EQ(Titled(windows, "online error"), nullptr);
  EXPECT_NE(Titled(windows, "ERROR"), nullptr);
  EXPECT_EQ(client.Output().find("closed ERROR"), std::string::npos);
  EXPECT_NE(Titled(windows, "online"), nullptr);  // the client's main window is no dialog
}

TEST(QuickstartX11, AScreenshotOfTheStartersWindow) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "quickstart", .optional = true})) return;
  qvtest::TempDir keys, game;
  game.Write("qvconfig.ini",
             "[setting]\r\nusername=player1\r\npassword=sample\r\nline=1\r\nauto_login=1\r\ncharnum=1\r\n"
             "[setting]\r\nusername=player2\r\npassword=sample\r\nline=2\r\nauto_login=1\r\ncharnum=2\r\n"
             "[setting]\r\nusername=player3\r\npassword=sample\r\nline=1\r\nauto_login=0\r\ncharnum=3\r\n");
  qvtest::WindowProgram app;
  ASSERT_TRUE(session.Launch(app, {session.program(), "--dir", game.str()},
                             session.Env({"XDG_CONFIG_HOME=" + keys.str()}), "quickstart: ready, 3 accounts"));
  const unsigned long window = qvtest::x11::FindWindowByClass(session.lib(), session.display(), "quickstart");
  ASSERT_NE(window, 0u) << app.Output();
  qvtest::x11::WindowShot shot;
  // Drawn once the window shows more than one colour (the list's rows, the buttons' texts).
  ASSERT_TRUE(session.ScreenshotWhen(window, shot, [](const qvtest::x11::WindowShot& s) {
    for (const auto& p : s.px)
      if (p.r != s.px[0].r || p.g != s.px[0].g || p.b != s.px[0].b) return true;
    return false;
  }));
  EXPECT_EQ(shot.w, 734);
  EXPECT_EQ(shot.h, 338);
  EXPECT_TRUE(qvtest::x11::WritePpm(qvtest::ArtefactDir() / "quickstart_window.ppm", shot));
}

}  // namespace
