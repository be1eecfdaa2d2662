// The launcher's start-up checks (account server, second copy, saved-settings reset), the game
// start (update archive, client start, hiding), the notification-area icon, closing and the
// agreement windows, on the headless run time.

#include <sys/stat.h>
#include <sys/time.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/os/text.h"
#include "tests/launcher/launcher_fixture.h"
#include "tests/support/zip_writer.h"

namespace qvtest {
namespace {

namespace fs = std::filesystem;

// The tests start the launcher by firing its Created event, then press buttons or fire icon events
// and read what the headless system recorded: messages, program starts, visibility and closing.
// Start-up runs in stages, and a stage that ends the launcher must leave the later ones undone;
// files left in SAVES prove that the reset did not run. Each test gets a fresh fixture, but loops
// inside a test reuse one window, so counters, texts and files from an earlier pass are cleared or
// allowed for.
const std::string kFailed = os::Big5("服務器連接失敗");

// Sets access and modification time to a whole second with no microseconds, so a test can place a
// file exactly on the cut-off or one second past it. Gives false when the system call fails.
bool SetModified(const fs::path& path, std::time_t when) {
  const struct timeval times[2] = {{when, 0}, {when, 0}};
  return utimes(path.c_str(), times) == 0;
}

TEST_F(LauncherTest, NoServerAtEitherTryReportsAndEndsBeforeTheReset) {
  sys().server().accepting = false;
  // Without QRVO.CFG the reset would delete the whole folder, so this file survives only if the
  // reset never ran.
  const fs::path kept = scratch().Write("game/SAVES/OTHER.DAT", "x");
  Start();
  EXPECT_EQ(sys().server().connectTries, 2);
  // The label puts a prefix before the failure text, while the message box shows that text alone.
  EXPECT_EQ(form().Text(kServerStatusLabel), os::Big5("服務器狀態：") + kFailed);
  ASSERT_EQ(sys().messages().size(), 1u);
  EXPECT_EQ(sys().messages()[0].text, kFailed);
  EXPECT_EQ(sys().messages()[0].caption, crt::DefaultCaption());
  EXPECT_EQ(sys().messages()[0].caption, "\xD0\xC5\xCF\xA2\xA3\xBA");  // "信息：" in code page 936
  EXPECT_TRUE(form().closed());
  EXPECT_TRUE(fs::exists(kept));  // the reset does not run
  EXPECT_EQ(form().outlineCuts(), 0);
}

TEST_F(LauncherTest, AConnectionAtTheFirstOrSecondTryShowsTheWindow) {
  // The number of tries the server turns away first: 0 connects at the first try, 1 at the second,
  // so the tries come to refused + 1.
  for (int refused : {0, 1}) {
    SCOPED_TRACE(refused);
    sys().server().refuseFirst = refused;
    sys().server().connectTries = 0;
    // Emptied so that the text of the first pass cannot satisfy the check in the second.
    form().SetText(kServerStatusLabel, "");
    Start();
    EXPECT_EQ(sys().server().connectTries, refused + 1);
    EXPECT_EQ(form().Text(kServerStatusLabel), os::Big5("通訊正常"));
    EXPECT_TRUE(sys().messages().empty());
    EXPECT_FALSE(form().closed());
    // The exit code is still -1 while nothing has ended the program.
    EXPECT_EQ(sys().exitCode(), -1);
  }
  EXPECT_EQ(sys().server().connectedTo.back(), "127.0.0.1:8686");
  EXPECT_EQ(form().Text(kSiteBrowser), LauncherSettings{}.webPage);
  EXPECT_EQ(form().Text(kBlankBrowser), "");
  // One cut for each of the two starts.
  EXPECT_EQ(form().outlineCuts(), 2);
}

TEST_F(LauncherTest, ASecondCopyShowsItsMessageAndEndsWithZero) {
  const fs::path kept = scratch().Write("game/SAVES/QRVO.CFG", "x");
  // Old enough for the reset to delete it, so its survival shows that the check for a second copy
  // ends the launcher first.
  ASSERT_TRUE(SetModified(kept, Lnc_SavesResetTime() - 100));
  // The same name as the fixture gives this program, so it counts as another copy.
  sys().SetOtherProcesses("launcher", 1);
  sys().SetOtherProcesses("Launcher", 3);  // another program's name, by case only
  Start();
  ASSERT_EQ(sys().messages().size(), 1u);
  EXPECT_EQ(sys().messages()[0].text, os::Big5("不可重複運行登錄器.....  "));
  // Five dots and two blanks make 7 bytes; the check guards the trailing blanks, which are easily
  // lost in an edit.
  EXPECT_EQ(sys().messages()[0].text.substr(sys().messages()[0].text.size() - 7), ".....  ");
  EXPECT_EQ(sys().messages()[0].icon, crt::Icon::Exclamation);
  EXPECT_EQ(sys().messages()[0].caption, crt::DefaultCaption());
  EXPECT_TRUE(sys().Ending());
  EXPECT_EQ(sys().exitCode(), 0);
  EXPECT_TRUE(fs::exists(kept));
}

// The name must match whole and in case: neither a capital letter nor a longer name counts.
TEST_F(LauncherTest, OtherProgramsOfSimilarNamesAreNoSecondCopy) {
  sys().SetOtherProcesses("Launcher", 3);
  sys().SetOtherProcesses("launcher2", 1);
  Start();
  EXPECT_TRUE(sys().messages().empty());
  EXPECT_FALSE(sys().Ending());
}

TEST_F(LauncherTest, SavedSettingsAreClearedUntilTheCutOff) {
  struct Case {
    const char* name;
    bool writeFile;
    std::time_t offset;  // from the cut-off
    bool deleted;
  };
  // The cut-off itself still clears: offset 0 deletes and offset 1 keeps. A missing QRVO.CFG
  // counts as old.
  const Case cases[] = {
      {"missing file, other files", false, 0, true},
      {"written a day before", true, -86400, true},
      {"written exactly at the cut-off second", true, 0, true},
      {"written one second later", true, 1, false},
      {"written a month later", true, 30 * 86400, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows that keep the folder would otherwise leave their QRVO.CFG to the next row.
    fs::remove_all(game() / "SAVES");
    // Lies in a subfolder, so the check on it shows that the whole tree goes or stays with the one
    // dated file.
    const fs::path other = scratch().Write("game/SAVES/SUB/OTHER.DAT", "x");
    if (c.writeFile) {
      const fs::path file = scratch().Write("game/SAVES/QRVO.CFG", "settings");
      ASSERT_TRUE(SetModified(file, Lnc_SavesResetTime() + c.offset));
    }
    Start();
    EXPECT_EQ(fs::exists(game() / "SAVES"), !c.deleted);
    EXPECT_EQ(fs::exists(other), !c.deleted);
  }
  EXPECT_TRUE(fs::exists(game()));
}

TEST_F(LauncherTest, TheCutOffIsTheFirstOfNovember2026LocalTime) {
  const std::time_t cut = Lnc_SavesResetTime();
  std::tm local{};
  // The cut-off is midnight in the zone of the machine, so it is checked through local time, not
  // as a fixed number of seconds.
  ASSERT_NE(localtime_r(&cut, &local), nullptr);
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 10 are the year and month in the test's
  // name.
  EXPECT_EQ(local.tm_year, 126);
  EXPECT_EQ(local.tm_mon, 10);
  EXPECT_EQ(local.tm_mday, 1);
  EXPECT_EQ(local.tm_hour, 0);
  EXPECT_EQ(local.tm_min, 0);
  EXPECT_EQ(local.tm_sec, 0);
}

TEST_F(LauncherTest, StartGameUnpacksSafelyStartsTheClientAndHides) {
  Start();
  // Only the first entry stays inside the game directory. The others point out of it by a parent
  // step with either kind of slash or by an absolute path.
  ASSERT_TRUE(WriteZip((game() / "gx.zip").string(), {{"Data/ver.txt", "update 2"},
                                                      {"../evil.txt", "outside"},
                                                      {"..\\evil2.txt", "outside"},
                                                      {"/tmp/evil3.txt", "outside"}}));
  // An older file at the same place, so that the update has to overwrite it and not merely create
  // it.
  scratch().Write("game/Data/ver.txt", "update 1");
  form().Click(kStartGameButton);
  std::ifstream in(game() / "Data" / "ver.txt");
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "update 2");
  // The game directory lies one level below the scratch folder, so a followed parent step would
  // put the file here.
  EXPECT_FALSE(fs::exists(scratch().path() / "evil.txt"));
  EXPECT_FALSE(fs::exists(scratch().path() / "evil2.txt"));
  ASSERT_EQ(sys().starts().size(), 1u);
  EXPECT_EQ(sys().starts()[0].path, (game() / "online").string());
  EXPECT_FALSE(form().IsVisible());
  EXPECT_TRUE(form().HasTrayIcon());
  EXPECT_EQ(form().trayTip(), "Qarvellan");
}

TEST_F(LauncherTest, AMissingArchiveOrAFailedStartIsNotReported) {
  Start();
  // No gx.zip is written in this test, so one press meets both the missing archive and the failed
  // start. The failed start is still recorded, and the window hides all the same.
  sys().FailStarts(true);
  form().Click(kStartGameButton);
  EXPECT_TRUE(sys().messages().empty());
  EXPECT_EQ(sys().starts().size(), 1u);
  EXPECT_FALSE(form().IsVisible());
  // Shown again from the icon, a second press starts one more client.
  form().Fire(kLauncherWindow, crt::Event::TrayClick);
  sys().FailStarts(false);
  form().Click(kStartGameButton);
  EXPECT_EQ(sys().starts().size(), 2u);
}

TEST_F(LauncherTest, TrayEventsShowTheWindowAndOnlyALeftClickRemovesTheIcon) {
  struct Case {
    crt::Event event;
    bool iconStays;
  };
  const Case cases[] = {{crt::Event::TrayContext, true}, {crt::Event::TrayDoubleClick, true}, {crt::Event::TrayClick, false}};
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.event));
    // Each pass hides the window afresh, which also puts back an icon that a left click removed,
    // so the rows do not depend on their order.
    form().Click(kHideButton);
    ASSERT_FALSE(form().IsVisible());
    ASSERT_TRUE(form().HasTrayIcon());
    form().Fire(kLauncherWindow, c.event);
    EXPECT_TRUE(form().IsVisible());
    EXPECT_EQ(form().HasTrayIcon(), c.iconStays);
  }
}

TEST_F(LauncherTest, HideCutsTheOutlineAgain) {
  Start();
  // Start has already cut the outline, so only the increase is checked.
  const int cuts = form().outlineCuts();
  Lnc_HideButton_Click(launcher());
  EXPECT_EQ(form().outlineCuts(), cuts + 1);
  EXPECT_FALSE(form().IsVisible());
}

TEST_F(LauncherTest, WithoutANotificationAreaTheWindowIsIconifiedNotLost) {
  form().SetTrayAvailable(false);
  Start();
  form().Click(kStartGameButton);
  // With no icon to click, a hidden window could not be brought back, so it stays visible and is
  // minimised instead.
  EXPECT_TRUE(form().IsVisible());
  EXPECT_TRUE(form().minimized());
  EXPECT_FALSE(form().HasTrayIcon());
}

TEST_F(LauncherTest, CloseAsksAndEndsOnlyOnYes) {
  Start();
  // The answer must be queued before the click, because the question is asked and answered within
  // it.
  sys().QueueAnswer(crt::Answer::No);
  form().Click(kCloseButton);
  EXPECT_FALSE(form().closed());
  sys().QueueAnswer(crt::Answer::Yes);
  form().Click(kCloseButton);
  EXPECT_TRUE(form().closed());
  ASSERT_EQ(sys().messages().size(), 2u);
  const crt::headless::MessageRecord& m = sys().messages()[0];
  EXPECT_EQ(m.text, os::Big5("確認要關閉登錄器嗎ˋ"));
  EXPECT_EQ(m.text.substr(m.text.size() - 2), "\xA3\xBF");
  EXPECT_EQ(m.caption, os::Big5("關閉登錄器"));
  EXPECT_EQ(m.buttons, crt::Buttons::YesNo);
}

TEST_F(LauncherTest, AgreementWindowsCloseOnAgreeAndEndTheLauncherOnDisagree) {
  struct Case {
    const char* button;
    const char* window;
  };
  const Case cases[] = {{kAgreementButton, kAgreementWindow}, {kPrivacyButton, kPrivacyWindow}};
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    form().Click(c.button);
    ASSERT_NE(agreement(), nullptr);
    EXPECT_EQ(agreement()->layout().name, c.window);
    EXPECT_EQ(agreement()->modalShows(), 1);
    EXPECT_EQ(agreement()->outlineCuts(), 1);
    EXPECT_EQ(agreement()->layout().keyColour, 0xFFFFFFu);
    EXPECT_FALSE(agreement()->Text(kAgreementText).empty());
    agreement()->Click(kAgreeButton);
    EXPECT_TRUE(agreement()->closed());
    EXPECT_FALSE(form().closed());
  }
}

// Disagreeing closes the launcher, so each button needs one of its own. Parameters give every
// button a fresh fixture, which a loop in one test would not.
class LauncherDisagreeTest : public LauncherTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LauncherDisagreeTest, DisagreeingEndsTheLauncher) {
  Start();
  form().Click(GetParam());
  ASSERT_NE(agreement(), nullptr);
  agreement()->Click(kDisagreeButton);
  EXPECT_TRUE(agreement()->closed());
  EXPECT_TRUE(form().closed());
}

INSTANTIATE_TEST_SUITE_P(BothWindows, LauncherDisagreeTest, ::testing::Values(kAgreementButton, kPrivacyButton));

TEST_F(LauncherTest, TheWebsiteButtonOpensTheConfiguredPage) {
  // Changed after the launcher was built, so the button must read the setting when it is pressed.
  launcher().settings.webPage = "https://example.org/game";
  form().Click(kWebsiteButton);
  ASSERT_EQ(sys().openedUrls().size(), 1u);
  EXPECT_EQ(sys().openedUrls()[0], "https://example.org/game");
}

TEST(LauncherLayout, ControlsSitWhereTheWindowDeclaresThem) {
  const crt::FormLayout& l = Lnc_LauncherWindowLayout();
  EXPECT_EQ(l.w, 749);
  EXPECT_EQ(l.h, 394);
  EXPECT_EQ(l.keyColour, 0xFF00FFu);
  struct Place {
    const char* name;
    int x, y, w, h;
  };
  // The hide button begins at x 760 in a window 749 wide and both browsers at y 552 in one 394
  // high, so these three lie outside the visible area. The table holds them to those places too.
  const Place places[] = {{kAccountButton, 619, 48, 110, 40},  {kAgreementButton, 619, 104, 110, 40},
                          {kPrivacyButton, 619, 151, 110, 40}, {kWebsiteButton, 619, 199, 110, 40},
                          {kCloseButton, 627, 253, 88, 35},    {kStartGameButton, 554, 304, 174, 56},
                          {kHideButton, 760, 0, 40, 24},       {kServerStatusLabel, 25, 344, 143, 16},
                          {kDownloadLabel, 168, 344, 320, 16}, {kProgressBar, 24, 360, 456, 16},
                          {kSiteBrowser, 0, 552, 8, 16},       {kBlankBrowser, 8, 552, 8, 16}};
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    // Stays null when no control has the name; the assertion then stops the test before the
    // pointer is used.
    const crt::ControlLayout* found = nullptr;
    for (const crt::ControlLayout& c : l.controls)
      if (c.name == p.name) found = &c;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->x, p.x);
    EXPECT_EQ(found->y, p.y);
    EXPECT_EQ(found->w, p.w);
    EXPECT_EQ(found->h, p.h);
  }
}

}  // namespace
}  // namespace qvtest
