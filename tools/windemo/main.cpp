// Opens the game window, shows the colour bars and prints every window message it receives,
// one line each. Ends on a close request (Alt+F4 or the window's close button) or after the
// given number of seconds.
//
//   windemo [--seconds N] [--res INDEX] [--full] [--headless]
//   (QV_PIXEL555=1 shows the bars from an RGB555 back surface)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/shell/engine_hooks.h"
#include "client/shell/main_window.h"
#include "engine/display/display.h"
#include "engine/platform/input.h"
#include "engine/platform/os/backend.h"
#include "engine/platform/os/time.h"
#include "engine/platform/os/window.h"
#include "engine/platform/platform.h"
#include "engine/platform/window.h"
#include "tools/windemo/demo_window.h"
#include "tools/windemo/test_pattern.h"

namespace {

os::WndProc g_inner = nullptr;

void DrawFrame() {
  void* pixels = nullptr;
  int32_t pitch = 0;
  int32_t w = 0, h = 0;
  Gfx_GetScreenSize(&w, &h);
  if (Gfx_LockBackSurface(&pixels, &pitch) != 0) return;
  windemo::DrawBars(static_cast<uint16_t*>(pixels), pitch, w, h, Gfx_IsRgb555() != 0);
  Gfx_UnlockBackSurface();
  Gfx_BlitToWindow();
}

intptr_t Watch(const os::Msg& m) {
  std::printf("%s\n", windemo::Describe(m).c_str());
  intptr_t r = g_inner ? g_inner(m) : os::DefProc(m);
  if (m.id == os::WM_KEYDOWN || m.id == os::WM_SYSKEYDOWN || m.id == os::WM_KEYUP || m.id == os::WM_SYSKEYUP) {
    std::string held = "keys:";
    for (uint32_t k = 1; k < 256; ++k) {
      if (Plat_IsKeyDown(k)) held += " " + std::to_string(k);
    }
    std::printf("%s\n", held.c_str());
  }
  if (m.id >= os::WM_LBUTTONDOWN && m.id <= os::WM_MBUTTONDBLCLK) {
    uint32_t b = 0;
    int32_t x = 0, y = 0;
    Plat_GetMouseState(&b, &x, &y, nullptr);
    std::printf("mouse: buttons=0x%x x=%d y=%d\n", b, x, y);
  }
  std::fflush(stdout);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  // Parts of the client run here without its boot, which installs these first thing.
  App_InstallEngineHooks();
  int seconds = 10;
  int res = 0;
  bool full = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
      seconds = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--res") && i + 1 < argc) {
      res = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--full")) {
      full = true;
    } else if (!std::strcmp(argv[i], "--headless")) {
      os::SelectBackend(os::Backend::Headless);
    } else {
      const bool help = !std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h");
      std::fprintf(help ? stdout : stderr, "usage: windemo [--seconds N] [--res INDEX] [--full] [--headless]\n");
      return help ? 0 : 2;
    }
  }
  int32_t w = 0, h = 0;
  const int32_t r = DemoOpenWindow("windemo", res, full, [] { g_inner = os::SetWindowProc(Watch); }, &w, &h);
  if (r < 0) return 1;
  os::Show(os::ShowCmd::Show);
  os::Focus();
  DrawFrame();
  std::printf("ready %dx%d %s %s\n", w, h, r == 1 ? "rgb555" : "rgb565", full ? "full" : "window");
  std::fflush(stdout);
  uint32_t end = os::TickMs() + static_cast<uint32_t>(seconds) * 1000u;
  while (!Plat_IsStopping() && static_cast<int32_t>(end - os::TickMs()) > 0) {
    Plat_PumpMessages();
    DrawFrame();
    os::SleepMs(15);
  }
  std::printf("bye\n");
  std::fflush(stdout);
  Plat_Shutdown();
  os::ShutdownWindowSystem();
  return 0;
}
