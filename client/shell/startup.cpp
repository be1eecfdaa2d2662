/*
 * Gathers the start-up choices in g_Startup and turns them into a screen size, a display mode and
 * a visible window. App_ResetStartupValues has to come first, since the later steps change only
 * what they are told to. The command line is applied before SET.INI: it clears the present bits of
 * settings it overrides, and App_ApplySetIni skips settings whose bit is clear. App_ChooseScreen
 * then replaces the window mode with the saved one, and App_SetUpDisplay may still change size and
 * mode if the display refuses them.
 */
#include "client/shell/startup.h"

#include <cstring>

#include "client/tables/client_flags.h"
#include "client/shell/main_window.h"
#include "client/shell/saved_settings.h"
#include "engine/display/display.h"
#include "engine/platform/os/window.h"
#include "engine/platform/window.h"

StartupValues g_Startup;

namespace {

// Only the typed word is lowered, so `name` must be given in lower case: "RAM" matches "ram". Both
// must end together, so "windowed" does not match "window".
bool WordIs(const char* word, const char* name) {
  for (;; ++word, ++name) {
    char a = *word, b = *name;
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
    if (a != b) return false;
    if (a == 0) return true;
  }
}

}  // namespace

void App_ResetStartupValues() {
  g_Startup.commandLine.clear();
  g_Startup.showCommand = 1;
  g_Startup.slot = -1;
  g_Startup.slotHandle = -1;
  g_Startup.memoryBudgetMb = 0;
  g_Startup.fullScreen = true;
  g_Startup.borderless = false;
  g_Startup.cursorHidden = false;
  g_Startup.snapBase[0] = 0;
  g_Startup.screenBits = nullptr;
  g_Startup.displayFellBack = false;
  g_Startup.componentWindows = false;
}

std::string App_CommandLineFromArgs(int argc, char** argv) {
  std::string line;
  // Starts at 1 to leave out the program name. Arguments are joined without quotes, so one that
  // holds a space is no longer marked as a single word.
  for (int i = 1; i < argc && argv && argv[i]; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) continue;
    if (!line.empty()) line += ' ';
    line += argv[i];
  }
  return line;
}

void App_ApplyCommandLine(const char* commandLine, ClientSettings& settings) {
  char word[kPlatMaxPath];
  for (std::int32_t n = 1;; ++n) {
    Plat_GetCommandArg(commandLine, n, word, sizeof word);
    if (word[0] == 0) break;
    if (WordIs(word, "window")) {
      g_Startup.fullScreen = false;
      settings.present &= ~set_ini::kFullScreen;
    } else if (WordIs(word, "vfw")) {
      App_SetOptionFlags(kOptionDirectMediaOff);
    } else if (WordIs(word, "ram")) {
      // The next word is the budget; it is consumed whether or not it is a number.
      ++n;
      // For "ram 64 window", word 2 is taken here and the loop goes on with word 3.
      Plat_GetCommandArg(commandLine, n, word, sizeof word);
      if (word[0] == 0) break;
      std::int32_t mb = 0;
      // A word that does not parse leaves the present bit set, so a memory size from SET.INI still
      // applies.
      if (Plat_ParseInteger(word, &mb)) {
        g_Startup.memoryBudgetMb = mb;
        settings.present &= ~set_ini::kMemorySize;
      }
    } else if (WordIs(word, "kmwnd")) {
      g_Startup.componentWindows = true;
    } else if (WordIs(word, "nosfx")) {
      App_SetAuxFlags(kAuxNoSoundEffects);
      settings.present &= ~set_ini::kSfx;
    }
  }
}

void App_ApplySetIni(const ClientSettings& settings) {
  if (settings.present & set_ini::kFullScreen) {
    if (settings.fullScreen == 0) {
      g_Startup.fullScreen = false;
    } else if (settings.fullScreen == 2) {
      // Borderless counts as a window here, so fullScreen is false; values other than 0 and 2 mean
      // full screen.
      g_Startup.fullScreen = false;
      g_Startup.borderless = true;
    } else {
      g_Startup.fullScreen = true;
    }
  }
  if (settings.present & set_ini::kSfx) {
    if (settings.sound == 1) App_ClearAuxFlags(kAuxNoSoundEffects);
    else App_SetAuxFlags(kAuxNoSoundEffects);
  }
  if (settings.present & set_ini::kDirectMedia) {
    if (settings.directMedia == 1) App_ClearOptionFlags(kOptionDirectMediaOff);
    else App_SetOptionFlags(kOptionDirectMediaOff);
  }
  if (settings.present & set_ini::kMemorySize) g_Startup.memoryBudgetMb = settings.memorySize;
}

void App_BuildSnapBase() {
  std::string s = std::string(Plat_GetStartDir()) + "Snap\\QRVO0001";
  // No separator is added, so the start directory must already end in one. A path too long for the
  // field is cut to leave room for the terminator.
  std::size_t n = s.size() < sizeof g_Startup.snapBase ? s.size() : sizeof g_Startup.snapBase - 1;
  std::memcpy(g_Startup.snapBase, s.data(), n);
  g_Startup.snapBase[n] = 0;
}

void App_ChooseScreen() {
  // The saved window mode decides over the command line and SET.INI.
  App_FullScreenFromSettings();
  App_ResolutionFromIndex(Cfg_GetResolutionIndex());
  std::int32_t w = 0, h = 0;
  App_GetWindowSize(&w, &h);
  if (!Gfx_HasDisplayMode(w, h, 0)) {
    Cfg_SetResolutionIndex(0);
    App_ResolutionFromIndex(0);
    // The size is read again because the calls below must get the size of index 0, not the refused
    // one.
    App_GetWindowSize(&w, &h);
  }
  App_ProbeDisplayModes();
  Gfx_SetScreenSize(w, h);
  Plat_SetClientSize(w, h);
  Gfx_SkipDepthCheck();
  g_Startup.fullScreen = App_IsFullScreen() != 0;
  g_Startup.borderless = App_IsBorderless() != 0;
}

std::int32_t App_SetUpDisplay() {
  g_Startup.screenBits = Gfx_GetScreenBits();
  // A desktop whose colour depth allows no window asks for full screen; that is tried once,
  // so a display that refuses both cannot keep start-up going round.
  for (int attempt = 0; attempt < 2; ++attempt) {
    g_Startup.displayFellBack = false;
    std::int32_t r = App_SetDisplayMode();
    // -1 leads to one more try at 1024 by 768; the screen bits are fetched again after the new
    // bitmap is created.
    if (r == -1) {
      App_SetScreenSize(1024, 768);
      Gfx_CreateScreenDib(1024, 768, 2);
      g_Startup.screenBits = Gfx_GetScreenBits();
      Gfx_SetScreenSize(1024, 768);
      Plat_SetClientSize(1024, 768);
      g_Startup.displayFellBack = true;
      g_Startup.showCommand = 5;
      Cfg_SetResolutionIndex(0);
      App_StoreWindowMode();
      r = Gfx_SetDisplayMode(12, App_IsFullScreen(), 0);
    }
    if (r >= 0) {
      // A result of 0 or more is the pixel format word, stored only if none is set yet.
      if (App_GetPixelFormatWord() == 0) App_SetPixelFormatWord(r);
      Gfx_SetScreenSize(-1, -1);
      g_Startup.fullScreen = App_IsFullScreen() != 0;
      return r;
    }
    if (r == -1) return -1;
    // Reached for negative results other than -1. If the second attempt also ends here, the loop
    // runs out and -1 is returned.
    App_SetFullScreen(1);
  }
  return -1;
}

void App_ShowStartupWindow() {
  switch (g_Startup.showCommand) {
    case 0: os::Show(os::ShowCmd::Hide); break;
    case 2:
    case 6:
    case 7: os::Show(os::ShowCmd::Minimize); break;
    case 9: os::Show(os::ShowCmd::Restore); break;
    // Takes both 1, the reset value, and 5, set by the display fallback.
    default: os::Show(os::ShowCmd::Show); break;
  }
  os::Focus();
}
