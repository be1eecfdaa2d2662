// The real window under a private X server: found by its class, showing the colour bars in
// the right colours, and receiving keys and clicks sent by xdotool as the right messages.
// Skipped when Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_env.h"
#include "tools/windemo/test_pattern.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros

namespace {

using namespace qvtest::x11;

using BarShot = Shot<windemo::Rgb>;

class WindemoX11Test : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { session_.StartOrSkip({.xdotool = true, .program = "tools/windemo/windemo"}); }

  std::vector<std::string> Env(bool rgb555) { return session_.Env({rgb555 ? "QV_PIXEL555=1" : "QV_PIXEL555=0"}); }
  std::string Tool(const std::vector<std::string>& args) { return session_.Tool(args, Env(false)); }

  qvtest::X11Session session_;
};

TEST_P(WindemoX11Test, WindowShowsTheBarsAndGetsKeysAndClicks) {
  const bool rgb555 = GetParam();
  // The demo is left up far longer than the test needs (alt+F4 ends it): on a busy machine its
  // start alone can take many seconds.
  qvtest::WindowProgram demo;
  if (!session_.Launch(demo, {session_.program(), "--seconds", "900"}, Env(rgb555))) return;
  const std::string& log = demo.log;
  EXPECT_NE(ReadFile(log).find(rgb555 ? "rgb555" : "rgb565"), std::string::npos);

  // Found by its class name, once the server has it mapped.
  const unsigned long window = session_.Window();
  ASSERT_NE(window, 0u) << "no viewable window of class " << qvtest::kWindowClass;

  // The picture: every bar centre has the bar's colour (16-bit values widened to 24 bits).
  BarShot shot;
  bool got = session_.ScreenshotWhen(window, shot, [](const BarShot& s) {
    return s.w == 1024 && s.h == 768 && s.At(1024 / 16, 384).r > 200;
  });
  ASSERT_TRUE(got) << "no picture of 1024x768 with the bars";
  for (int bar = 0; bar < windemo::kBarCount; ++bar) {
    int cx = (2 * bar + 1) * 1024 / (2 * windemo::kBarCount);
    for (int cy : {100, 384, 700}) {
      windemo::Rgb want = windemo::Expand(windemo::BarPixel(bar, rgb555), rgb555);
      windemo::Rgb have = shot.At(cx, cy);
      EXPECT_NEAR(have.r, want.r, 8) << "bar " << bar << " y " << cy;
      EXPECT_NEAR(have.g, want.g, 8) << "bar " << bar << " y " << cy;
      EXPECT_NEAR(have.b, want.b, 8) << "bar " << bar << " y " << cy;
    }
  }

  // Keys and clicks.
  const std::string w = std::to_string(window);
  Tool({"windowfocus", "--sync", w});
  Tool({"key", "shift+a", "Return", "alt+s", "ctrl+c"});
  Tool({"mousemove", "--window", w, "100", "50", "click", "1"});
  // The next clicks must not pair with this one: the pause starts once the demo has taken the
  // click (a starved demo would otherwise see all of them at once) and outlasts the
  // double-click time.
  ASSERT_TRUE(WaitForText(log, "WM_LBUTTONUP")) << ReadFile(log);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  Tool({"click", "--repeat", "2", "--delay", "60", "1", "click", "4", "click", "3"});
  ASSERT_TRUE(WaitForText(log, "WM_RBUTTONUP")) << ReadFile(log);

  // Alt+Enter: full screen on the whole 1280x1024 desktop, the picture scaled with its aspect
  // kept (1280x960, bands above and below), clicks mapped to game pixels; and back.
  Tool({"key", "alt+Return"});
  ASSERT_TRUE(WaitForText(log, "WM_SIZE x=1280 y=1024")) << ReadFile(log);
  got = session_.ScreenshotWhen(window, shot, [](const BarShot& s) {
    return s.w == 1280 && s.h == 1024 && s.At(1280 / 16, 512).r > 200 && s.At(1280 - 40, 512).r > 100 &&
           s.At(640, 10).g == 0;
  });
  ASSERT_TRUE(got) << "no full-screen picture";
  if (std::getenv("QV_WINDEMO_DUMP")) {
    for (int yy : {10, 40, 512, 990, 1010}) {
      for (int xx = 0; xx < 1280; xx += 80) std::printf("(%d,%d,%d) ", shot.At(xx, yy).r, shot.At(xx, yy).g, shot.At(xx, yy).b);
      std::printf(" <- y=%d\n", yy);
    }
  }
  for (int bar = 0; bar < windemo::kBarCount; ++bar) {
    windemo::Rgb want = windemo::Expand(windemo::BarPixel(bar, rgb555), rgb555);
    windemo::Rgb have = shot.At((2 * bar + 1) * 1280 / (2 * windemo::kBarCount), 512);
    EXPECT_NEAR(have.r, want.r, 8) << "full screen bar " << bar;
    EXPECT_NEAR(have.g, want.g, 8) << "full screen bar " << bar;
    EXPECT_NEAR(have.b, want.b, 8) << "full screen bar " << bar;
  }
  EXPECT_EQ(shot.At(640, 10).r + shot.At(640, 10).g + shot.At(640, 10).b, 0) << "band above the picture";
  Tool({"mousemove", "--window", w, "640", "512", "click", "3"});
  ASSERT_TRUE(WaitForText(log, "mouse: buttons=0x2 x=512 y=384")) << ReadFile(log);
  Tool({"key", "alt+Return"});
  ASSERT_TRUE(WaitForText(log, "WM_SIZE x=1024 y=768")) << ReadFile(log);

  Tool({"key", "alt+F4"});
  EXPECT_EQ(demo.child.WaitExit(kGenerousMs), 0);
  const std::string text = ReadFile(log);
  const char* expected[] = {
      "WM_KEYDOWN vk=0x10 scan=0x2a ext=0",  // left Shift, generic with its scan code
      "keys: 160",                            // ...recorded sided
      "WM_KEYDOWN vk=0x41 scan=0x1e",
      "WM_CHAR ch=0x41",                      // shift+a types "A"
      "WM_KEYDOWN vk=0x0d scan=0x1c ext=0",
      "WM_CHAR ch=0x0d",
      "WM_SYSKEYDOWN vk=0x12 scan=0x38 ext=0 alt=1",
      "WM_SYSKEYDOWN vk=0x53 scan=0x1f ext=0 alt=1",
      "WM_SYSCHAR ch=0x73",
      "WM_KEYDOWN vk=0x11 scan=0x1d ext=0",
      "WM_CHAR ch=0x03",                      // ctrl+c
      "WM_LBUTTONDOWN x=100 y=50 w=0x1",
      "mouse: buttons=0x1 x=100 y=50",
      "WM_LBUTTONDBLCLK x=100 y=50 w=0x1",
      "mouse: buttons=0x10001",
      "WM_MOUSEWHEEL delta=120",
      "WM_RBUTTONDOWN x=100 y=50 w=0x2",
      "WM_SYSKEYDOWN vk=0x73 scan=0x3e ext=0 alt=1",  // alt+F4
      "WM_CLOSE",
      "WM_DESTROY",
      "bye",
  };
  size_t pos = 0;
  for (const char* e : expected) {
    size_t at = text.find(e, pos);
    ASSERT_NE(at, std::string::npos) << "missing in order: " << e << "\n" << text;
    pos = at;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, WindemoX11Test, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Rgb555" : "Rgb565"; });

TEST(WindemoHeadless, RunsAndEndsOnItsOwn) {
  std::string demo = (qvtest::BuildDir() / "tools/windemo/windemo").string();
  if (!Executable(demo.c_str())) GTEST_SKIP() << "demo not built";
  std::string out = RunProgram({demo, "--headless", "--seconds", "2"}, EnvWith({"QV_BACKEND=headless"}));
  EXPECT_NE(out.find("ready 1024x768 rgb565 window"), std::string::npos) << out;
  EXPECT_NE(out.find("bye"), std::string::npos) << out;
}

TEST(WindemoPattern, BarValuesAndExpansion) {
  EXPECT_EQ(windemo::BarPixel(0, false), 0xFFFF);
  EXPECT_EQ(windemo::BarPixel(1, false), 0xFFE0);
  EXPECT_EQ(windemo::BarPixel(2, false), 0x07FF);
  EXPECT_EQ(windemo::BarPixel(5, false), 0xF800);
  EXPECT_EQ(windemo::BarPixel(6, false), 0x001F);
  EXPECT_EQ(windemo::BarPixel(5, true), 0x7C00);
  EXPECT_EQ(windemo::BarPixel(3, true), 0x03E0);
  windemo::Rgb g = windemo::Expand(windemo::BarPixel(7, false), false);
  EXPECT_EQ(g.r, 132);
  EXPECT_EQ(g.g, 130);
  EXPECT_EQ(g.b, 132);
  windemo::Rgb w = windemo::Expand(0x7FFF, true);
  EXPECT_EQ(w.r, 255);
  EXPECT_EQ(w.g, 255);
  EXPECT_EQ(w.b, 255);
}

}  // namespace
