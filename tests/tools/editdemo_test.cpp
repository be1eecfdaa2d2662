// The edit demo under a private X server: text typed with xdotool arrives in the edit box's
// buffer through the real window, Backspace edits it, Ctrl+V pastes the desktop's clipboard,
// and a click on a list row comes back as the row's press and click. Skipped when Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros

namespace {

using namespace qvtest::x11;

TEST(EditdemoX11, TypedTextArrivesInTheBufferAndClicksReachTheList) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.xdotool = true, .program = "tools/editdemo/editdemo"})) return;
  const std::vector<std::string> env = session.Env();
  auto tool = [&](const std::vector<std::string>& args) { return session.Tool(args, env); };

  qvtest::WindowProgram app;
  if (!session.Launch(app, {session.program(), "--seconds", "120", "--clipboard", "中1文"}, env, "ready", 2, 45000))
    return;
  const std::string& log = app.log;

  const std::string ids = tool({"search", "--sync", "--onlyvisible", "--class", "KMTRDE_QRVOL"});
  ASSERT_FALSE(ids.empty());
  const std::string window = std::to_string(std::stoul(ids.substr(0, ids.find('\n'))));
  tool({"windowfocus", "--sync", window});

  tool({"type", "--window", window, "--delay", "40", "abc"});
  ASSERT_TRUE(WaitForText(log, "buffer: abc\n", 20000)) << app.Output();
  // One key a frame: the frame keeps only the last key pressed, so on a busy machine keys sent
  // together can land in one frame and all but the last be lost. Each key waits for its effect.
  auto press = [&](const char* key, const std::string& seen) {
    tool({"key", "--window", window, key});
    return WaitForText(log, seen, 20000);
  };
  ASSERT_TRUE(press("BackSpace", "key: 8\n")) << ReadFile(log);
  ASSERT_TRUE(press("Home", "key: 36\n")) << ReadFile(log);
  ASSERT_TRUE(press("x", "buffer: xab\n")) << ReadFile(log);
  ASSERT_TRUE(press("End", "key: 35\n")) << ReadFile(log);

  // Ctrl+V pastes the desktop's clipboard, turned into Big5 characters inserted whole.
  tool({"key", "--window", window, "ctrl+v"});
  ASSERT_TRUE(WaitForText(log, "buffer: xab中1文\n", 20000)) << ReadFile(log);

  // The second row of the list (rows are 22 pixels from y 200).
  tool({"mousemove", "--window", window, "150", "233"});
  ASSERT_TRUE(WaitForText(log, "list: event 1 row 1", 20000)) << ReadFile(log);
  // Down and up as two steps: a press and release between two frames is one the game never sees.
  tool({"mousedown", "--window", window, "1"});
  ASSERT_TRUE(WaitForText(log, "list: event 4 row 1 item 1", 20000)) << ReadFile(log);
  tool({"mouseup", "--window", window, "1"});
  ASSERT_TRUE(WaitForText(log, "list: event 5 row 1 item 1", 20000)) << ReadFile(log);
}

TEST(EditdemoHeadless, TypedTextIsPrintedAsTheBufferGrows) {
  const std::string demo = (qvtest::BuildDir() / "tools/editdemo/editdemo").string();
  ASSERT_TRUE(Executable(demo.c_str())) << demo;
  const std::vector<std::string> env = EnvWith({"QV_BACKEND=headless"});
  const std::string out = RunProgram({demo, "--headless", "--type", "a中b", "--seconds", "60"}, env);
  EXPECT_NE(out.find("buffer: a\n"), std::string::npos) << out;
  EXPECT_NE(out.find("buffer: a中\n"), std::string::npos) << out;
  EXPECT_NE(out.find("buffer: a中b\n"), std::string::npos) << out;
  EXPECT_NE(RunProgram({demo, "--help"}, env).find("usage: editdemo"), std::string::npos);
}

}  // namespace
