/*
 * Checks the client's file helpers on real files: free screenshot numbers, loose against packed
 * data paths, and the saved played-music record. The fixture makes a temporary directory current
 * before it calls Plat_InitDirectories, so that paths built from the start directory lead into it.
 * Files are created through the temporary directory itself, while the helpers get backslash paths
 * from Base, and both have to name the same file.
 */
#include "client/world/client_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "client/world/played_music.h"
#include "client/shell/saved_settings.h"
#include "engine/platform/platform.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

class ClientFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    fs::current_path(dir_.path());
    Plat_InitDirectories();
    fs::create_directories(dir_.path() / "Snap");
  }
  // The process leaves the temporary directory here, before dir_ is destroyed together with the
  // fixture.
  void TearDown() override {
    fs::current_path(saved_);
    Plat_InitDirectories();
  }
  void Touch(const std::string& relative) { std::ofstream(dir_.path() / relative) << "x"; }
  std::string Base(const char* name) { return std::string(Plat_GetStartDir()) + name; }

  qvtest::TempDir dir_;
  fs::path saved_;
};

// The base is both input and output: 0001 to 0003 are taken, so it is rewritten to 0004, and out
// gets the same name with .JPG.
TEST_F(ClientFiles, NextFreeShotNameCountsPastTakenNumbers) {
  for (const char* n : {"Snap/QRVO0001.JPG", "Snap/QRVO0002.JPG", "Snap/QRVO0003.JPG"}) Touch(n);
  char base[kPlatMaxPath];
  std::snprintf(base, sizeof base, "%s", Base("Snap\\QRVO0001").c_str());
  char out[kPlatMaxPath];
  ASSERT_EQ(Win_Util_NextFreeShotName(base, out), 1);
  EXPECT_EQ(Base("Snap\\QRVO0004"), base);
  EXPECT_EQ(Base("Snap\\QRVO0004.JPG"), out);
  // The base keeps 0004 until that file exists.
  ASSERT_EQ(Win_Util_NextFreeShotName(base, out), 1);
  EXPECT_EQ(Base("Snap\\QRVO0004"), base);
}

TEST_F(ClientFiles, NextFreeShotNameCarriesAndGivesUp) {
  struct Case {
    const char* name;
    const char* base;
    const char* taken;
    std::int32_t found;
    const char* after;
  };
  // Each base is taken, which forces a step. In A0019 the 9 turns to 0 and carries, giving A0020.
  // QRVO has no digit to raise and stays as it was. Q9 fails only after its 9 has become 0, so the
  // base is left as Q0.
  const Case cases[] = {
      {"carry", "Snap\\A0019", "Snap/A0019.JPG", 1, "Snap\\A0020"},
      {"no trailing digit", "Snap\\QRVO", "Snap/QRVO.JPG", 0, "Snap\\QRVO"},
      {"carry into a letter", "Snap\\Q9", "Snap/Q9.JPG", 0, "Snap\\Q0"},
  };
  for (const Case& c : cases) {
    Touch(c.taken);
    char base[kPlatMaxPath];
    std::snprintf(base, sizeof base, "%s", Base(c.base).c_str());
    char out[kPlatMaxPath];
    EXPECT_EQ(Win_Util_NextFreeShotName(base, out), c.found) << c.name;
    EXPECT_EQ(Base(c.after), base) << c.name;
  }
}

TEST_F(ClientFiles, DataPathsPreferLooseFilesAndEachResolverKeepsItsOwnBuffer) {
  fs::create_directories(dir_.path() / "DATA");
  Touch("DATA/loose.txt");
  const char* loose = Win_Util_ResolveDataPath("DATA\\loose.txt");
  EXPECT_EQ(std::string(loose), Base("DATA\\loose.txt"));
  // The loose pointer is still held during this call; a buffer shared by both resolvers would make
  // it read as the packed path.
  const char* packed = Win_Util_ResolveDataPath2("DATA\\packed.txt");
  EXPECT_STREQ(packed, "@:\\DATA\\packed.txt");  // never fails: the archive path
  EXPECT_EQ(std::string(loose), Base("DATA\\loose.txt"));  // the first resolver's text stands
  EXPECT_EQ(Win_Util_FileExists(Base("DATA\\loose.txt").c_str()), 1);
  EXPECT_EQ(Win_Util_FileExists(Base("DATA\\none.txt").c_str()), -1);
  EXPECT_EQ(Win_Util_GetFileSize(Base("DATA\\loose.txt").c_str()), 1);
  EXPECT_EQ(Win_Util_GetFileSize(Base("DATA\\none.txt").c_str()), -1);
}

TEST_F(ClientFiles, PlayedMusicRecordOfAnotherVersionStartsEmpty) {
  Win_Util_ResetRecordChunk();
  Win_Util_SetRecordFlag(5, 0);
  const std::string path = Base("rec.cfg");
  PlatHandle f = Plat_CreateFileAlways(path.c_str(), 0);
  ASSERT_NE(f, kPlatInvalidHandle);
  // A record written by another version: the version word is not 100.
  std::uint8_t other[kPlayedMusicRecordSize] = {};
  // The version word reads 99, so the read has to return 0 and leave the flags clear.
  other[0] = 99;
  other[8] = 0xFF;
  ASSERT_NE(Cfg_WriteChunk(f, nullptr, 0, other, sizeof other, kCfgTagRecord), 0);
  Plat_CloseFile(f);
  f = Plat_CreateFile(path.c_str(), 0);
  ASSERT_NE(f, kPlatInvalidHandle);
  EXPECT_EQ(Win_Util_ReadRecordChunk(f), 0);
  Plat_CloseFile(f);
  EXPECT_EQ(Win_Util_TestRecordFlag(5), 0);
  EXPECT_EQ(Win_Util_TestRecordFlag(1), 0);
}

}  // namespace
