#pragma once
// Start-up values kept by the shell for the life of the process, and the start-up rules that
// turn the command line and SET.INI into the client's choices.

#include <cstdint>
#include <string>

#include "client/world/world.h"
#include "engine/platform/platform.h"

struct StartupValues {
  std::string commandLine;   // the words after the program name, joined by blanks
  std::int32_t showCommand;  // window show state (1 normal, 5 show)
  std::int32_t slot;         // single-instance slot number, -1 none
  int slotHandle;            // handle of the claimed slot, -1 none
  std::int32_t memoryBudgetMb;  // 0 = not given
  bool fullScreen;           // full-screen choice
  bool borderless;           // borderless choice (windowed)
  bool cursorHidden;         // start-up hid the system cursor
  char snapBase[kPlatMaxPath];  // start directory + "Snap\QRVO0001"
  void* screenBits;          // the screen pixel buffer as the display set-up left it
  bool displayFellBack;      // the saved mode could not be set: 1024x768 was used instead
  bool componentWindows;     // "kmwnd": scene 0 opens the component login window instead of the
                             // C-style agreement and login (never both in one run)
};

extern StartupValues g_Startup;

// Resets every start-up value (process start; tests).
void App_ResetStartupValues();

// Joins argv[1..] into the command-line text, dropping the words that only choose how the
// program itself runs (--headless).
std::string App_CommandLineFromArgs(int argc, char** argv);

// Applies the command-line words: window, vfw, ram <number>, nosfx, kmwnd (any case). Each word that
// overrides a SET.INI key clears that key's present bit.
void App_ApplyCommandLine(const char* commandLine, ClientSettings& settings);
// Applies the SET.INI keys whose present bits are still set.
void App_ApplySetIni(const ClientSettings& settings);
// The screenshot base name: start directory + "Snap\QRVO0001".
void App_BuildSnapBase();

// Window mode and screen size from the saved settings (after Cfg_LoadSettings): a saved size
// the display cannot show becomes index 0 and 1024x768; then the other sizes are probed and
// the size handed to the display and the platform.
void App_ChooseScreen();

// Sets the display mode once the platform is up; falls back to 1024x768 when the saved mode
// cannot be set. Answers the mode result (>= 0), or -1 when no mode could be set at all.
std::int32_t App_SetUpDisplay();

// Shows the main window with the start-up show command (Win32 numbers: 0 hide, 2/6/7
// minimised, 9 restored, anything else shown) and gives it the input.
void App_ShowStartupWindow();
