// Opens the game window and shows a generated world: a level of tiles with standing characters
// (culled by the world camera, tinted, animated) until the window is closed or the given
// number of seconds has passed.
//
//   worlddemo [--seconds N] [--characters N] [--headless]

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "client/shell/engine_hooks.h"
#include "engine/display/display.h"
#include "engine/platform/os/backend.h"
#include "engine/platform/os/time.h"
#include "engine/platform/os/window.h"
#include "engine/platform/platform.h"
#include "engine/platform/window.h"
#include "tools/windemo/demo_window.h"
#include "tools/worlddemo/world_scene.h"

namespace {

void Usage(FILE* f) { std::fprintf(f, "usage: worlddemo [--seconds N] [--characters N] [--headless]\n"); }

}  // namespace

int main(int argc, char** argv) {
  // Parts of the client run here without its boot, which installs these first thing.
  App_InstallEngineHooks();
  int seconds = 10;
  int characters = 300;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
      seconds = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--characters") && i + 1 < argc) {
      characters = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--headless")) {
      os::SelectBackend(os::Backend::Headless);
    } else if (!std::strcmp(argv[i], "--help")) {
      Usage(stdout);
      return 0;
    } else {
      Usage(stderr);
      return 2;
    }
  }
  if (characters < 0 || characters > 5000) characters = 300;
  int32_t w = 0, h = 0;
  if (DemoOpenWindow("worlddemo", 0, false, nullptr, &w, &h) < 0) return 1;
  os::Show(os::ShowCmd::Show);
  os::Focus();
  worlddemo::WorldScene scene;
  const std::string error = scene.Build(std::filesystem::temp_directory_path() /
                                            ("qv_worlddemo_" + std::to_string(getpid())),
                                        w, h, characters);
  if (!error.empty()) {
    std::fprintf(stderr, "worlddemo: %s\n", error.c_str());
    return 1;
  }
  int drawn = 0;
  auto frame = [&] {
    void* pixels = nullptr;
    int32_t pitch = 0;
    if (Gfx_LockBackSurface(&pixels, &pitch) != 0) return;
    drawn = scene.Frame(pixels, pitch);
    Gfx_UnlockBackSurface();
    Gfx_BlitToWindow();
  };
  frame();
  std::printf("ready %dx%d characters=%d\n", w, h, drawn);
  std::fflush(stdout);
  const uint32_t end = os::TickMs() + static_cast<uint32_t>(seconds) * 1000u;
  while (!Plat_IsStopping() && static_cast<int32_t>(end - os::TickMs()) > 0) {
    Plat_PumpMessages();
    frame();
    os::SleepMs(30);
  }
  std::printf("bye\n");
  std::fflush(stdout);
  Plat_Shutdown();
  os::ShutdownWindowSystem();
  return 0;
}
