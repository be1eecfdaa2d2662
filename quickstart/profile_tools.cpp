// The two profile buttons of the starter: the import of every account the clients' assistant
// profiles hold, and the reconnect-line patch of one account's profiles. Both walk the game
// directory's Profile folder, dispatching waiting window events after each entry; both buttons
// stay disabled while a walk runs, so a click cannot start a second walk inside the first.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "client/assistant/profile/profile_account.h"
#include "engine/platform/os/numbers.h"
#include "engine/platform/os/text.h"
#include "quickstart/starter.h"

namespace {

// The profile's name: the text between the first "_" of the file name and the next ".set".
std::string ProfileNameOf(const std::string& fileName) {
  const std::size_t underscore = fileName.find('_');
  if (underscore == std::string::npos) return {};
  const std::size_t set = fileName.find(".set", underscore + 1);
  if (set == std::string::npos) return {};
  return fileName.substr(underscore + 1, set - underscore - 1);
}

// The low byte of a line or character number when it lies in 1..`top`, else 1.
int LowByteIn(bool present, std::int32_t value, int top) {
  const int low = static_cast<int>(static_cast<std::uint32_t>(value) & 0xFFu);
  return present && low >= 1 && low <= top ? low : 1;
}

int RowOfAccount(Starter& s, const std::string& account) {
  const int rows = s.form.RowCount(kAccountList);
  for (int row = 0; row < rows; ++row)
    if (s.form.Cell(kAccountList, row, kColAccount) == account) return row;
  return -1;
}

// `gbkFrom`: where the text's code-page-936 part begins (none: all Big5).
void ShowMessage(Starter& s, const std::string& ansi, std::size_t gbkFrom = std::string::npos) {
  s.sys.MessageBox(ansi, {}, crt::Buttons::Ok, crt::Icon::None, gbkFrom);
}

// Runs one walk of the profile folder with both buttons off.
void WalkProfiles(Starter& s, const std::function<void(const std::string& dir, const std::string& name)>& routine) {
  if (s.profileWalkRunning) return;
  s.profileWalkRunning = true;
  s.form.SetEnabled(kImportAccountsButton, false);
  s.form.SetEnabled(kPatchReconnectLineButton, false);
  Qs_WalkFiles(s, s.sys.ProgramDir() + "/Profile", "*.set", routine);
  s.form.SetEnabled(kImportAccountsButton, true);
  s.form.SetEnabled(kPatchReconnectLineButton, true);
  s.profileWalkRunning = false;
}

}  // namespace

void Qs_WalkFiles(Starter& s, const std::string& directory, std::string_view mask,
                  const std::function<void(const std::string& dir, const std::string& name)>& routine) {
  crt::WalkFiles(directory, mask, routine, [&s] { Qs_PumpMessages(s); });
}

void Qs_PumpMessages(Starter& s) { s.sys.HandlePendingEvents(); }

void Qs_ReadProfileAccount(Starter& s, const std::string& path, const std::string& profileName) {
  ProfileAccount a;
  Assist_ReadProfileAccount(path, &a);  // an unreadable profile reads as empty
  if (a.account.size() <= 5 || RowOfAccount(s, a.account) >= 0) return;
  const int row = s.form.AddRow(kAccountList);
  s.form.SetChecked(kAccountList, row, false);
  s.form.SetCell(kAccountList, row, kColAccount, a.account);
  s.form.SetCell(kAccountList, row, kColPassword, a.password);
  s.form.SetCell(kAccountList, row, kColProtect, a.protectPassword);
  s.form.SetCell(kAccountList, row, kColLine, std::to_string(LowByteIn(a.hasReconnectLine, a.reconnectLine, 10)));
  s.form.SetCell(kAccountList, row, kColPid, "0");
  s.form.SetCell(kAccountList, row, kColCharacter,
                 std::to_string(LowByteIn(a.hasCharacterNumber, a.characterNumber, 3)));
  s.form.SetCell(kAccountList, row, kColAttack, "0");
  s.form.SetCell(kAccountList, row, kColProfile, profileName);
  std::fill(a.password.begin(), a.password.end(), '\0');
  std::fill(a.protectPassword.begin(), a.protectPassword.end(), '\0');
}

void Qs_PatchProfileLine(Starter& s, const std::string& path) {
  const std::string lineText = s.form.Text(kReconnectLineEdit);
  ProfileAccount a;
  Assist_ReadProfileAccount(path, &a);
  std::fill(a.password.begin(), a.password.end(), '\0');
  std::fill(a.protectPassword.begin(), a.protectPassword.end(), '\0');
  const std::string account = s.form.Text(kAccountEdit);
  if (a.account == account && !account.empty() && !lineText.empty()) {
    if (!Assist_PatchProfileLine(path, os::LeadingInteger(lineText))) {
      ShowMessage(s, os::Big5("修改內掛存檔線路失敗：") + path);
      return;
    }
    // The closing character is "线" in code page 936, and is shown as such.
    const std::string shown = os::Big5("修改成功遊戲內掛連接") + lineText;
    ShowMessage(s, shown + "\xCF\xDF", shown.size());
    if (const int row = RowOfAccount(s, account); row >= 0) s.form.SetCell(kAccountList, row, kColLine, lineText);
  } else if (lineText.empty()) {
    ShowMessage(s, os::Big5("請輸入修改數據"));
  }
}

void Qs_ImportProfileFile(Starter& s, const std::string& dir, const std::string& name) {
  Qs_ReadProfileAccount(s, dir + name, ProfileNameOf(name));
}

void Qs_PatchProfileFile(Starter& s, const std::string& dir, const std::string& name) {
  Qs_PatchProfileLine(s, dir + name);
}

void Qs_OnImportFile(Starter& s, const std::string& dir, const std::string& name) { Qs_ImportProfileFile(s, dir, name); }
void Qs_OnPatchFile(Starter& s, const std::string& dir, const std::string& name) { Qs_PatchProfileFile(s, dir, name); }

void Qs_ImportAccountsButton_Click(Starter& s) {
  Starter* p = &s;
  WalkProfiles(s, [p](const std::string& dir, const std::string& name) { Qs_OnImportFile(*p, dir, name); });
}

void Qs_PatchReconnectLineButton_Click(Starter& s) {
  if (s.form.Text(kAccountEdit).empty()) return;
  Starter* p = &s;
  WalkProfiles(s, [p](const std::string& dir, const std::string& name) { Qs_OnPatchFile(*p, dir, name); });
}
