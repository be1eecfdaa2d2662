#include "client/shell/entry.h"

#include "client/shell/crash_report.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "client/shell/upper_hooks.h"
#include "client/menu/kit/window_elements.h"
#include "client/shell/boot.h"
#include "client/tables/client_flags.h"
#include "client/net/dispatch.h"
#include "client/net/managed.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/shell/input_state.h"
#include "client/shell/main_window.h"
#include "client/shell/problem_reports.h"
#include "client/shell/saved_settings.h"
#include "client/shell/startup.h"
#include "client/tables/state.h"
#include "client/world/world.h"
#include "engine/platform/errors.h"
#include "engine/platform/os/fs.h"
#include "engine/platform/os/process.h"
#include "engine/platform/os/text.h"
#include "engine/platform/platform.h"
#include "engine/platform/window.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"
#include "engine/start/engine_start.h"
#include "engine/resource/missing_report.h"
#include "engine/resource/pak.h"
#include "engine/sound/sound.h"

namespace {

// Message box style: the warning icon.
constexpr std::uint32_t kMbIconWarning = 0x30;

void Log(const char* fmt, const char* a = "", int n = 0) {
  std::fprintf(stdout, "online: ");
  std::fprintf(stdout, fmt, a, n);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Each resource the game directory lacks, once per run, in the client's log.
void LogMissingResource(const char* entry) { Log("missing %s", entry); }

void CrashReportAdapter(const PlatCrashInfo& info) { Crash_WriteReport(info); }

// Test-only behaviour, chosen by QV_TEST_FAULT: "segv" crashes after the crash filter is
// installed, "fatal" raises a fatal error during start-up, "fatal-run" during the game run.
const char* TestFault() {
  const char* f = std::getenv("QV_TEST_FAULT");
  return f ? f : "";
}

// Test-only: QV_TEST_HOLD names a file; the process keeps its slot until the file exists.
void HoldSlotForTest() {
  const char* path = std::getenv("QV_TEST_HOLD");
  if (!path || !*path) return;
  for (int i = 0; i < 6000; ++i) {
    if (::access(path, F_OK) == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

std::int32_t App_ClaimInstanceSlot() {
  // Test-only: QV_TEST_SLOT_STEM gives a run of tests slot names of its own, so tests never
  // meet clients (or other test runs) on the same machine.
  const char* stem = std::getenv("QV_TEST_SLOT_STEM");
  if (!stem || !*stem || std::strlen(stem) > 64) stem = kInstanceSlotStem;
  for (int i = 0; i < kInstanceSlots; ++i) {
    char name[96];
    std::snprintf(name, sizeof name, "%s%d", stem, i);
    int handle = os::ClaimNamedSlot(name);
    if (handle >= 0) {
      g_Startup.slot = i;
      g_Startup.slotHandle = handle;
      return i;
    }
  }
  return -1;
}

void App_ReleaseInstanceSlot() {
  if (g_Startup.slotHandle >= 0) os::ReleaseNamedSlot(g_Startup.slotHandle);
  g_Startup.slotHandle = -1;
  g_Startup.slot = -1;
}

namespace {
// The run ended before it had a window: the program's exit status says so.
bool g_noMainWindow = false;
}  // namespace

int App_Entry(int argc, char** argv) {
  App_ResetStartupValues();
  g_Startup.commandLine = App_CommandLineFromArgs(argc, argv);
  g_Startup.showCommand = 1;
  Plat_SetRunInBackground();
  Plat_InitDirectories();
  // The program's own directory is the game directory.
  char exeDir[kPlatMaxPath];
  std::snprintf(exeDir, sizeof exeDir, "%s", Plat_GetExeDir());
  if (!os::SetCurrentDir(exeDir)) {
    std::size_t n = std::strlen(exeDir);
    if (n > 1 && exeDir[n - 1] == '\\') {
      exeDir[n - 1] = 0;
      os::SetCurrentDir(exeDir);
    }
  }

  g_noMainWindow = false;
  App_MainGuarded();
  App_ShutdownProcess();
  return g_noMainWindow ? 1 : 0;
}

void App_ShutdownProcess() {
  App_ReleaseInstanceSlot();
  Dbg_CloseLog();
  Net_FreeTables();
  Net_Disconnect();
  Net_Shutdown();
  Plat_Shutdown();
}

void App_MainGuarded() {
  if (Plat_SetRecoveryPoint([] { App_Main(); }) != 0) Log("%s", "a fatal error ended start-up");
}

void App_Main() {
  Res_SetMissingSink(LogMissingResource);
  // 1. Auto-login settings for the assistant.
  g_UpperHooks.assistReadQvConfig();

  // 2. One of twelve single-instance slots; without one, leave quietly.
  if (App_ClaimInstanceSlot() < 0) {
    Log("%s", "all twelve instance slots are taken");
    return;
  }
  std::printf("online: instance slot %d claimed\n", g_Startup.slot);
  std::fflush(stdout);
  HoldSlotForTest();
  if (std::strcmp(TestFault(), "fatal") == 0)
    Plat_FatalError(os::Big5("start-up test: 致命錯誤").c_str());

  // 3. Early boot: archives, catalogue, problem reports.
  if (Boot_EarlyInit() == 0) return;

  // 4. The crash filter (Big5 texts) with the client's crash report.
  Plat_InstallCrashHandler(std::strcmp(TestFault(), "segv-en") == 0 ? 1 : 0, CrashReportAdapter);
  if (std::strncmp(TestFault(), "segv", 4) == 0) {
    // A real access violation: a store into a page that allows no access.
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page != MAP_FAILED) *static_cast<volatile int*>(page) = 1;
  }

  // 5. Hide the system cursor.
  if (Plat_HideCursor()) g_Startup.cursorHidden = true;

  // 6. Server flags start as 0.
  State_SetServerFlags(-1);

  // 7.-9. SET.INI, then the command line, then the SET.INI keys the command line left.
  ClientSettings* settings = World_ReadSetIni();
  App_ApplyCommandLine(g_Startup.commandLine.c_str(), *settings);
  App_ApplySetIni(*settings);

  // 10. Screenshot base name.
  App_BuildSnapBase();

  // 11. Saved settings.
  Cfg_LoadSettings();

  // 12.-15. Window mode and screen size from the saved settings; modes probed.
  App_ChooseScreen();
  std::int32_t width = 0, height = 0;
  App_GetWindowSize(&width, &height);

  // 16. The main window.
  AppWindow window = App_CreateMainWindow();
  if (!window) {
    Log("%s", "the main window could not be created");
    g_noMainWindow = true;
    return;
  }

  // 17. The network library.
  if (!Net_Startup()) {
    Text_ShowMessageById(222, 0);
    return;
  }

  // 18. The platform layer.
  if (!Plat_Init(window, width, height, 2)) {
    Text_ShowMessageById(218, kMbIconWarning);
    return;
  }

  // 19.-20. The display mode, falling back to 1024x768.
  if (App_SetUpDisplay() < 0) {
    Text_ShowMessageById(217, 0);
    return;
  }
  App_GetWindowSize(&width, &height);

  // 21. Show the window and give it the input.
  App_ShowStartupWindow();

  // 22. After a fall-back the window takes the new size where it stands.
  if (g_Startup.displayFellBack) {
    if (App_IsFullScreen()) {
      os::SetOuterSize(width, height);
    } else {
      os::FrameMetrics m = os::Metrics();
      os::SetOuterSize(width + 2 * m.cx_frame, height + 2 * m.cy_frame + m.cy_caption);
    }
  }

  // 23. A borderless window of the desktop's size stays on top.
  if (!App_IsFullScreen() && App_IsDesktopSized() && App_IsBorderless())
    App_MakeBorderlessTopmost(window, 1);

  // 24. Caps Lock, the window mode as it ended up, and the game run.
  App_ReadCapsLock();
  App_StoreWindowMode();
  std::printf("online: window %dx%d %s\n", width, height,
              App_IsFullScreen() ? "full screen" : (App_IsBorderless() ? "borderless" : "windowed"));
  std::fflush(stdout);
  App_RunGameGuarded();
}

void App_RunGameGuarded() {
  const std::int32_t fatal = Plat_SetRecoveryPoint([] {
    if (std::strcmp(TestFault(), "fatal-run") == 0) Plat_FatalError("run test: fatal");
    Boot_RunGame();
  });
  if (fatal != 0) Log("%s", "a fatal error ended the run");
}

void App_RunMainLoop() {
  World_RequestScene(0, 0);
  while (!Plat_IsStopping()) {
    World_RunScene();
    if (ClientStateFlags & client_state::kQuit) break;
  }
  App_ShutdownRun();
}

void App_ShutdownRun() {
  Plat_SetRunInBackground();
  Cfg_SaveSettings();
  g_UpperHooks.assistSaveProfile(g_UpperHooks.assistCharacterName());
  g_UpperHooks.assistCharacterName()[0] = 0;
  // Windows still open at the quit (the chat frame, the status bar, any dialog, the forms) end
  // first, while the records they own are still there; then those records go.
  Menu_EndWindowsWithPool();
  Menu_FreeAllUiRecords();
  // Status queries of the server list still waiting at the quit hold their connections.
  Net_GetConnectManager().CloseAll();
  Pak_CloseAllArchives();
  Gfx_ShutdownEngine();
  Snd_Shutdown();
  std::printf("online: the run is shut down\n");
  std::fflush(stdout);
}
