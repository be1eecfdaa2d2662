// The starter's account list: adding, changing, deleting and picking rows, and loading and
// saving qvconfig.ini.

#include <sys/types.h>
#include <unistd.h>

#include "engine/platform/os/protect.h"
#include "engine/platform/os/text.h"
#include "tests/quickstart/starter_fixture.h"

namespace {

using qvtest::StarterTest;

class AccountList : public StarterTest {};

TEST_F(AccountList, TheWindowHasItsControlsAtTheirPlaces) {
  const crt::FormLayout& layout = Qs_StarterWindowLayout();
  EXPECT_EQ(layout.title, "quickstart7.15");
  EXPECT_EQ(layout.w, 734);
  EXPECT_EQ(layout.h, 338);
  const crt::headless::Control* list = form().Find(kAccountList);
  ASSERT_NE(list, nullptr);
  // Asserted, not expected, because the lines below index the columns up to 5.
  ASSERT_EQ(list->layout.columns.size(), 10u);
  EXPECT_EQ(list->layout.columns[5].header, "標識符");
  EXPECT_TRUE(list->layout.columns[2].masked);
  EXPECT_TRUE(list->layout.columns[3].masked);
  EXPECT_FALSE(list->layout.columns[1].masked);
  // The default delay in seconds. The start loop tests leave it alone and count on it for launches
  // at 0, 5000 and 10000 ms.
  EXPECT_EQ(form().Text(kDelayEdit), "5");
  const crt::headless::Control* start = form().Find(kStartButton);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->layout.x, 608);
  EXPECT_EQ(start->layout.w, 120);
  EXPECT_EQ(form().Find(kPasswordEdit)->layout.kind, crt::Kind::PasswordEdit);
}

TEST_F(AccountList, AddModifyDeleteAndPickWorkOnTheSelectedRow) {
  AddRow("player1", "secret1", "2", "3", "1");
  EXPECT_EQ(Cell(0, kColAccount), "player1");
  EXPECT_EQ(Cell(0, kColPassword), "secret1");
  // Masking changes only what is shown: the cell keeps "secret1" and the screen gets one star for
  // each of its 7 characters.
  EXPECT_EQ(form().ShownCell(kAccountList, 0, kColPassword), "*******");
  EXPECT_EQ(Cell(0, kColLine), "2");
  EXPECT_EQ(Cell(0, kColPid), "");
  EXPECT_EQ(Cell(0, kColCharacter), "3");
  EXPECT_EQ(Cell(0, kColAttack), "1");
  EXPECT_FALSE(form().IsChecked(kAccountList, 0));
  AddRow("player2", "secret2");

  // No row selected: modify and delete change nothing; pick empties the four edits.
  form().Click(kModifyAccountButton);
  form().Click(kDeleteAccountButton);
  EXPECT_EQ(form().RowCount(kAccountList), 2);
  form().Click(kAccountList);
  EXPECT_EQ(form().Text(kAccountEdit), "");

  // The pick works on the selected row, so the selection comes before the click. The marker typed
  // into the character edit in between would be lost if the pick also filled that edit.
  form().SelectRow(kAccountList, 0);
  form().SetText(kCharacterEdit, "kept");
  form().Click(kAccountList);
  EXPECT_EQ(form().Text(kAccountEdit), "player1");
  EXPECT_EQ(form().Text(kPasswordEdit), "secret1");
  EXPECT_EQ(form().Text(kLineEdit), "2");
  EXPECT_EQ(form().Text(kCharacterEdit), "kept");  // not one of the picked columns

  form().SetChecked(kAccountList, 0, true);
  form().SetCell(kAccountList, 0, kColPid, "77");
  form().SetText(kAccountEdit, "changed");
  // Modify copies the edits into the selected row, so the marker "kept" lands in the character
  // column just as it was typed. The PID and the tick have no edit behind them and must survive.
  form().Click(kModifyAccountButton);
  EXPECT_EQ(Cell(0, kColAccount), "changed");
  EXPECT_EQ(Cell(0, kColCharacter), "kept");
  EXPECT_EQ(Cell(0, kColPid), "77");
  EXPECT_TRUE(form().IsChecked(kAccountList, 0));

  // Row 0 is still selected after the change. Deleting it moves player2 from index 1 to index 0.
  form().Click(kDeleteAccountButton);
  ASSERT_EQ(form().RowCount(kAccountList), 1);
  EXPECT_EQ(Cell(0, kColAccount), "player2");
  // Adding, changing and deleting never save.
  EXPECT_FALSE(std::filesystem::exists(game().path() / "qvconfig.ini"));
}

TEST_F(AccountList, LoadingKeepsTheUsableBlocksInFileOrder) {
  // Must precede the load, which compares each bind_pid with the running processes: 4321 is kept,
  // while 999 becomes "0".
  sys().SetRunning(4321, true);
  game().Write("qvconfig.ini",
               "[setting]\r\nusername=empty\r\nauto_login=\r\n"
               "[setting]\r\nusername=zero\r\nauto_login=0\r\n"
               "[setting]\r\nusername=one\r\nauto_login=1\r\nbind_pid=4321\r\nline=3\r\n"
               "[setting]\r\nusername=two\r\nauto_login=2\r\n"
               "[setting]\r\nusername=\r\nauto_login=1\r\n"
               "[setting]\r\npassword=nouser\r\n"
               "[setting]\r\nusername=dead\r\nauto_login=1\r\nbind_pid=999\r\n"
               "[setting]\r\nprotect_password=pp\r\nusername=last\r\nbind_pid=4321");
  form().Click(kLoadConfigButton);
  // Eight blocks are written and three are dropped: auto_login=2, an empty username and a missing
  // username. An auto_login that is absent, empty or 0 keeps the block unticked; only 1 ticks it.
  ASSERT_EQ(form().RowCount(kAccountList), 5);
  const char* names[] = {"empty", "zero", "one", "dead", "last"};
  const bool ticked[] = {false, false, true, true, false};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Cell(i, kColAccount), names[i]);
    EXPECT_EQ(form().IsChecked(kAccountList, i), ticked[i]) << names[i];
  }
  EXPECT_EQ(Cell(2, kColPid), "4321");
  EXPECT_EQ(Cell(2, kColLine), "3");
  EXPECT_EQ(Cell(3, kColPid), "0");  // not running
  EXPECT_EQ(Cell(0, kColLine), "");  // absent stays empty
  // The last block: a protect_password line alone does not fill the password column, and the
  // last line without CR LF still counts.
  EXPECT_EQ(Cell(4, kColPassword), "");
  EXPECT_EQ(Cell(4, kColProtect), "pp");
  EXPECT_EQ(Cell(4, kColPid), "4321");
  // The button reloads from scratch.
  form().Click(kLoadConfigButton);
  // Still 5: a load that appended to the list would give 10.
  EXPECT_EQ(form().RowCount(kAccountList), 5);
}

TEST_F(AccountList, SavingFillsTheDefaultsAndSealsThePasswords) {
  struct Case {
    const char* name;
    const char* line;
    const char* character;
    const char* attack;
    const char* lineOut;
    const char* characterOut;
    const char* attackOut;
  };
  const Case cases[] = {
      {"empty columns", "", "", "", "1", "1", "0"},
      {"zeros", "0", "0", "0", "1", "1", "0"},
      {"letters and halves", "2.5", "x", "0.5", "2.5", "1", "0"},
      {"kept as typed", "7", "3", "3", "7", "3", "3"},
  };
  for (const Case& c : cases) AddRow(c.name, "secret1", c.line, c.character, c.attack, true);
  sys().SetRunning(1234, true);
  form().SetCell(kAccountList, 0, kColPid, "1234");
  form().SetCell(kAccountList, 1, kColPid, "999");  // ended
  form().Click(kSaveConfigButton);
  const std::string text = FileText();
  // Searches the raw file, so a password left readable in any of the four records fails here. The
  // parsed records below must still give "secret1" back, which shows that the sealing can be
  // undone on load.
  EXPECT_EQ(text.find("secret1"), std::string::npos);
  const std::vector<AccountFileEntry> back = Qs_ParseConfig(text);
  ASSERT_EQ(back.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(back[i].username, cases[i].name);
    EXPECT_EQ(back[i].password, "secret1");
    EXPECT_EQ(back[i].line, cases[i].lineOut);
    EXPECT_EQ(back[i].charnum, cases[i].characterOut);
    EXPECT_EQ(back[i].autoAttack, cases[i].attackOut);
    EXPECT_TRUE(back[i].ticked);
  }
  EXPECT_EQ(back[0].bindPid, "1234");
  EXPECT_EQ(back[1].bindPid, "0");
  // The starter's key order, CR LF, and an empty protect password written empty.
  const std::string first = text.substr(0, text.find("[setting]", 1));
  // The first record ends where the second header begins; that search starts at 1 to pass over the
  // header at 0.
  std::string keys;
  std::istringstream lines(first);
  // getline cuts at LF and leaves the CR. The header has no "=", so find returns npos and the
  // whole line stays, CR included; a key line is cut before its "=", which drops the value and the
  // CR together.
  for (std::string line; std::getline(lines, line);) keys += line.substr(0, line.find('=')) + ",";
  EXPECT_EQ(keys, "[setting]\r,username,password,protect_password,line,auto_login,charnum,auto_attk,bind_pid,");
  EXPECT_NE(first.find("protect_password=\r\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(game().path() / "qvconfig_temp.ini"));
}

TEST_F(AccountList, TickingABoxSavesAtOnceAndAnEmptyListSavesAnEmptyFile) {
  AddRow("player1", "secret1");
  // ToggleCheck acts as the user's click and triggers the save. SetChecked, used in the modify
  // test, sets the tick without one, which is why no file exists at the end of that test.
  form().ToggleCheck(kAccountList, 0);
  ASSERT_EQ(Qs_ParseConfig(FileText()).size(), 1u);
  EXPECT_TRUE(Qs_ParseConfig(FileText())[0].ticked);
  form().SelectRow(kAccountList, 0);
  form().Click(kDeleteAccountButton);
  // Deleting does not save, so the record stays in the file until this click. An empty list must
  // overwrite it with nothing rather than skip the write.
  form().Click(kSaveConfigButton);
  EXPECT_EQ(FileText(), "");
}

TEST_F(AccountList, LoadThenSaveKeepsTheEntriesAndPlainPasswordsBecomeSealed) {
  game().Write("qvconfig.ini",
               "[setting]\r\nusername=player1\r\npassword=plain1\r\nauto_login=1\r\n"
               "[setting]\r\nusername=player2\r\npassword=" + os::ProtectText("sealed2", "password") +
                   "\r\nauto_login=0\r\nline=4\r\n");
  form().Click(kLoadConfigButton);
  ASSERT_EQ(form().RowCount(kAccountList), 2);
  // The loader takes both forms: a sealed password is opened before it reaches the list, and a
  // plain one is used as it is.
  EXPECT_EQ(Cell(1, kColPassword), "sealed2");
  form().Click(kSaveConfigButton);
  const std::string text = FileText();
  EXPECT_EQ(text.find("plain1"), std::string::npos);
  const std::vector<AccountFileEntry> back = Qs_ParseConfig(text);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].password, "plain1");
  EXPECT_EQ(back[1].password, "sealed2");
  EXPECT_EQ(back[1].line, "4");
  // The load leaves an absent line empty; the default of 1 comes from the save.
  EXPECT_EQ(back[0].line, "1");
}

TEST_F(AccountList, TheStartUpLoadReadsOnAWorkerAndAddsTheRowsOnTheWindowThread) {
  game().Write("qvconfig.ini", "[setting]\r\nusername=player1\r\nauto_login=1\r\n");
  int loaded = 0;
  // Records the row count at the moment the hook runs. The value 1 therefore shows both that the
  // hook was called and that the row was already in the list.
  starter().afterStartupLoad = [&] { loaded = form().RowCount(kAccountList); };
  form().Fire(kStarterWindow, crt::Event::Created);
  // Joining first makes the next check meaningful: the worker has finished reading, yet the rows
  // wait for the window thread to handle its events.
  sys().JoinWorkers();
  EXPECT_EQ(form().RowCount(kAccountList), 0);  // nothing touched the list from the worker
  sys().HandlePendingEvents();
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(Cell(0, kColAccount), "player1");
}

TEST_F(AccountList, WithoutAPerUserKeyNothingIsWrittenInTheClear) {
  game().Write("qvconfig.ini", "old");
  AddRow("player1", "secret1");
  // A key folder that cannot be made: the starter keeps the old file.
  setenv("XDG_CONFIG_HOME", (game().str() + "/qvconfig.ini/sub").c_str(), 1);
  // The key folder would lie below qvconfig.ini, which is a regular file, so it cannot be made
  // even by root. With no key to seal "secret1", the save must return false and leave "old" in
  // place.
  EXPECT_FALSE(Qs_SaveConfig(starter()));
  EXPECT_EQ(FileText(), "old");
}

TEST_F(AccountList, AFileLongerThanTheStarterReadsIsRefusedWithAMessageAndNotWrittenOver) {
  // A usable first record, then more than the starter reads.
  std::string big = "[setting]\r\nusername=player1\r\nauto_login=0\r\n";
  // One byte over the limit, the smallest size that is refused. A reader that merely cut the text
  // off would still find player1 and add a row.
  big.resize(kQvConfigReadLimit + 1, '#');
  game().Write("qvconfig.ini", big);
  const auto tooLarge = [&] {
    std::size_t n = 0;
    // rfind with position 0 matches only at the start of the text, so the rest of the message is
    // free. Messages pile up over the test, hence the expected 1, 2 and 3.
    for (const auto& m : sys().messages()) n += m.text.rfind(os::Big5("帳號設定檔過大"), 0) == 0 ? 1 : 0;
    return n;
  };
  // At start-up and by the load button alike: no rows, and the user is told.
  form().Fire(kStarterWindow, crt::Event::Created);
  sys().JoinWorkers();
  sys().HandlePendingEvents();
  EXPECT_EQ(form().RowCount(kAccountList), 0);
  EXPECT_EQ(tooLarge(), 1u);
  form().Click(kLoadConfigButton);
  EXPECT_EQ(form().RowCount(kAccountList), 0);
  EXPECT_EQ(tooLarge(), 2u);
  // A save would drop every record: it is refused, told, and the file stays whole.
  AddRow("player2", "");
  form().Click(kSaveConfigButton);
  EXPECT_EQ(tooLarge(), 3u);
  EXPECT_EQ(FileText(), big);
  // Once the file is of a size the starter reads, the list is loaded and saved again.
  game().Write("qvconfig.ini", "[setting]\r\nusername=player1\r\nauto_login=0\r\n");
  // The load replaces the player2 row added above, so one row remains, not two.
  form().Click(kLoadConfigButton);
  EXPECT_EQ(form().RowCount(kAccountList), 1);
  EXPECT_TRUE(Qs_SaveConfig(starter()));
  EXPECT_EQ(tooLarge(), 3u);
}

}  // namespace
