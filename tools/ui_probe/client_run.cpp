/*
 * Runs the client's main inside the host process by first setting process-wide state (backend,
 * environment, working directory, pass hook, start-up values), then clears the hook and returns to
 * the old directory.
 */
#include "tools/ui_probe/client_run.h"

#include <cstdlib>
#include <filesystem>

#include "client/shell/entry.h"
#include "client/shell/startup.h"
#include "engine/platform/os/backend.h"
#include "engine/platform/platform.h"
#include "engine/platform/window.h"

namespace uiprobe {

namespace fs = std::filesystem;

std::string RunClientInProcess(const ClientRunOptions& options) {
  os::SelectBackend(options.sdl2 ? os::Backend::Sdl2 : os::Backend::Headless);
  if (!options.slotStem.empty()) setenv("QV_TEST_SLOT_STEM", options.slotStem.c_str(), 1);
  const fs::path before = fs::current_path();
  std::error_code ec;
  // The error_code form makes a bad directory a returned message instead of an exception; the
  // backend and environment settings made above stay in force.
  fs::current_path(options.gameDir, ec);
  if (ec) return "cannot enter the game directory " + options.gameDir;

  // The client's entry, with the game directory given instead of its program's own directory.
  World_SetPassHook(options.pass);
  App_ResetStartupValues();
  g_Startup.commandLine = options.commandLine;
  g_Startup.showCommand = 1;
  Plat_SetRunInBackground();
  Plat_InitDirectories();
  App_MainGuarded();
  App_ShutdownProcess();
  World_SetPassHook(nullptr);
  fs::current_path(before, ec);
  return {};
}

}  // namespace uiprobe
