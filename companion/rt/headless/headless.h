#pragma once
// The headless backend of the companion run time: forms are plain records a test reads and
// drives, the clock is virtual, and processes and foreign windows are fakes.
//
// Time: Wait(s) moves the virtual clock s seconds on, running on the way every task a test
// scheduled for that span (at its time, as if the user had clicked during the wait) and every
// task posted to the window thread. HandlePendingEvents runs the posted tasks and the scheduled
// tasks that are due. Nothing sleeps.
//
// Processes: StartProgram hands out ids from 1001 up and records each start (path, time); a
// started process runs until the test ends it. Ids the test marks as running (any other program)
// run too. Foreign windows: the list the test sets; closing removes a window, show and hide set
// its visibility, and every call is recorded.
//
// Message boxes are recorded and answered from a queue the test fills (an empty queue answers
// Ok, or Yes for a Yes/No box). TCP clients connect to a fake server the test switches on and
// off; their sent bytes are recorded and the test delivers the server's bytes. The process
// count by file name, the program's ending and opened addresses are fakes too.
//
// Threading: the worker of StartWorker runs on a real thread; JoinWorkers waits for it.

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "companion/rt/runtime.h"

namespace crt::headless {

struct Row {
  bool checked = false;
  std::vector<std::string> cells;
};

struct Control {
  explicit Control(ControlLayout layout) : layout(std::move(layout)) {}
  ControlLayout layout;
  std::string text;  // ANSI (Big5) bytes
  bool enabled = true;
  std::vector<Row> rows;  // lists
  int selected = -1;  // lists: the selected row; tab controls: the page shown
};

class HeadlessForm : public Form {
 public:
  explicit HeadlessForm(const FormLayout& layout);

  std::string Text(std::string_view control) const override;
  void SetText(std::string_view control, std::string_view text) override;
  bool IsEnabled(std::string_view control) const override;
  void SetEnabled(std::string_view control, bool enabled) override;
  int RowCount(std::string_view list) const override;
  int AddRow(std::string_view list) override;
  void DeleteRow(std::string_view list, int row) override;
  void DeleteAllRows(std::string_view list) override;
  std::string Cell(std::string_view list, int row, int column) const override;
  void SetCell(std::string_view list, int row, int column, std::string_view text) override;
  bool IsChecked(std::string_view list, int row) const override;
  void SetChecked(std::string_view list, int row, bool checked) override;
  int SelectedRow(std::string_view list) const override;
  void SelectRow(std::string_view list, int row) override;
  std::string TabText(std::string_view tabs, int page) const override;
  void SetTabText(std::string_view tabs, int page, std::string_view text) override;
  int CurrentTab(std::string_view tabs) const override;
  void SetCurrentTab(std::string_view tabs, int page) override;

  // What the user does: a click on a control, a toggle of a row's box (which raises the event).
  void Click(std::string_view control) { Fire(control, Event::Click); }
  void ToggleCheck(std::string_view list, int row);
  // What a list shows in a cell (masked columns as one "*" per character).
  std::string ShownCell(std::string_view list, int row, int column) const;
  const FormLayout& layout() const { return layout_; }
  const Control* Find(std::string_view name) const;

  bool IsVisible() const override { return visible_; }
  void SetVisible(bool visible) override { visible_ = visible; }
  void Minimize() override { minimized_ = true; }
  void Close() override {
    visible_ = false;
    closed_ = true;
  }
  void ShowModal() override;
  bool CutOutline() override;
  bool TrayAvailable() const override { return trayAvailable_; }
  void AddTrayIcon(std::string_view tip) override;
  void RemoveTrayIcon() override { trayIcon_ = false; }
  bool HasTrayIcon() const override { return trayIcon_; }

  // ---- what a test arranges and reads ----
  bool closed() const { return closed_; }
  bool minimized() const { return minimized_; }
  int modalShows() const { return modalShows_; }
  int outlineCuts() const { return outlineCuts_; }
  const std::string& trayTip() const { return trayTip_; }
  void SetTrayAvailable(bool available) { trayAvailable_ = available; }

 private:
  Control* Get(std::string_view name);
  Row* RowOf(std::string_view list, int row);
  const Row* RowOf(std::string_view list, int row) const;
  // The page group box `page` of a tab control.
  const Control* PageOf(std::string_view tabs, int page) const;

  FormLayout layout_;
  std::vector<Control> controls_;
  bool visible_ = true;
  bool closed_ = false;
  bool minimized_ = false;
  int modalShows_ = 0;
  int outlineCuts_ = 0;
  bool trayAvailable_ = true;
  bool trayIcon_ = false;
  std::string trayTip_;
};

// A message box as it was asked for (the caption with the default filled in).
struct MessageRecord {
  std::string text, caption;
  Buttons buttons = Buttons::Ok;
  Icon icon = Icon::None;
  std::size_t gbkFrom = 0;  // where the text's code-page-936 part begins (its size: none)
};

// The fake server the headless TCP clients reach: whether it accepts, the connections made and
// every send, and the open clients (to deliver the server's bytes to).
struct FakeServer {
  bool accepting = false;
  int refuseFirst = 0;  // refuses this many connections before it accepts
  int connectTries = 0;
  std::vector<std::string> connectedTo;  // "host:port" of each successful connection
  std::vector<std::string> sent;
  std::vector<TcpClient*> clients;
};

struct StartRecord {
  std::string path;
  std::int64_t pid = 0;
  std::uint64_t atMs = 0;
};

class HeadlessSystem : public System {
 public:
  HeadlessSystem() = default;
  ~HeadlessSystem() override;

  void Wait(int seconds) override;
  void HandlePendingEvents() override;
  bool Ending() const override { return ending_; }
  void PostToWindowThread(std::function<void()> task) override;
  void StartWorker(std::function<void()> work) override;
  std::string ProgramDir() const override { return programDir_; }
  std::int64_t StartProgram(const std::string& path) override;
  bool IsProcessRunning(std::int64_t pid) override;
  Answer MessageBox(std::string_view text, std::string_view caption, Buttons buttons, Icon icon,
                    std::size_t gbkFrom) override;
  std::unique_ptr<TcpClient> MakeTcpClient() override;
  std::string ProgramFileName() const override { return programFileName_; }
  int CountProcessesNamed(std::string_view fileName) override;
  void EndProgram(int code) override {
    ending_ = true;
    exitCode_ = code;
  }
  void OpenUrl(const std::string& url) override { openedUrls_.push_back(url); }
  std::vector<ForeignWindow> TopLevelWindows() override { return windows_; }
  void PostClose(std::uint64_t window) override;
  void Activate(std::uint64_t window) override;
  void ShowNormal(std::uint64_t window) override;
  void Hide(std::uint64_t window) override;

  // ---- what a test arranges and reads ----
  std::uint64_t NowMs() const { return nowMs_; }
  // Runs `task` when the virtual clock reaches `atMs` (inside a wait, or at the next event
  // handling once it is due).
  void At(std::uint64_t atMs, std::function<void()> task);
  void SetProgramDir(std::string dir) { programDir_ = std::move(dir); }
  void SetEnding(bool ending) { ending_ = ending; }
  void JoinWorkers();
  // Processes: other programs' ids that run, a started one ending, starts that fail.
  void SetRunning(std::int64_t pid, bool running);
  void FailStarts(bool fail) { failStarts_ = fail; }
  const std::vector<StartRecord>& starts() const { return starts_; }
  // Foreign windows and what was done to them ("close 7", "activate 7", "show 7", "hide 7").
  void SetWindows(std::vector<ForeignWindow> windows) { windows_ = std::move(windows); }
  const std::vector<ForeignWindow>& windows() const { return windows_; }
  const std::vector<std::string>& actions() const { return actions_; }
  // Message boxes asked so far, and the answers the next ones give.
  const std::vector<MessageRecord>& messages() const { return messages_; }
  void QueueAnswer(Answer answer) { answers_.push_back(answer); }
  FakeServer& server() { return server_; }
  // Delivers the server's bytes to every connected client.
  void ServerSends(std::string_view bytes);
  // Processes by executable file name (besides this program, which counts itself once).
  void SetProgramFileName(std::string name) { programFileName_ = std::move(name); }
  void SetOtherProcesses(std::string name, int count) { otherProcesses_[std::move(name)] = count; }
  int exitCode() const { return exitCode_; }
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }

 private:
  struct Timed {
    std::uint64_t atMs;
    std::uint64_t order;
    std::function<void()> task;
  };
  void RunPosted();
  bool RunOneDue(std::uint64_t untilMs);
  ForeignWindow* FindWindow(std::uint64_t id);

  std::uint64_t nowMs_ = 0;
  std::uint64_t order_ = 0;
  std::vector<Timed> timed_;
  std::mutex postedLock_;
  std::vector<std::function<void()>> posted_;
  std::vector<std::thread> workers_;
  bool ending_ = false;
  std::string programDir_ = ".";
  std::set<std::int64_t> running_;
  std::int64_t nextPid_ = 1001;
  bool failStarts_ = false;
  std::vector<StartRecord> starts_;
  std::vector<ForeignWindow> windows_;
  std::vector<std::string> actions_;
  std::vector<MessageRecord> messages_;
  std::vector<Answer> answers_;
  FakeServer server_;
  std::string programFileName_ = "program";
  std::map<std::string, int> otherProcesses_;
  int exitCode_ = -1;
  std::vector<std::string> openedUrls_;
};

class HeadlessBackend : public Backend {
 public:
  std::unique_ptr<Form> MakeForm(const FormLayout& layout) override { return std::make_unique<HeadlessForm>(layout); }
  HeadlessSystem& system() override { return system_; }

 private:
  HeadlessSystem system_;
};

// The number of characters of an ANSI (Big5) text: a lead byte and its trail byte count once.
std::size_t CharacterCount(std::string_view ansi);

}  // namespace crt::headless
