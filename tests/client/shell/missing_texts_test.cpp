// Texts the tables lack go into the missing-resource report: name-table ids, sound and movie
// ids of the file-name tables, and error-catalogue ids; found ones do not.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/shell/problem_reports.h"
#include "client/tables/text_tables.h"
#include "engine/resource/missing_report.h"
#include "engine/resource/pak.h"
#include "tests/support/test_env.h"
#include "tools/pak/pak_tool.h"

namespace {

// Mounts a small archive holding two text files, so the name, wave, music, movie and error tables
// are filled with known ids before each test. Music and movie get headings without items, so a
// lookup there must miss.
class MissingTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    Text_ResetTables();
    Text_ClearErrorCatalogue();
    const std::string pak = (dir_.path() / "data.pak").string();
    ASSERT_EQ(paktool::BuildArchive(pak,
                                    {{"DATA\\TEXT.TXT", "[name]\r\nitem = 1,none\r\nitem = 67,enter\r\n[wave]\r\n"
                                                        "item = 4,WAV\\CLICK.WAV\r\n[music]\r\n[movie]\r\n"},
                                     {"DATA\\ERR.TXT", "[error_message_chinese]\r\nerr_msg = 200,caption\r\n"}},
                                    {}),
              "");
    ASSERT_NE(Pak_MountArchive(pak.c_str(), 0), -1);
    Text_LoadResourceTables("@:DATA\\TEXT.TXT");
    Text_LoadErrorCatalogue("@:DATA\\ERR.TXT");
    // Cleared last, so that nothing noted while mounting or loading counts against the test.
    Res_ClearMissing();
  }
  // The archives, tables and report are global, so they are emptied here for the next test.
  void TearDown() override {
    Pak_CloseAllArchives();
    Text_ResetTables();
    Text_ClearErrorCatalogue();
    Res_ClearMissing();
  }
  qvtest::TempDir dir_;
};

TEST_F(MissingTexts, UnknownIdsAreNotedOnceAndKnownOnesNot) {
  EXPECT_STREQ(Text_GetName(67), "enter");
  EXPECT_STREQ(Text_GetWave(4), "WAV\\CLICK.WAV");
  EXPECT_STREQ(Text_GetErrorMessage(200), "caption");
  EXPECT_TRUE(Res_GetMissing().empty());

  EXPECT_STREQ(Text_GetName(20648), "none");  // the fall-back text still answers
  Text_GetName(20648);
  Text_GetWave(9);
  Text_GetMusic(33);
  Text_GetMovie(2);
  EXPECT_EQ(Text_GetErrorMessage(204), nullptr);
  // Want lists 20648 once although it was asked twice, and in the order of the first requests.
  // Movies are noted under "picture", and error-catalogue ids as "message".
  const std::vector<std::string> want = {"text 20648", "sound wave 9", "sound music 33", "picture movie 2",
                                         "message 204"};
  EXPECT_EQ(Res_GetMissing(), want);
}

}  // namespace
