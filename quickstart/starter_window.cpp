// The starter's window, its account list and the auto-login file.

#include <cstring>

#include "engine/platform/os/numbers.h"
#include "engine/platform/os/protect.h"
#include "engine/platform/os/shared_file.h"
#include "engine/platform/os/text.h"
#include "quickstart/starter.h"

namespace {

using crt::Kind;

// The list's columns stand in the order of AccountColumn, so an index from that enum reaches the
// right cell; a column inserted or moved here needs the same change there. The two columns marked
// true are the password ones. DelayEdit is the one edit box that opens with a text, "5".
const crt::FormLayout kLayout{
    kStarterWindow,
    "quickstart7.15",
    50,
    50,
    734,
    338,
    {
        {kAccountList, Kind::List, 0, 0, 608, 216, "",
         {{"啟動", 40}, {"帳號", 100}, {"密碼", 100, true}, {"保護密碼", 100, true}, {"線路", 50},
          {"標識符", 50}, {"選擇角色", 80}, {"自動攻擊", 80}, {"角色名稱", 250}, {"啟用", 50}}},
        {"AccountLabel", Kind::Label, 0, 216, 48, 24, "帳號："},
        {kAccountEdit, Kind::Edit, 48, 216, 104, 24},
        {"PasswordLabel", Kind::Label, 152, 216, 48, 24, "密碼："},
        {kPasswordEdit, Kind::PasswordEdit, 200, 216, 104, 24},
        {"ProtectPasswordLabel", Kind::Label, 304, 216, 64, 24, "保護密碼："},
        {kProtectPasswordEdit, Kind::PasswordEdit, 368, 216, 104, 24},
        {"LineLabel", Kind::Label, 472, 216, 48, 24, "線路："},
        {kLineEdit, Kind::Edit, 520, 216, 88, 24},
        {"CharacterLabel", Kind::Label, 0, 240, 120, 24, "選擇角色："},
        {kCharacterEdit, Kind::Edit, 120, 240, 104, 24},
        {"AutoAttackLabel", Kind::Label, 224, 240, 120, 24, "自動攻擊是否開啟："},
        {kAutoAttackEdit, Kind::Edit, 344, 240, 104, 24},
        {kImportAccountsButton, Kind::Button, 448, 240, 160, 24, "一鍵獲取帳號"},
        {"ReconnectLineLabel", Kind::Label, 224, 264, 120, 40, "內掛重連線路："},
        {kReconnectLineEdit, Kind::Edit, 344, 264, 104, 40},
        {kPatchReconnectLineButton, Kind::Button, 448, 264, 160, 40, "修改內掛存檔線路"},
        {kStartButton, Kind::Button, 608, 0, 120, 32, "啟動"},
        {"DelayLabel", Kind::Label, 608, 32, 48, 24, "延遲："},
        {kDelayEdit, Kind::Edit, 656, 32, 40, 24, "5"},
        {"SecondsLabel", Kind::Label, 696, 32, 32, 24, "秒"},
        {kStopButton, Kind::Button, 608, 56, 120, 32, "關閉啟動"},
        {kAddAccountButton, Kind::Button, 608, 88, 120, 32, "增加帳號"},
        {kModifyAccountButton, Kind::Button, 608, 120, 120, 32, "修改帳號"},
        {kDeleteAccountButton, Kind::Button, 608, 152, 120, 32, "刪除帳號"},
        {kLoadConfigButton, Kind::Button, 608, 184, 120, 32, "讀配置"},
        {kSaveConfigButton, Kind::Button, 608, 216, 120, 32, "保存配置"},
        {kShowGamesButton, Kind::Button, 608, 248, 120, 32, "顯示遊戲"},
        {kHideGamesButton, Kind::Button, 608, 280, 120, 32, "隱藏遊戲"},
    }};

// The edit boxes that Add and Modify copy, and the columns they fill.
struct EditColumn {
  const char* edit;
  int column;
};
// The order matters: Qs_AccountList_PickRow fills only the first four edits from a picked row,
// while CopyEditsInto copies all six. Character and auto attack therefore keep what was typed when
// another row is picked. A new entry belongs at the end unless picking a row shall fill it too.
constexpr EditColumn kEditColumns[] = {{kAccountEdit, kColAccount},   {kPasswordEdit, kColPassword},
                                       {kProtectPasswordEdit, kColProtect}, {kLineEdit, kColLine},
                                       {kCharacterEdit, kColCharacter}, {kAutoAttackEdit, kColAttack}};

// Copies the texts as typed, without checking them; defaults for small numbers are filled in only
// when Qs_FormatConfig builds the file. The tick, the pid, the profile name and the active mark
// are not touched, so a modified row stays tied to its running client.
void CopyEditsInto(Starter& s, int row) {
  for (const EditColumn& e : kEditColumns) s.form.SetCell(kAccountList, row, e.column, s.form.Text(e.edit));
}

// ---- reading the file ----

std::string_view LineEnd(std::string_view s) {
  // Takes off one CR at most, so lines ended by CR LF and by a bare LF give the same value.
  if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
  return s;
}

// The value of the first line of the block that begins with "key=", or empty.
std::string_view FindValue(std::string_view block, std::string_view key) {
  std::size_t at = 0;
  while (at < block.size()) {
    std::size_t end = block.find('\n', at);
    if (end == std::string_view::npos) end = block.size();
    const std::string_view line = LineEnd(block.substr(at, end - at));
    // The key must start the line and be followed directly by '='. So "password" does not match a
    // "protect_password=" line, and "line" would not match "line2=". The size test comes first
    // because it keeps line[key.size()] inside the view. "key=" with nothing after it gives an
    // empty value, which callers cannot tell from a missing key.
    if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=')
      return line.substr(key.size() + 1);
    // For a last line without a line end this steps one past the block's size, which ends the
    // loop.
    at = end + 1;
  }
  return {};
}

// Cuts the bytes at each header and reads the piece before it as a block. With
// "[setting]\r\nusername=a" the first cut is at 0, so the first block is empty and dropped for
// want of a username; start becomes 9 and the rest is the second block. The views point into
// `bytes`, but an entry holds its own strings and outlives them.
std::vector<AccountFileEntry> ParseBlocks(std::string_view bytes) {
  std::vector<AccountFileEntry> entries;
  constexpr std::string_view kHeader = "[setting]";
  std::size_t start = 0;
  for (;;) {
    const std::size_t cut = bytes.find(kHeader, start);
    const std::string_view block = bytes.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start);
    AccountFileEntry e;
    e.username = FindValue(block, "username");
    const std::string_view autoLogin = FindValue(block, "auto_login");
    if (!e.username.empty() && (autoLogin.empty() || autoLogin == "0" || autoLogin == "1")) {
      // An empty or missing auto_login is accepted above but leaves the row unticked.
      e.ticked = autoLogin == "1";
      // The name given here is the one Qs_FormatConfig passes to os::ProtectText for the same
      // field; the two must be changed together.
      e.password = os::UnprotectOrKeep(FindValue(block, "password"), "password");
      e.protectPassword = os::UnprotectOrKeep(FindValue(block, "protect_password"), "protect_password");
      e.line = FindValue(block, "line");
      e.bindPid = FindValue(block, "bind_pid");
      e.charnum = FindValue(block, "charnum");
      e.autoAttack = FindValue(block, "auto_attk");
      entries.push_back(std::move(e));
    }
    // Tested only after the block was handled, because the last block has no header behind it and
    // would otherwise be lost.
    if (cut == std::string_view::npos) break;
    start = cut + kHeader.size();
  }
  return entries;
}

// The bound lies a little under 1 so that a value read as 1 with a tiny rounding error still
// counts as one: "0.5" is below, "1" is not.
bool BelowOne(std::string_view text) { return crt::ReadNumber(text) < 0.9999999; }

// The file's bytes; a file longer than the limit gives none and sets `tooLarge`.
std::string ReadFileUnderLock(const std::string& path, bool& tooLarge) {
  // Held until the function returns, so a client that takes the same lock cannot replace the file
  // during the read. Parsing happens after the release.
  os::FileLock lock(path);
  std::string bytes;
  tooLarge = false;
  os::ReadWholeFile(path, kQvConfigReadLimit, bytes, &tooLarge);
  // Drops the part that was read, so a cut-off file is never parsed as if it were the whole list.
  if (tooLarge) bytes.clear();
  return bytes;
}

std::string ConfigTooLargeText(const Starter& s) {
  return os::Big5("帳號設定檔過大，未讀取也不會覆寫：") + s.sys.ProgramDir() + "/" + kQvConfigName;
}

// Told on the window's thread, once per load.
void TellConfigTooLarge(Starter& s) {
  s.sys.MessageBox(ConfigTooLargeText(s), {}, crt::Buttons::Ok, crt::Icon::Exclamation);
}

}  // namespace

const crt::FormLayout& Qs_StarterWindowLayout() { return kLayout; }

std::vector<AccountFileEntry> Qs_ParseConfig(std::string_view bytes) { return ParseBlocks(bytes); }

std::string Qs_ConfigPath(const Starter& s) { return s.sys.ProgramDir() + "/" + kQvConfigName; }

// Pid 0 means no client and is answered without asking the system.
bool Qs_ProcessExists(Starter& s, std::int64_t pid) { return pid != 0 && s.sys.IsProcessRunning(pid); }

void Qs_ApplyConfig(Starter& s, const std::vector<AccountFileEntry>& entries) {
  for (const AccountFileEntry& e : entries) {
    const int row = s.form.AddRow(kAccountList);
    s.form.SetChecked(kAccountList, row, e.ticked);
    s.form.SetCell(kAccountList, row, kColAccount, e.username);
    s.form.SetCell(kAccountList, row, kColPassword, e.password);
    s.form.SetCell(kAccountList, row, kColProtect, e.protectPassword);
    s.form.SetCell(kAccountList, row, kColLine, e.line);
    // A pid that still runs keeps its text as read; any other becomes "0", so the row counts as
    // having no client.
    s.form.SetCell(kAccountList, row, kColPid,
                   Qs_ProcessExists(s, os::LeadingInteger(e.bindPid)) ? std::string_view(e.bindPid) : "0");
    s.form.SetCell(kAccountList, row, kColCharacter, e.charnum);
    s.form.SetCell(kAccountList, row, kColAttack, e.autoAttack);
  }
}

void Qs_LoadConfig(Starter& s) {
  bool tooLarge = false;
  Qs_ApplyConfig(s, Qs_ParseConfig(ReadFileUnderLock(Qs_ConfigPath(s), tooLarge)));
  // Set on every load, not only on failure: once a later load finds the file within the limit,
  // saving works again.
  s.configTooLarge = tooLarge;
  if (tooLarge) TellConfigTooLarge(s);
}

// The file is read and parsed on the worker; the rows are added on the window's thread.
void Qs_LoadConfigThread(Starter& s) {
  // Only reading and parsing happen here. The flag, the message box and the rows belong to the
  // window's thread and wait for the posted function.
  bool tooLarge = false;
  // Shared ownership keeps the entries alive after the worker has returned, until the posted
  // function has run.
  auto entries =
      std::make_shared<std::vector<AccountFileEntry>>(Qs_ParseConfig(ReadFileUnderLock(Qs_ConfigPath(s), tooLarge)));
  Starter* starter = &s;
  s.sys.PostToWindowThread([starter, entries, tooLarge] {
    // Set before the message box opens, so a save from that moment on is already refused.
    starter->configTooLarge = tooLarge;
    if (tooLarge) TellConfigTooLarge(*starter);
    Qs_ApplyConfig(*starter, *entries);
    if (starter->afterStartupLoad) starter->afterStartupLoad();
  });
}

void Qs_StarterWindow_Created(Starter& s) {
  Starter* starter = &s;
  s.sys.StartWorker([starter] { Qs_LoadConfigThread(*starter); });
}

// Builds the whole text in memory and touches no file. On false, `out` may already hold the blocks
// of earlier rows, so the caller must throw it away, as Qs_SaveConfig does.
bool Qs_FormatConfig(Starter& s, std::string& out) {
  out.clear();
  const int rows = s.form.RowCount(kAccountList);
  for (int row = 0; row < rows; ++row) {
    auto cell = [&](int column) { return s.form.Cell(kAccountList, row, column); };
    auto key = [&out](std::string_view name, std::string_view value) {
      out.append(name).append("=").append(value).append("\r\n");
    };
    const std::string password = cell(kColPassword), protect = cell(kColProtect);
    const std::string sealedPassword = os::ProtectText(password, "password");
    const std::string sealedProtect = os::ProtectText(protect, "protect_password");
    // Never write a password in the clear: without a per-user key nothing is written.
    if ((!password.empty() && sealedPassword.empty()) || (!protect.empty() && sealedProtect.empty())) return false;
    out += "[setting]\r\n";
    key("username", cell(kColAccount));
    key("password", sealedPassword);
    key("protect_password", sealedProtect);
    // Line and character start at 1 and auto attack at 0, hence the different defaults: a "0" in
    // all three cells is written as 1, 1 and 0. Other values are written as the cell has them, and
    // the cells themselves do not change.
    key("line", BelowOne(cell(kColLine)) ? "1" : cell(kColLine));
    key("auto_login", s.form.IsChecked(kAccountList, row) ? "1" : "0");
    key("charnum", BelowOne(cell(kColCharacter)) ? "1" : cell(kColCharacter));
    key("auto_attk", BelowOne(cell(kColAttack)) ? "0" : cell(kColAttack));
    key("bind_pid", Qs_ProcessExists(s, os::LeadingInteger(cell(kColPid))) ? cell(kColPid) : "0");
  }
  return true;
}

bool Qs_SaveConfig(Starter& s) {
  std::string bytes;
  // Tested before any formatting: the list lacks the records of the file that was too long, so
  // writing it would lose them.
  if (s.configTooLarge) {
    TellConfigTooLarge(s);
    return false;
  }
  if (!Qs_FormatConfig(s, bytes)) return false;
  const std::string path = Qs_ConfigPath(s);
  // Taken only once the bytes are ready, so the clients wait for the write alone.
  os::FileLock lock(path);
  return os::WriteFileReplacing(path, s.sys.ProgramDir() + "/" + kQvConfigTempName, bytes);
}

void Qs_LoadConfigButton_Click(Starter& s) {
  s.form.DeleteAllRows(kAccountList);
  Qs_LoadConfig(s);
}

void Qs_AccountList_SaveEvent(Starter& s) { Qs_SaveConfig(s); }

void Qs_AccountList_PickRow(Starter& s) {
  const int row = s.form.SelectedRow(kAccountList);
  // Without a selected row the four edits are emptied.
  for (int i = 0; i < 4; ++i)
    s.form.SetText(kEditColumns[i].edit, row < 0 ? std::string() : s.form.Cell(kAccountList, row, kEditColumns[i].column));
}

void Qs_AddAccountButton_Click(Starter& s) {
  const int row = s.form.AddRow(kAccountList);
  s.form.SetChecked(kAccountList, row, false);
  CopyEditsInto(s, row);
}

void Qs_ModifyAccountButton_Click(Starter& s) {
  const int row = s.form.SelectedRow(kAccountList);
  if (row >= 0) CopyEditsInto(s, row);
}

// Changes the list only; the file keeps the account until the next save, which may come from a
// tick as well as from the save button.
void Qs_DeleteAccountButton_Click(Starter& s) {
  const int row = s.form.SelectedRow(kAccountList);
  if (row >= 0) s.form.DeleteRow(kAccountList, row);
}

// The handlers keep a pointer to the Starter, so it must outlive the form's events. The list has
// two handlers: a toggled check box saves the file at once, a click copies the row into the edits.
void Qs_BindStarterWindow(Starter& s) {
  Starter* p = &s;
  crt::Form& f = s.form;
  f.On(kStarterWindow, crt::Event::Created, [p] { Qs_StarterWindow_Created(*p); });
  f.On(kLoadConfigButton, crt::Event::Click, [p] { Qs_LoadConfigButton_Click(*p); });
  f.On(kSaveConfigButton, crt::Event::Click, [p] { Qs_SaveConfig(*p); });
  f.On(kAccountList, crt::Event::CheckToggled, [p] { Qs_AccountList_SaveEvent(*p); });
  f.On(kAccountList, crt::Event::Click, [p] { Qs_AccountList_PickRow(*p); });
  f.On(kAddAccountButton, crt::Event::Click, [p] { Qs_AddAccountButton_Click(*p); });
  f.On(kModifyAccountButton, crt::Event::Click, [p] { Qs_ModifyAccountButton_Click(*p); });
  f.On(kDeleteAccountButton, crt::Event::Click, [p] { Qs_DeleteAccountButton_Click(*p); });
  f.On(kStartButton, crt::Event::Click, [p] { Qs_StartButton_Click(*p); });
  f.On(kStopButton, crt::Event::Click, [p] { Qs_StopButton_Click(*p); });
  f.On(kShowGamesButton, crt::Event::Click, [p] { Qs_ShowGamesButton_Click(*p); });
  f.On(kHideGamesButton, crt::Event::Click, [p] { Qs_HideGamesButton_Click(*p); });
  f.On(kImportAccountsButton, crt::Event::Click, [p] { Qs_ImportAccountsButton_Click(*p); });
  f.On(kPatchReconnectLineButton, crt::Event::Click, [p] { Qs_PatchReconnectLineButton_Click(*p); });
}
