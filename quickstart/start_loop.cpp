// The start loop (one client per ticked row, restarted when it ends) and the control of the
// clients' windows. Every wait keeps the window handling its events, so the buttons stay usable
// while the loop runs, and a click may change the list in the middle of a pass.

#include "engine/platform/os/numbers.h"
#include "quickstart/starter.h"

namespace {

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool ContainsNoCase(std::string_view text, std::string_view part) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < part.size() && lower(text[i + k]) == lower(part[k])) ++k;
    if (k == part.size()) return true;
  }
  return false;
}

// A window's class text holds the class and the instance name, one a line.
bool ClassNamed(const crt::ForeignWindow& w, std::string_view name) {
  std::string_view rest = w.className;
  while (!rest.empty()) {
    const std::size_t nl = rest.find('\n');
    if (rest.substr(0, nl) == name) return true;
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  return false;
}

std::int64_t RowPid(Starter& s, int row) { return os::LeadingInteger(s.form.Cell(kAccountList, row, kColPid)); }

void CloseErrorDialogs(Starter& s) {
  std::vector<crt::ForeignWindow> dialogs;
  for (const crt::ForeignWindow& w : s.sys.TopLevelWindows()) {
    if (w.standardDialog || ContainsNoCase(w.className, "#32770")) dialogs.push_back(w);
    s.sys.HandlePendingEvents();
  }
  for (const crt::ForeignWindow& w : dialogs)
    if (Contains(w.title, "rror") || Contains(w.title, kClientProgram)) s.sys.PostClose(w.id);
}

// The client's main window: visible, not owned, of the process, of the client's class.
void ActivateClientWindow(Starter& s, std::int64_t pid) {
  for (const crt::ForeignWindow& w : s.sys.TopLevelWindows()) {
    if (!w.visible) continue;
    if (!w.hasParent && w.pid == pid && Contains(w.className, kClientWindowClass)) {
      s.sys.Activate(w.id);
      return;
    }
    s.sys.HandlePendingEvents();
  }
}

}  // namespace

void Qs_Wait(Starter& s, int seconds) { s.sys.Wait(seconds); }

std::int64_t Qs_CreateGameProcess(Starter& s, const std::string& path) { return s.sys.StartProgram(path); }

void Qs_LaunchPass(Starter& s) {
  const int rows = s.form.RowCount(kAccountList);
  for (int row = 0; row < rows; ++row) {
    if (s.form.IsChecked(kAccountList, row) && !Qs_ProcessExists(s, RowPid(s, row))) {
      const std::int64_t pid = Qs_CreateGameProcess(s, s.sys.ProgramDir() + "/" + kClientProgram);
      s.form.SetCell(kAccountList, row, kColPid, std::to_string(pid));
    }
    Qs_Wait(s, os::LeadingInteger(s.form.Text(kDelayEdit)));
    s.sys.HandlePendingEvents();
  }
}

void Qs_WatchPass(Starter& s) {
  CloseErrorDialogs(s);
  const int rows = s.form.RowCount(kAccountList);
  for (int row = 0; row < rows; ++row) {
    if (s.form.IsChecked(kAccountList, row) && Qs_ProcessExists(s, RowPid(s, row)) &&
        s.form.Cell(kAccountList, row, kColActive) != "0") {
      ActivateClientWindow(s, RowPid(s, row));
      Qs_Wait(s, 2);
      s.form.SetCell(kAccountList, row, kColActive, "1");
    }
    if (!Qs_ProcessExists(s, RowPid(s, row))) {
      Qs_Wait(s, 3);
      s.form.SetCell(kAccountList, row, kColPid, "0");
    }
    Qs_Wait(s, 2);
    s.sys.HandlePendingEvents();
  }
  Qs_Wait(s, 2);
  s.sys.HandlePendingEvents();
}

void Qs_StartButton_Click(Starter& s) {
  s.form.SetEnabled(kStartButton, false);
  ++s.loopDepth;
  while (!s.form.IsEnabled(kStartButton) && !s.sys.Ending()) {
    Qs_LaunchPass(s);
    Qs_WatchPass(s);
  }
  --s.loopDepth;
}

void Qs_StopButton_Click(Starter& s) { s.form.SetEnabled(kStartButton, true); }

std::vector<std::uint64_t> Qs_FindWindowsByClass(Starter& s, std::string_view className) {
  std::vector<std::uint64_t> found;
  for (const crt::ForeignWindow& w : s.sys.TopLevelWindows())
    if (ClassNamed(w, className)) found.push_back(w.id);
  return found;
}

void Qs_ShowGamesButton_Click(Starter& s) {
  for (std::uint64_t w : Qs_FindWindowsByClass(s, kClientWindowClass)) s.sys.ShowNormal(w);
}

void Qs_HideGamesButton_Click(Starter& s) {
  for (std::uint64_t w : Qs_FindWindowsByClass(s, kClientWindowClass)) s.sys.Hide(w);
}
