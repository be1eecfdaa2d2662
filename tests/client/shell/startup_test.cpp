/*
 * Exercises client start-up and shutdown: how command line words and SET.INI keys combine into
 * g_Startup and the flag words, how a run ends normally or fatally, and how the saved settings
 * pick the screen. The state under test is process-wide, so the fixtures reset it and the other
 * tests put back by hand what they change. Tests that need their own files switch the current
 * directory and call Plat_InitDirectories after each switch, also on the way back. The display
 * tests follow the start-up order: choose the screen, create the window, initialise the platform,
 * set up the display.
 */
#include <gtest/gtest.h>

#include "client/tables/stage_table.h"
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "client/assistant/assistant.h"
#include "client/menu/kit/window_elements.h"
#include "client/tables/client_flags.h"
#include "client/shell/entry.h"
#include "client/shell/main_window.h"
#include "client/shell/saved_settings.h"
#include "engine/display/display.h"
#include "engine/platform/os/video.h"
#include "engine/platform/os/window.h"
#include "engine/platform/window.h"
#include "client/shell/boot.h"
#include "client/shell/startup.h"
#include "client/world/world.h"
#include "engine/platform/errors.h"
#include "engine/platform/os/dialog.h"
#include "engine/platform/platform.h"
#include "tests/support/test_env.h"

namespace {

// Stands for a SET.INI that names no key. A test that wants a key applied sets its bit in present
// as well as its value.
ClientSettings NoKeys() { return ClientSettings{0, 1, 1, 1, 1, 0, 0}; }

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    App_ResetStartupValues();
    App_SetOptionFlagsWord(0);
    App_ClearAuxFlags(0xFFFFFFFFu);
  }
  // The command line goes first, as start-up words may overrule a key. The settings are taken by
  // value, so a test can pass the same s to a second run unchanged.
  void Run(const char* line, ClientSettings s) {
    App_ApplyCommandLine(line, s);
    App_ApplySetIni(s);
  }
};

TEST_F(Startup, RamWinsOverTheSetIniKey) {
  ClientSettings s = NoKeys();
  s.present = set_ini::kMemorySize;
  s.memorySize = 256;
  Run("ram 512", s);
  EXPECT_EQ(g_Startup.memoryBudgetMb, 512);
  // No reset comes between the runs: the earlier 512 gives way to the key's 256, so the word wins
  // just for the run it appears in.
  Run("", s);
  EXPECT_EQ(g_Startup.memoryBudgetMb, 256);
}

TEST_F(Startup, RamWithoutNumberSetsNothingAndConsumesTheWord) {
  Run("ram nosfx", NoKeys());
  EXPECT_EQ(g_Startup.memoryBudgetMb, 0);
  EXPECT_EQ(App_TestAuxFlags(kAuxNoSoundEffects), 0u);  // "nosfx" was eaten as the number
  ClientSettings s = NoKeys();
  s.present = set_ini::kMemorySize;
  s.memorySize = 64;
  Run("ram lots", s);
  EXPECT_EQ(g_Startup.memoryBudgetMb, 64);  // the key still applies
  Run("ram", NoKeys());                     // a last word alone is harmless
}

// The order of precedence is the reverse of the one for "ram": a present key overrules the word,
// and the word counts when the key is absent.
TEST_F(Startup, VfwIsDecidedBySetIniWhenTheKeyIsThere) {
  ClientSettings s = NoKeys();
  s.present = set_ini::kDirectMedia;
  s.directMedia = 1;
  Run("vfw", s);
  EXPECT_EQ(App_TestOptionFlags(kOptionDirectMediaOff), 0u);
  // Clears the word so that the flag checked next can come from the second run alone.
  App_SetOptionFlagsWord(0);
  Run("vfw", NoKeys());
  EXPECT_EQ(App_TestOptionFlags(kOptionDirectMediaOff), kOptionDirectMediaOff);
}

// The word beats a key of 1. Without the word the key works both ways: 0 sets the flag and 1
// clears one that is already set, as the last run shows.
TEST_F(Startup, NosfxWinsOverUseSfx) {
  ClientSettings s = NoKeys();
  s.present = set_ini::kSfx;
  s.sound = 1;
  Run("NoSfx", s);
  EXPECT_EQ(App_TestAuxFlags(kAuxNoSoundEffects), kAuxNoSoundEffects);
  // The first run left this flag set; without clearing it, the check for the key value 0 would
  // pass by itself.
  App_ClearAuxFlags(kAuxNoSoundEffects);
  s.sound = 0;
  Run("", s);
  EXPECT_EQ(App_TestAuxFlags(kAuxNoSoundEffects), kAuxNoSoundEffects);
  s.sound = 1;
  Run("", s);
  EXPECT_EQ(App_TestAuxFlags(kAuxNoSoundEffects), 0u);
}

// With no window word, key 0 gives a plain window, 2 a borderless one and the unlisted 7 full
// screen. With neither word nor key, full screen stays the default.
TEST_F(Startup, WindowWordsAndFullScreenKey) {
  struct Case {
    const char* line;
    bool keyPresent;
    std::int32_t key;
    bool full, borderless;
  } cases[] = {
      {"WINDOW", true, 1, false, false},  // the word wins and the key is not applied
      {"", true, 0, false, false},
      {"", true, 2, false, true},
      {"", true, 7, true, false},
      {"-window", false, 1, false, false},
      {"other words here", false, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The outcome stays in g_Startup between cases. Without this reset the last case would inherit
    // the window chosen by "-window" and miss its full screen default.
    App_ResetStartupValues();
    ClientSettings s = NoKeys();
    if (c.keyPresent) s.present = set_ini::kFullScreen;
    s.fullScreen = c.key;
    Run(c.line, s);
    EXPECT_EQ(g_Startup.fullScreen, c.full);
    EXPECT_EQ(g_Startup.borderless, c.borderless);
  }
}

TEST_F(Startup, LongWordsNeverOverrun) {
  std::string line = "ram " + std::string(10000, '9') + " " + std::string(5000, 'x');
  Run(line.c_str(), NoKeys());  // must not crash; the cut number is a number all the same
  SUCCEED();
}

// The program name and "--headless" are left out and the rest is joined with single spaces. The
// count of 5 excludes the closing null pointer.
TEST_F(Startup, CommandLineFromArgsDropsTheBackendWord) {
  char a0[] = "online", a1[] = "--headless", a2[] = "window", a3[] = "ram", a4[] = "64";
  char* argv[] = {a0, a1, a2, a3, a4, nullptr};
  EXPECT_EQ(App_CommandLineFromArgs(5, argv), "window ram 64");
}

TEST(SetIni, ReadsTheSettingBlockOfTheStartDirectory) {
  qvtest::TempDir tmp;
  // The keys are written in mixed case, with a doubled equals sign, with none at all, and with
  // trailing comments, and the values must still be read.
  tmp.Write("SET.INI",
            "; client settings\r\n"
            "[other]\r\nUse_Sfx = 0\r\n"
            "[setting]\r\n"
            "Use_Full_Screen = 2 ; windowed, borderless\r\n"
            "use_sfx==0\r\n"
            "Use_Memory_Size 128\r\n"
            "Direct_Input = 0\r\n"
            "Screen_Size = 3 // a comment\r\n");
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(tmp.path());
  Plat_InitDirectories();
  ClientSettings* s = World_ReadSetIni();
  // The directory is restored before the assertions, because a failing ASSERT leaves the test at
  // once and would strand later tests in the temporary directory.
  std::filesystem::current_path(saved);
  Plat_InitDirectories();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->present, set_ini::kFullScreen | set_ini::kSfx | set_ini::kMemorySize);
  EXPECT_EQ(s->fullScreen, 2);
  EXPECT_EQ(s->sound, 0);
  EXPECT_EQ(s->memorySize, 128);
  // Direct_Input is a different key, so directMedia keeps its default of 1 and gets no present
  // bit. Screen_Size is read as 3 but adds no bit either.
  EXPECT_EQ(s->directMedia, 1);
  EXPECT_EQ(s->screenSize, 3);
}

TEST(SetIni, MissingFileGivesDefaults) {
  qvtest::TempDir tmp;
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(tmp.path());
  Plat_InitDirectories();
  ClientSettings* s = World_ReadSetIni();
  std::filesystem::current_path(saved);
  Plat_InitDirectories();
  // A missing file still yields a settings object; callers tell defaults from read values by
  // present being 0.
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->present, 0u);
  EXPECT_EQ(s->fullScreen, 1);
  EXPECT_EQ(s->memorySize, 0);
}

}  // namespace


namespace {

TEST(GameRun, FatalErrorSkipsTheRunsOwnShutdown) {
  os::headless::SetBoxEcho(false);
  std::strcpy(Assist_CurrentCharacterName(), "hero");
  setenv("QV_TEST_FAULT", "fatal-run", 1);
  App_RunGameGuarded();
  // The variable belongs to the whole process, so it is removed before a later test starts a run
  // of its own.
  unsetenv("QV_TEST_FAULT");
  EXPECT_STREQ(Assist_CurrentCharacterName(), "hero");  // nothing saved, nothing emptied
  EXPECT_STREQ(Plat_GetFatalText(), "run test: fatal");  // waits for the entry's shutdown
  Plat_SetFatalText("");
}

TEST(GameRun, NormalRunEndsOnQuitAndShutsTheRunDown) {
  qvtest::TempDir tmp;
  std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(tmp.path());
  Plat_InitDirectories();
  // Starts without the quit bit, so finding it set afterwards proves that this run raised it.
  ClientStateFlags = 0;
  std::strcpy(Assist_CurrentCharacterName(), "hero");
  StageRecord start;  // the start screen's stage; the empty directory has no stage table
  start.code = 0;
  Tbl_PutStageRecord(start);
  setenv("QV_TEST_FRAMES", "1", 1);
  App_RunMainLoop();
  unsetenv("QV_TEST_FRAMES");
  Tbl_ClearStageTable();
  EXPECT_NE(ClientStateFlags & client_state::kQuit, 0u);
  // Here the run's own shutdown has happened: the name is emptied and the configuration saved, the
  // two effects the fatal runs must not have.
  EXPECT_STREQ(Assist_CurrentCharacterName(), "");
  EXPECT_TRUE(std::filesystem::exists(tmp.path() / "SAVES" / "QRVO.CFG"));
  ClientStateFlags = 0;
  std::filesystem::current_path(saved);
  Plat_InitDirectories();
}

TEST(GameRun, ShutdownFreesTheRecordsOfWindowsStillOpen) {
  qvtest::TempDir tmp;
  std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(tmp.path());
  Plat_InitDirectories();
  // Being static, the counter can be used by the lambda without a capture. It is set to 0 again
  // below because its initialiser runs just once per process.
  static int freed = 0;
  freed = 0;
  const std::int32_t before = Menu_UiRecordCount();
  Menu_RegisterOwnedRecord(new std::string(64, 'x'), nullptr, [](void* r) {
    delete static_cast<std::string*>(r);
    ++freed;
  });
  ASSERT_EQ(Menu_UiRecordCount(), before + 1);
  App_ShutdownRun();
  EXPECT_EQ(freed, 1);
  // Shutdown drops the records registered earlier too, so the expected count is 0 and not the
  // value in before.
  EXPECT_EQ(Menu_UiRecordCount(), 0);
  std::filesystem::current_path(saved);
  Plat_InitDirectories();
}

// The directory is empty, so start-up finds no archives. Boot state from earlier tests is reset
// first, since it could otherwise hide that.
TEST(GameRun, WithoutArchivesTheRunEndsFatallyAndSavesNothing) {
  os::headless::SetBoxEcho(false);
  qvtest::TempDir tmp;
  std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(tmp.path());
  Plat_InitDirectories();
  Boot_ResetForTests();
  App_RunGameGuarded();
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "SAVES" / "QRVO.CFG"));
  Plat_SetFatalText("");
  std::filesystem::current_path(saved);
  Plat_InitDirectories();
}

// The screen as start-up chooses it from the saved settings, on the headless display.
class StartupScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    App_ResetStartupValues();
    App_ResetMainWindowForTests();
    Cfg_ResetForTests();
    Gfx_ResetDisplayForTests();
    Plat_ResetWindowStateForTests();
    os::headless::Reset();
    os::headless::ResetVideo();
  }
  // Leaves no window, display or saved setting to the tests that follow. App_ResetStartupValues is
  // not called here, so g_Startup keeps its last values.
  void TearDown() override {
    Gfx_ResetDisplayForTests();
    Plat_ResetWindowStateForTests();
    os::headless::Reset();
    os::headless::ResetVideo();
    App_ResetMainWindowForTests();
    Cfg_ResetForTests();
  }
};

TEST_F(StartupScreen, SavedWindowModeDecides) {
  struct Case {
    std::int32_t mode;
    bool full, borderless;
  } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {7, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    App_ResetStartupValues();  // the command line's choice was full screen
    Cfg_SetWindowMode(c.mode);
    App_ChooseScreen();
    EXPECT_EQ(App_IsFullScreen() != 0, c.full);
    EXPECT_EQ(App_IsBorderless() != 0, c.borderless);
    EXPECT_EQ(g_Startup.fullScreen, c.full);
  }
}

TEST_F(StartupScreen, SavedResolutionIsUsedWhenTheDisplayHasIt) {
  const AppResolution& r = App_ResolutionEntry(3);
  Cfg_SetResolutionIndex(3);
  App_ChooseScreen();
  std::int32_t w = 0, h = 0;
  App_GetWindowSize(&w, &h);
  EXPECT_EQ(w, r.width);
  EXPECT_EQ(h, r.height);
  EXPECT_EQ(Cfg_GetResolutionIndex(), 3);
  Gfx_GetScreenSize(&w, &h);
  EXPECT_EQ(w, r.width);
  EXPECT_EQ(h, r.height);
}

TEST_F(StartupScreen, ResolutionTheDisplayCannotShowFallsBackTo1024x768) {
  const AppResolution& r = App_ResolutionEntry(3);
  std::vector<os::Mode> modes;
  // Drops each mode of that size, whatever else distinguishes it, so that entry 3 is really
  // unavailable.
  for (const os::Mode& m : os::ListModes())
    if (m.w != r.width || m.h != r.height) modes.push_back(m);
  os::headless::SetModes(modes);
  Cfg_SetResolutionIndex(3);
  App_ChooseScreen();
  std::int32_t w = 0, h = 0;
  App_GetWindowSize(&w, &h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  // The fallback also rewrites the saved index to 0, the entry for 1024x768, so setting and window
  // agree.
  EXPECT_EQ(Cfg_GetResolutionIndex(), 0);
  EXPECT_EQ(App_IsResolutionAvailable(3), 0);
}

TEST_F(StartupScreen, ModeThatCannotBeSetFallsBackAndShowsNormally) {
  Cfg_SetResolutionIndex(3);
  Cfg_SetWindowMode(0);
  App_ChooseScreen();
  AppWindow window = App_CreateMainWindow();
  ASSERT_NE(window, 0);
  std::int32_t w = 0, h = 0;
  App_GetWindowSize(&w, &h);
  ASSERT_NE(Plat_Init(window, w, h, 2), 0);
  // Placed after window creation and Plat_Init so that the single failure strikes inside
  // App_SetUpDisplay. The result is still non-negative, as falling back counts as success.
  os::headless::FailNextOpen();
  EXPECT_GE(App_SetUpDisplay(), 0);
  EXPECT_TRUE(g_Startup.displayFellBack);
  EXPECT_EQ(g_Startup.showCommand, 5);
  EXPECT_EQ(Cfg_GetResolutionIndex(), 0);
  App_GetWindowSize(&w, &h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  Plat_Shutdown();
}

TEST_F(StartupScreen, SavedModeIsSetWithoutFallBack) {
  Cfg_SetResolutionIndex(0);
  App_ChooseScreen();
  AppWindow window = App_CreateMainWindow();
  ASSERT_NE(window, 0);
  ASSERT_NE(Plat_Init(window, 1024, 768, 2), 0);
  EXPECT_GE(App_SetUpDisplay(), 0);
  EXPECT_FALSE(g_Startup.displayFellBack);
  EXPECT_EQ(g_Startup.showCommand, 1);
  Plat_Shutdown();
}

TEST_F(StartupScreen, WindowIsShownWithTheStartupShowCommand) {
  struct Case {
    std::int32_t command;
    bool shown, minimized;
  };
  for (const Case& c : {Case{6, false, true}, Case{0, false, false}, Case{5, true, false}, Case{1, true, false}}) {
    SCOPED_TRACE(c.command);
    App_ChooseScreen();
    ASSERT_NE(App_CreateMainWindow(), 0);
    g_Startup.showCommand = c.command;
    App_ShowStartupWindow();
    EXPECT_EQ(os::headless::State().shown, c.shown);
    EXPECT_EQ(os::headless::State().minimized, c.minimized);
    EXPECT_TRUE(os::headless::State().focused);
    // Shown and minimized would carry over otherwise: the case after the minimized one expects
    // neither.
    os::headless::Reset();
    App_ResetMainWindowForTests();
  }
  // TearDown does not restore this value, so the test does.
  g_Startup.showCommand = 1;
}

}  // namespace
