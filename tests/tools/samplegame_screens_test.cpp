// What the sample game holds for the screens, read the way the client reads it: the catalogue's
// sound-device notices, every screen text, every drawn shape by name, and the sound tables'
// files in the archives, with nothing noted missing on the way.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "client/shell/problem_reports.h"
#include "client/shell/text_tables.h"
#include "engine/resource/missing_report.h"
#include "engine/resource/file_layer.h"
#include "engine/resource/pak.h"
#include "engine/resource/shape_bank.h"
#include "engine/platform/os/text.h"
#include "engine/resource/shape_names.h"
#include "tests/support/sample_game_dir.h"
#include "tools/samplegame/sample_screens.h"
#include "tools/samplegame/sample_text_uses.h"

// The shell's data-path resolver.
const char* Win_Util_ResolveDataPath(const char* relative);

namespace {

class SampleScreens : public qvtest::SampleGameInProcess {
 protected:
  void SetUp() override {
    SampleGameInProcess::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Boot_MountArchives(-1), 1);
    Text_LoadErrorCatalogue(Win_Util_ResolveDataPath("DATA\\ERRORMESSAGE.TXT"));
    Text_LoadResourceTables(Win_Util_ResolveDataPath("DATA\\TEXT.TXT"));
    ASSERT_EQ(Shape_LoadNameTable(Win_Util_ResolveDataPath("DATA\\SHAPENAME.TBL")), 1);
    Res_ClearMissing();
  }
  void TearDown() override {
    Shape_FreeNameTable();
    Text_ResetTables();
    Text_ClearErrorCatalogue();
    Res_ClearMissing();
    SampleGameInProcess::TearDown();
  }
};

TEST_F(SampleScreens, TheCatalogueHasTheSoundDeviceNotices) {
  // 204 is the box a machine without a sound device shows before the login window.
  for (int id : {204, 214, 215}) {
    const char* text = Text_GetErrorMessage(id);
    ASSERT_NE(text, nullptr) << id;
    EXPECT_GT(std::string(text).size(), 4u) << id;
  }
  EXPECT_TRUE(Res_GetMissing().empty());
}

TEST_F(SampleScreens, EveryScreenTextAndShapeIsThere) {
  const std::string fallback = Text_GetName(1);
  for (const samplegame::SampleText& t : samplegame::ScreenNameTexts())
    EXPECT_NE(Text_GetName(t.id), fallback) << t.id;
  // The chat frame's tips come from any id of 5000151 up to 5000199.
  for (int id = 5000151; id <= 5000199; ++id) EXPECT_NE(Text_GetName(id), fallback) << id;
  for (const std::string& name : samplegame::ScreenShapeNames()) EXPECT_GE(Shape_LookupName(name.c_str()), 0) << name;
  EXPECT_TRUE(Res_GetMissing().empty());
}

TEST_F(SampleScreens, TheSoundTablesNameFilesOfTheArchives) {
  for (const char* file : {Text_GetWave(4), Text_GetMusic(0), Text_GetMusic(1), Text_GetMusic(33)}) {
    const PackFileHandle h = Pak_OpenFile(Win_Util_ResolveDataPath(file), 0);
    EXPECT_GE(h, 0) << file;
    if (h >= 0) {
      EXPECT_GT(Pak_GetFileSize(h), 1000u) << file;
      Pak_CloseFile(h);
    }
  }
  EXPECT_TRUE(Res_GetMissing().empty());
}

TEST_F(SampleScreens, TheSilentBufferFileIsAnOggStream) {
  // The boot starts its silent buffer from MUSIC\NULL.WAV read as a stream, whatever its name.
  const PackFileHandle h = Pak_OpenFile(Win_Util_ResolveDataPath("MUSIC\\NULL.WAV"), 0);
  ASSERT_GE(h, 0);
  char magic[4] = {};
  EXPECT_EQ(Pak_ReadFile(h, magic, 4), 4);
  Pak_CloseFile(h);
  EXPECT_EQ(std::string(magic, 4), "OggS");
}

// An id that several windows draw holds the text meant for all of them, as the game reads it.
TEST_F(SampleScreens, SharedTextIdsReadRightInEveryWindowThatDrawsThem) {
  for (const samplegame::SharedTextUse& use : samplegame::kSharedTextUses)
    EXPECT_EQ(os::Big5ToUtf8(Text_GetName(use.id)), use.text) << use.id << " (" << use.drawnBy << ")";
  EXPECT_TRUE(Res_GetMissing().empty());
}

// No id is filled twice: a second row for an id written for another window would replace (or be
// replaced by) the first one's text, whichever the table reads last.
TEST(SampleScreenTexts, NoIdIsFilledTwice) {
  std::map<int, std::string> seen;
  for (const samplegame::SampleText& t : samplegame::ScreenNameTexts()) {
    const auto [at, fresh] = seen.emplace(t.id, t.utf8);
    EXPECT_TRUE(fresh) << t.id << ": " << at->second << " and " << t.utf8;
  }
}


// Pictures sized to the places windows give them: Btn05 buttons stand 54 to 65 pixels apart
// (the bag's storage buttons, the shop's confirm and leave, the name box's pair), and the chat's
// channel pop-up frames hold their header and six or seven channel rows 21 pixels apart from y 31.
TEST_F(SampleScreens, PicturesFitThePlacesWindowsGiveThem) {
  const std::string dir = std::filesystem::current_path().string();
  ASSERT_EQ(Shape_InitBank(dir.c_str(), Win_Util_ResolveDataPath("DATA\\SHAPENAME.TBL"), 1 << 22, 0), 1);
  auto size = [](const char* name, std::int32_t* w, std::int32_t* h) {
    const ShapeImage* s = Shape_GetData(Shape_LookupName(name));
    if (s == nullptr) return false;
    *w = s->width;
    *h = s->height;
    return true;
  };
  std::int32_t w = 0, h = 0;
  for (const char* button : {"Shape\\Menu\\Btn05_1.SHP", "Shape\\Menu\\Btn05_2.SHP"}) {
    ASSERT_TRUE(size(button, &w, &h)) << button;
    EXPECT_LE(w, 54) << button;
  }
  // The chat log's ten tabs stand 28 pixels apart and rise to y 595 under the pointer, 16 rows
  // above the status bar's frame: each tab, and its caption in the 16-pixel font (8 pixels a
  // byte), fits the tab's own 28 x 16.
  for (const char* tab : {"Shape\\Menu\\Btn14_1.SHP", "Shape\\Menu\\Btn14_2.SHP"}) {
    ASSERT_TRUE(size(tab, &w, &h)) << tab;
    EXPECT_LE(w, 28) << tab;
    EXPECT_LE(h, 16) << tab;
  }
  for (int id = 21402; id <= 21411; ++id) EXPECT_LE(8 * std::strlen(Text_GetName(id)), 28u) << id;
  // The agreement window's two buttons stand 110 pixels apart.
  for (const char* button : {"Shape\\Menu\\Btn11_1.SHP", "Shape\\Menu\\Btn11_2.SHP"}) {
    ASSERT_TRUE(size(button, &w, &h)) << button;
    EXPECT_LE(w, 110) << button;
  }
  // The second-password prompt stands at x 13 of its box, left of the entry at x 120.
  EXPECT_LE(13 + 8 * std::strlen(Text_GetName(20649)), 120u);
  ASSERT_TRUE(size("Shape\\Menu\\chFrm3.SHP", &w, &h));
  EXPECT_GE(h, 31 + 21 * 6);
  EXPECT_GE(w, 150);
  ASSERT_TRUE(size("Shape\\Menu\\chFrm4.SHP", &w, &h));
  EXPECT_GE(h, 31 + 21 * 7);
  Shape_FreeBank();
}

}  // namespace
