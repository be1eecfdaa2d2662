// The assistant's settings record and its profile files: what a save writes (no password in the
// .set, the sealed sidecar, names kept inside Profile/), what a load picks and how it reads
// files of any size, and the load log.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client/assistant/run_state.h"
#include "client/assistant/settings.h"
#include "client/assistant/trade_lists.h"
#include "engine/platform/os/text.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> ProfileFiles(const fs::path& game) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(game))
    if (e.is_regular_file() && e.path().parent_path() == game / "Profile") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Bytes(std::size_t size, std::uint8_t fill = 0) { return std::string(size, static_cast<char>(fill)); }

void Put32(std::string& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
std::int32_t Get32(std::size_t at) {
  std::int32_t v;
  std::memcpy(&v, Assist_GetSettings() + at, 4);
  return v;
}

class AssistProfiles : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", keys_.str().c_str(), 1);
    Assist_ForgetProfileRead();
    Assist_Settings() = AssistSettings{};
  }
  void TearDown() override {
    Assist_ForgetProfileRead();
    Assist_Settings() = AssistSettings{};
  }
  std::string Log() const { return ReadText(game_.path() / "gs_load_debug.txt"); }
  qvtest::TempDir keys_, game_;
};

TEST_F(AssistProfiles, ASaveKeepsNoPasswordInTheSetAndALoadRefillsThemFromTheSidecar) {
  AssistSettings& s = Assist_Settings();
  std::strcpy(s.account, "player1");
  std::strcpy(s.password, "secret1");
  std::strcpy(s.protectPassword, "secret2");
  s.wantedLine = 2;
  s.optionWord = 0x20000;
  ASSERT_TRUE(Assist_SaveProfileIn(game_.str(), 1, "Hero"));
  EXPECT_EQ(ProfileFiles(game_.path()), (std::vector<std::string>{"0001_Hero.acc", "0001_Hero.set"}));

  const std::string set = ReadText(game_.path() / "Profile/0001_Hero.set");
  ASSERT_EQ(set.size(), kAssistSettingsBytes);
  EXPECT_EQ(set.find("secret"), std::string::npos);
  EXPECT_EQ(set.substr(kAssistPasswordOffset, 40), Bytes(40));
  EXPECT_EQ(set.substr(kAssistAccountOffset, 7), "player1");
  const std::string acc = ReadText(game_.path() / "Profile/0001_Hero.acc");
  EXPECT_EQ(acc.find("secret"), std::string::npos);
  EXPECT_EQ(acc.rfind("password=", 0), 0u);
  struct stat st{};
  ASSERT_EQ(stat((game_.path() / "Profile/0001_Hero.acc").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u) << "the sidecar is the user's alone";
  // No temporary file is left behind.
  for (const std::string& n : ProfileFiles(game_.path())) EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;

  Assist_Settings() = AssistSettings{};
  ASSERT_TRUE(Assist_LoadProfileIn(game_.str(), 1, "Hero"));
  EXPECT_STREQ(Assist_Settings().password, "secret1");
  EXPECT_STREQ(Assist_Settings().protectPassword, "secret2");
  EXPECT_STREQ(Assist_Settings().account, "player1");
  EXPECT_EQ(+Assist_Settings().wantedLine, 2);
}

TEST_F(AssistProfiles, APartOfTheProfileThatCannotBeWrittenFailsTheSaveAndKeepsItsOldFile) {
  // Each file of the profile in turn cannot be replaced (a directory stands under its name, as a
  // read-only folder or a full disk would refuse it): the save says it failed, no half file stays.
  const char* const parts[] = {"0001_Hero.set", "0001_Hero.acc", "0001_Hero_buy.dat", "0001_Hero_sell.dat"};
  for (const char* blocked : parts) {
    SCOPED_TRACE(blocked);
    qvtest::TempDir game;
    std::strcpy(Assist_Settings().password, "secret1");
    Assist_BuildTradeListFromText(0, "[auto_buy]\nitem=1,1001,20,7\n");
    Assist_BuildTradeListFromText(1, "[auto_sell]\nitem=1,2001,1\n");
    fs::create_directories(game.path() / "Profile" / blocked);
    EXPECT_FALSE(Assist_SaveProfileIn(game.str(), 1, "Hero"));
    EXPECT_TRUE(fs::is_directory(game.path() / "Profile" / blocked));
    for (const auto& e : fs::directory_iterator(game.path() / "Profile"))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
  Assist_BuildTradeListFromText(0, "");
  Assist_BuildTradeListFromText(1, "");
}

TEST_F(AssistProfiles, ASidecarOfAnotherUserOrAlteredLeavesTheFileFieldsAndIsNotTrusted) {
  std::string set = Bytes(kAssistSettingsBytes);
  std::memcpy(set.data() + kAssistPasswordOffset, "legacy1", 7);
  game_.Write("Profile/0001_Hero.set", set);
  game_.Write("Profile/0001_Hero.acc", "password=QV1AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\r\n");
  ASSERT_TRUE(Assist_LoadProfileIn(game_.str(), 1, "Hero"));
  EXPECT_STREQ(Assist_Settings().password, "legacy1");
}

TEST_F(AssistProfiles, ANameIsKeptInsideTheProfileFolder) {
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {
      {"a/b", "0001_a_b.set"},
      {"../../up", "0001_.._.._up.set"},
      {"..\\..\\up", "0001_.._.._up.set"},
      {"x|y<z>\"?*:", "0001_x_y_z_____.set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(game_.path() / "Profile");
    Assist_Settings().huntX = 77;
    ASSERT_TRUE(Assist_SaveProfileIn(game_.str(), 1, c.name));
    EXPECT_EQ(ProfileFiles(game_.path()), std::vector<std::string>{c.file});
    // The load finds it through the filtered name form.
    Assist_Settings().huntX = 0;
    EXPECT_TRUE(Assist_LoadProfileIn(game_.str(), 1, c.name));
    EXPECT_EQ(+Assist_Settings().huntX, 77);
  }
  // Nothing was written beside the game directory.
  EXPECT_FALSE(fs::exists(game_.path().parent_path() / "0001_.._.._up.set"));
  EXPECT_FALSE(fs::exists(game_.path().parent_path() / "up.set"));
}

TEST_F(AssistProfiles, TheFilterKeepsTheTrailByteOfABig5Character) {
  const std::string name = os::Big5("許") + "/" + os::Big5("功");  // 許 ends in 0x5C
  ASSERT_EQ(static_cast<unsigned char>(name[1]), 0x5C);
  char out[64];
  Assist_FilterProfileName(out, name.c_str());
  EXPECT_EQ(std::string(out), os::Big5("許") + "_" + os::Big5("功"));
  // A name longer than the buffer is cut, never in the middle of a character.
  std::string longName;
  for (int i = 0; i < 40; ++i) longName += os::Big5("許");
  Assist_FilterProfileName(out, longName.c_str());
  EXPECT_EQ(std::strlen(out), 62u);
  // A lead byte before a separator does not shield it: 0x2F is never a trail byte.
  Assist_FilterProfileName(out, "\xA4/..");
  EXPECT_STREQ(out, "\xA4_..");
  Assist_GbkProfileName(out, nullptr);  // does nothing
}

// Files of any size are read without harm: the Part's results for each.
TEST_F(AssistProfiles, ProfilesOfEverySizeAreTaken) {
  struct Case {
    std::size_t size;
    std::int32_t remap;
  } cases[] = {{0, 0}, {1330, 1}, {1333, 0}, {5000, 0}, {9000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    fs::remove_all(game_.path() / "Profile");
    fs::remove(game_.path() / "gs_load_debug.txt");
    Assist_ForgetProfileRead();
    std::string b = Bytes(c.size);
    if (c.size >= 1330) {
      Put32(b, 89, 0x11223344);      // huntX
      Put32(b, 1302, 0x01020304);    // the eighth threshold (moved on in the old layout)
      b[c.size - 1] = 0x5A;          // the file's last byte
    }
    if (c.size >= 1334) Put32(b, 1330, 0x0A0B0C0D);
    game_.Write("Profile/0001_Hero.set", b);
    Assist_Settings().huntY = 99;  // a load starts from the defaults
    ASSERT_TRUE(Assist_LoadProfileIn(game_.str(), 1, "Hero"));
    const AssistSettings& s = Assist_Settings();
    EXPECT_EQ(+s.huntY, 0);
    EXPECT_EQ(+s.huntRadius, c.size >= 1330 ? 0 : 100);
    if (c.size == 0) {
      EXPECT_EQ(+s.runFlags, 0xC0u);
    }
    if (c.size >= 1330) {
      EXPECT_EQ(+s.huntX, 0x11223344);
    }
    if (c.size == 1330) {
      EXPECT_EQ(Get32(1302), 0);
      EXPECT_EQ(Get32(1306), 0x01020304);
      EXPECT_EQ(Assist_GetSettings()[1333], 0x5A);
    }
    if (c.size == 1333) {
      EXPECT_EQ(Assist_GetSettings()[1332], 0x5A);
      EXPECT_EQ(Assist_GetSettings()[1333], 0);
    }
    if (c.size > 1334) {
      EXPECT_EQ(Get32(1330), 0x0A0B0C0D);
    }
    const std::string log = Log();
    char line[96];
    std::snprintf(line, sizeof line, "  read fsize=%zu struct=1334 remap=%d\r\n", c.size, c.remap);
    EXPECT_NE(log.find(line), std::string::npos) << log;
    // Only files up to 8 KiB have their non-zero bytes counted.
    const char* nz = c.size == 0 || c.size > 8192 ? " nz=0\r\n" : c.size == 1330 || c.size == 1333 ? " nz=9\r\n" : " nz=13\r\n";
    EXPECT_NE(log.find(std::string("cand=[0001_Hero.set] size=") + std::to_string(c.size) + nz), std::string::npos) << log;
  }
}

TEST_F(AssistProfiles, TheLoadLogTellsTheScanTheChoiceAndTheRead) {
  std::string one = Bytes(kAssistSettingsBytes), two = Bytes(kAssistSettingsBytes);
  Put32(one, 89, 0x01);         // 1 non-zero byte, line 1
  Put32(two, 89, 0x01010101);   // 4 non-zero bytes, line 2
  game_.Write("Profile/0001_Hero.set", one);
  game_.Write("Profile/0002_Hero.set", two);
  game_.Write("Profile/0001_Other.set", two);
  ASSERT_TRUE(Assist_LoadProfileIn(game_.str(), 1, "Hero"));
  EXPECT_EQ(+Assist_Settings().huntX, 0x01010101) << "more non-zero bytes win over the own line";
  const std::string log = Log();
  const std::string best = "  best=[" + (game_.path() / "Profile/0002_Hero.set").string() + "] nz=13 h=";
  EXPECT_EQ(log.rfind("Load fname=[Hero] server=1 v19-scan\r\n"
                      "  cand=[0001_Hero.set] size=1334 nz=1\r\n"
                      "  cand=[0002_Hero.set] size=1334 nz=4\r\n" + best, 0), 0u)
      << log;
  EXPECT_NE(log.find("  final h="), std::string::npos);
  EXPECT_NE(log.find("  read fsize=1334 struct=1334 remap=0\r\n"), std::string::npos);
}

TEST_F(AssistProfiles, ADirectoryNamedLikeAProfileAndAnUnopenableLogAreSurvived) {
  fs::create_directories(game_.path() / "Profile/a_b.set");
  fs::create_directories(game_.path() / "Profile/0001_b.set");
  fs::create_directories(game_.path() / "gs_load_debug.txt");  // the log cannot be opened
  Assist_Settings().huntX = 5;
  EXPECT_FALSE(Assist_LoadProfileIn(game_.str(), 1, "b"));
  // No file read and no profile before: the defaults.
  EXPECT_EQ(+Assist_Settings().runFlags, 0xC0u);
  EXPECT_EQ(+Assist_Settings().huntX, 0);
}

TEST_F(AssistProfiles, ALoadLogOfTheFallbackTries) {
  EXPECT_FALSE(Assist_LoadProfileIn(game_.str(), 3, "a/b"));
  const std::string log = Log();
  EXPECT_NE(log.find("Load fname=[a/b] server=3 v19-scan\r\n"
                     "  fb try 0 name=[a/b] h=-1\r\n"
                     "  fb try 1 name=[a_b] h=-1\r\n"
                     "  fb try 2 name=[a_b] h=-1\r\n"
                     "  fb try 3 name=[a_b] h=-1\r\n"
                     "  fb try 4 name=[a/b] h=-1\r\n"
                     "  final h=-1\r\n"),
            std::string::npos)
      << log;
}

TEST_F(AssistProfiles, NamesInBothCodePagesFindTheirProfile) {
  const std::string big5 = os::Big5("許功");
  std::string gbk;
  ASSERT_TRUE(os::Convert(os::kCpBig5, os::kCpGbk, big5, gbk));
  ASSERT_NE(gbk, big5);
  std::string b = Bytes(kAssistSettingsBytes);
  Put32(b, 89, 4242);
  game_.Write("Profile/0001_" + gbk + ".set", b);
  ASSERT_TRUE(Assist_LoadProfileIn(game_.str(), 1, big5.c_str()));
  EXPECT_EQ(+Assist_Settings().huntX, 4242);
  // And the Big5 file of a name saved as it stands.
  fs::remove_all(game_.path() / "Profile");
  Assist_Settings().huntX = 17;
  ASSERT_TRUE(Assist_SaveProfileIn(game_.str(), 1, big5.c_str()));
  EXPECT_EQ(ProfileFiles(game_.path()), std::vector<std::string>{"0001_" + big5 + ".set"});
  Assist_Settings().huntX = 0;
  ASSERT_TRUE(Assist_LoadProfileIn(game_.str(), 1, big5.c_str()));
  EXPECT_EQ(+Assist_Settings().huntX, 17);
}

TEST_F(AssistProfiles, ACharacterWithoutAProfileKeepsThePreviousCharactersSettings) {
  std::string b = Bytes(kAssistSettingsBytes);
  Put32(b, 0, 0x3);  // the fight bit is cleared by the load
  Put32(b, 4, 0x00070002);    // legacy slot with an id: moved to skill set 1
  Put32(b, 8, 0x00000002);    // legacy slot without an id: kept
  game_.Write("Profile/0001_First.set", b);
  ASSERT_TRUE(Assist_LoadProfileIn(game_.str(), 1, "First"));
  EXPECT_EQ(+Assist_Settings().runFlags, 0x2u);
  EXPECT_EQ(Get32(4), 0);
  EXPECT_EQ(Get32(1034), 0x00070002);
  EXPECT_EQ(Get32(8), 2);
  Assist_Settings().runFlags |= 0x1;
  EXPECT_FALSE(Assist_LoadProfileIn(game_.str(), 1, "Second"));
  EXPECT_EQ(+Assist_Settings().runFlags, 0x3u) << "the previous record comes back whole";
  EXPECT_EQ(Get32(1034), 0x00070002);
}

}  // namespace
