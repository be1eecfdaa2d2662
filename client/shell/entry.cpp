#include "client/shell/entry.h"

#include <signal.h>
#include <sys/mman.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "client/assistant/assistant.h"
#include "client/shell/client_flags.h"
#include "client/shell/input_state.h"
#include "client/shell/startup.h"
#include "client/tables/state.h"
#include "client/world/world.h"
#include "engine/platform/errors.h"
#include "engine/platform/os/fs.h"
#include "engine/platform/os/process.h"
#include "engine/platform/os/text.h"
#include "engine/platform/platform.h"

// Services of subsystems that are built separately. Each is called when it is linked in;
// start-up reports the first one it needs and does not find.
#define QV_WEAK __attribute__((weak))
QV_WEAK std::int32_t Boot_EarlyInit();
QV_WEAK void Boot_RunGame();
QV_WEAK void Cfg_LoadSettings();
QV_WEAK void Cfg_SaveSettings();
QV_WEAK void Dbg_CloseLog();
QV_WEAK void Net_FreeTables();
QV_WEAK int Net_Disconnect();
QV_WEAK int Net_Shutdown();
QV_WEAK void Plat_Shutdown();
QV_WEAK void Plat_SetRunInBackground();
QV_WEAK std::int32_t Plat_HideCursor();
QV_WEAK std::int32_t Plat_IsStopping();
QV_WEAK std::int32_t Pak_CloseAllArchives();
QV_WEAK void Gfx_ShutdownEngine();
QV_WEAK std::int32_t Snd_Shutdown();
QV_WEAK std::int32_t Crash_WriteReport(const PlatCrashInfo& info);

namespace {

std::string g_stopReason;

void Log(const char* fmt, const char* a = "", int n = 0) {
  std::fprintf(stdout, "online: ");
  std::fprintf(stdout, fmt, a, n);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Start-up has reached a step whose service is not built yet.
void StopAt(int step, const char* what) {
  char text[160];
  std::snprintf(text, sizeof text, "start-up stops at step %d: %s is not built yet", step, what);
  g_stopReason = text;
  Log("%s", text);
}

void CrashReportAdapter(const PlatCrashInfo& info) {
  if (&Crash_WriteReport != nullptr) Crash_WriteReport(info);
}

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
    if (std::FILE* f = std::fopen(path, "rb")) {
      std::fclose(f);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

const char* App_StartupStopReason() { return g_stopReason.c_str(); }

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

int App_Entry(int argc, char** argv) {
  App_ResetStartupValues();
  g_stopReason.clear();
  g_Startup.commandLine = App_CommandLineFromArgs(argc, argv);
  g_Startup.showCommand = 1;
  if (&Plat_SetRunInBackground != nullptr) Plat_SetRunInBackground();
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

  App_MainGuarded();

  // Shutdown, always in this order.
  App_ReleaseInstanceSlot();
  if (&Dbg_CloseLog != nullptr) Dbg_CloseLog();
  if (&Net_FreeTables != nullptr) Net_FreeTables();
  if (&Net_Disconnect != nullptr) Net_Disconnect();
  if (&Net_Shutdown != nullptr) Net_Shutdown();
  if (&Plat_Shutdown != nullptr) {
    Plat_Shutdown();
  } else {
    Plat_ShowFatalText();
    Plat_InstallCrashHandler(-1, nullptr);
  }
  return 0;
}

void App_MainGuarded() {
  if (Plat_SetRecoveryPoint([] { App_Main(); }) != 0) Log("%s", "a fatal error ended start-up");
}

void App_Main() {
  // 1. Auto-login settings for the assistant.
  Assist_ReadQvConfig();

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
  if (&Boot_EarlyInit != nullptr) {
    if (Boot_EarlyInit() == 0) return;
  } else {
    Log("%s", "early boot is not built yet: skipped");
  }

  // 4. The crash filter (Big5 texts) with the client's crash report.
  Plat_InstallCrashHandler(std::strcmp(TestFault(), "segv-en") == 0 ? 1 : 0, CrashReportAdapter);
  if (std::strncmp(TestFault(), "segv", 4) == 0) {
    // A real access violation: a store into a page that allows no access.
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page != MAP_FAILED) *static_cast<volatile int*>(page) = 1;
  }

  // 5. Hide the system cursor.
  if (&Plat_HideCursor != nullptr && Plat_HideCursor()) g_Startup.cursorHidden = true;

  // 6. Server flags start as 0.
  State_SetServerFlags(-1);

  // 7.-9. SET.INI, then the command line, then the SET.INI keys the command line left.
  ClientSettings* settings = World_ReadSetIni();
  App_ApplyCommandLine(g_Startup.commandLine.c_str(), *settings);
  App_ApplySetIni(*settings);

  // 10. Screenshot base name.
  App_BuildSnapBase();

  // 11. Saved settings.
  if (&Cfg_LoadSettings == nullptr) {
    StopAt(11, "loading the saved settings");
    return;
  }
  Cfg_LoadSettings();

  // 12.-24. Window mode, resolution, main window, network, platform and display: the
  // main-window layer is not built yet.
  StopAt(12, "the main window and display modes");
}

void App_RunGameGuarded() {
  Plat_SetRecoveryPoint([] {
    if (std::strcmp(TestFault(), "fatal-run") == 0) Plat_FatalError("run test: fatal");
    if (&Boot_RunGame != nullptr) Boot_RunGame();
    else App_RunMainLoop();
  });
}

void App_RunMainLoop() {
  World_RequestScene(0, 0);
  while (&Plat_IsStopping == nullptr || !Plat_IsStopping()) {
    World_RunScene();
    if (ClientStateFlags & client_state::kQuit) break;
  }
  // The run's own shutdown.
  if (&Plat_SetRunInBackground != nullptr) Plat_SetRunInBackground();
  if (&Cfg_SaveSettings != nullptr) Cfg_SaveSettings();
  Assist_SaveProfile(Assist_CurrentCharacterName());
  Assist_CurrentCharacterName()[0] = 0;
  if (&Pak_CloseAllArchives != nullptr) Pak_CloseAllArchives();
  if (&Gfx_ShutdownEngine != nullptr) Gfx_ShutdownEngine();
  if (&Snd_Shutdown != nullptr) Snd_Shutdown();
}
