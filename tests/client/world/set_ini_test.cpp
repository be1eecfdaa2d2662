/*
 * Checks how SET.INI becomes a ClientSettings record and how that record ranks against the command
 * line and the saved window mode. ReadWith does a real read in a temporary start directory and
 * returns a copy, which the record tests compare field by field. The precedence test passes the
 * copy on through the startup calls in their fixed order and then looks at global flags and
 * startup values, so it resets those before each row.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "client/tables/client_flags.h"
#include "client/shell/main_window.h"
#include "client/shell/startup.h"
#include "client/world/world.h"
#include "engine/platform/platform.h"
#include "engine/resource/deftext.h"
#include "tests/support/test_env.h"

namespace {

// Runs the reader with `text` as SET.INI (null: no file) in a start directory of its own.
ClientSettings ReadWith(const char* text, const char* includeName = nullptr, const char* includeText = nullptr) {
  // Declared first, so it outlives the read and is destroyed only after the working directory has
  // been moved back out of it.
  qvtest::TempDir tmp;
  if (text) tmp.Write("SET.INI", text);
  if (includeName) tmp.Write(includeName, includeText);
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(tmp.path());
  // Has to follow the change of working directory, both here and after the restore below, so that
  // the start directory is taken from the current one.
  Plat_InitDirectories();
  // Copied by value, so later reads cannot change what the caller holds. The pointer is used
  // unchecked: even with no file the reader has to return a record with the defaults.
  ClientSettings s = *World_ReadSetIni();
  std::filesystem::current_path(saved);
  Plat_InitDirectories();
  return s;
}

struct RecordCase {
  const char* name;
  const char* text;
  ClientSettings want;
};

TEST(SetIni, RecordCases) {
  // The wanted values stand in the order present, fullScreen, second, sound, directMedia,
  // memorySize, screenSize. The first is a bit mask of the keys found: Use_Sfx is 0x04 and
  // Use_Memory_Size 0x10, so a file with both gives 0x14. A value equal to the default still
  // differs from an absent key through its bit.
  const RecordCase cases[] = {
      {"no file", nullptr, {0, 1, 1, 1, 1, 0, 0}},
      {"no setting block", "[other]\nUse_Sfx = 0\n", {0, 1, 1, 1, 1, 0, 0}},
      {"all keys",
       "[setting]\nUse_Full_Screen = 2\nUse_Sfx = 0\nUse_DirectMedia = 0\nUse_Memory_Size = 500\n"
       "Direct_Input = 3\nScreen_Size = 4\n",
       {0x3D, 2, 1, 0, 0, 500, 4}},
      {"direct input 0 sets no bit", "[setting]\nDirect_Input = 0\n", {0, 1, 1, 1, 1, 0, 0}},
      {"screen size sets no bit", "[setting]\nScreen_Size = 7\n", {0, 1, 1, 1, 1, 0, 7}},
      {"first block only", "[setting]\nUse_Sfx = 0\n[setting]\nUse_Sfx = 1\nUse_Memory_Size = 9\n",
       {0x04, 1, 1, 0, 1, 0, 0}},
      {"first value only", "[setting]\nUse_Memory_Size = 64\nUse_Memory_Size = 128\n", {0x10, 1, 1, 1, 1, 64, 0}},
      {"unparsable value reads 0", "[setting]\nUse_Full_Screen = lots\n", {0x01, 0, 1, 1, 1, 0, 0}},
      {"comments and case", "; settings\r\n[SETTING]\r\nuse_sfx = 0 ; off\r\nUSE_MEMORY_SIZE 128 // MB\r\n",
       {0x14, 1, 1, 0, 1, 128, 0}},
      {"unknown keys ignored", "[setting]\nUse_Everything = 1\n", {0, 1, 1, 1, 1, 0, 0}},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ClientSettings s = ReadWith(c.text);
    EXPECT_EQ(s.present, c.want.present);
    EXPECT_EQ(s.fullScreen, c.want.fullScreen);
    // No key in the table touches this field, so it is held to 1 in each row.
    EXPECT_EQ(s.second, 1);
    EXPECT_EQ(s.sound, c.want.sound);
    EXPECT_EQ(s.directMedia, c.want.directMedia);
    EXPECT_EQ(s.memorySize, c.want.memorySize);
    EXPECT_EQ(s.screenSize, c.want.screenSize);
  }
}

TEST(SetIni, DefinedNamesAreValues) {
  const ClientSettings s = ReadWith("#include setdefs.h\n[setting]\nUse_Memory_Size = BIG_BUDGET\n", "setdefs.h",
                                    "#define BIG_BUDGET 300\n");
  // Equality, not a bit test: the include line and the definition must not mark another key as
  // present.
  EXPECT_EQ(s.present, set_ini::kMemorySize);
  EXPECT_EQ(s.memorySize, 300);
}

TEST(SetIni, LeavesNoDefinitionTextBehind) {
  ReadWith("[setting]\nUse_Sfx = 0\n");
  // The lookup goes to the shared block store, so it shows that the reader removed its parsed text
  // and a later lookup cannot hit it.
  EXPECT_EQ(Res_FindBlock("setting", 0), 0);
}

// The whole road: SET.INI, then the command line, then the keys it left, then the saved window
// mode of QRVO.CFG, which decides the display mode last.
struct Outcome {
  bool fullScreen;
  bool effectsOn;
  bool directMediaOn;
  std::int32_t memoryBudget;
};
struct PrecedenceCase {
  const char* name;
  const char* file;   // null: no SET.INI
  const char* line;   // the command line
  std::int32_t savedWindowMode;  // 0 windowed, 1 full screen, 2 borderless
  Outcome want;
};

TEST(SetIni, PrecedenceCases) {
  const PrecedenceCase cases[] = {
      {"nothing anywhere", nullptr, "", 0, {false, true, true, 0}},
      {"Use_Sfx 0 turns effects off", "[setting]\nUse_Sfx = 0\n", "", 0, {false, false, true, 0}},
      {"nosfx wins over Use_Sfx 1", "[setting]\nUse_Sfx = 1\n", "nosfx", 0, {false, false, true, 0}},
      {"Use_DirectMedia 1 wins over vfw", "[setting]\nUse_DirectMedia = 1\n", "vfw", 0, {false, true, true, 0}},
      {"vfw alone switches DirectMedia off", nullptr, "vfw", 0, {false, true, false, 0}},
      {"Use_DirectMedia 0", "[setting]\nUse_DirectMedia = 0\n", "", 0, {false, true, false, 0}},
      {"ram wins over Use_Memory_Size", "[setting]\nUse_Memory_Size = 500\n", "ram 200", 0, {false, true, true, 200}},
      {"ram without a number leaves the key", "[setting]\nUse_Memory_Size = 500\n", "ram lots", 0,
       {false, true, true, 500}},
      {"saved full screen beats Use_Full_Screen 0", "[setting]\nUse_Full_Screen = 0\n", "", 1,
       {true, true, true, 0}},
      {"saved windowed beats the key", "[setting]\nUse_Full_Screen = 1\n", "", 0, {false, true, true, 0}},
      {"saved full screen beats window", nullptr, "window", 1, {true, true, true, 0}},
  };
  for (const PrecedenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Startup values and both flag words are global, so without these resets a "nosfx" or "vfw"
    // row would leak into the rows after it.
    App_ResetStartupValues();
    App_SetOptionFlagsWord(0);
    App_ClearAuxFlags(0xFFFFFFFFu);
    ClientSettings s = ReadWith(c.file);
    // Runs before the keys are applied and gets the record too, so an option can outrank its key:
    // "ram 200" beats 500, while "ram lots" leaves 500 to be applied below.
    App_ApplyCommandLine(c.line, s);
    App_ApplySetIni(s);
    App_SetSavedWindowMode(c.savedWindowMode);
    App_FullScreenFromSettings();
    EXPECT_EQ(App_IsFullScreen() != 0, c.want.fullScreen);
    // The flag means effects are off, so a clear bit counts as on. The DirectMedia flag below is
    // read the same way.
    EXPECT_EQ(App_TestAuxFlags(kAuxNoSoundEffects) == 0, c.want.effectsOn);
    EXPECT_EQ(App_TestOptionFlags(kOptionDirectMediaOff) == 0, c.want.directMediaOn);
    EXPECT_EQ(g_Startup.memoryBudgetMb, c.want.memoryBudget);
  }
}

}  // namespace
