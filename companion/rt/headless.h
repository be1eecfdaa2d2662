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
// Threading: the worker of StartWorker runs on a real thread; JoinWorkers waits for it.

#include <cstdint>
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
  int selected = -1;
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

  // What the user does: a click on a control, a toggle of a row's box (which raises the event).
  void Click(std::string_view control) { Fire(control, Event::Click); }
  void ToggleCheck(std::string_view list, int row);
  // What a list shows in a cell (masked columns as one "*" per character).
  std::string ShownCell(std::string_view list, int row, int column) const;
  const FormLayout& layout() const { return layout_; }
  const Control* Find(std::string_view name) const;

 private:
  Control* Get(std::string_view name);
  Row* RowOf(std::string_view list, int row);
  const Row* RowOf(std::string_view list, int row) const;

  FormLayout layout_;
  std::vector<Control> controls_;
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
