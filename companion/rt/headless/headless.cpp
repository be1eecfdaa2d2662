/*
 * Runs the companion's forms, message boxes, timers, processes, foreign windows and TCP
 * connections entirely in memory, so that a test can drive them and read what happened. A form
 * copies its layout into a list of controls, and its accessors look controls up there by name,
 * with unknown names giving a default or doing nothing. The system keeps a virtual clock that
 * moves only as Wait and the timed tasks advance it; HandlePendingEvents and Wait run the posted
 * and timed tasks on the calling thread. Workers are real threads, and the posted queue is the one
 * they share with that thread under a lock.
 */
#include "companion/rt/headless/headless.h"

#include <algorithm>

#include "engine/platform/os/text.h"

namespace crt::headless {

// Each pass of the loop counts one character, whether it moves on by one byte or two. A lead byte,
// its trail byte and a letter give 2; a lead byte at the very end has no partner and counts as
// one, so the index never passes the end.
std::size_t CharacterCount(std::string_view ansi) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < ansi.size(); ++n)
    i += os::IsLeadByte(static_cast<unsigned char>(ansi[i])) && i + 1 < ansi.size() ? 2 : 1;
  return n;
}

// ---- forms ----

HeadlessForm::HeadlessForm(const FormLayout& layout) : layout_(layout) {
  // Controls are stored in layout order, which PageOf relies on to number the pages of a tab
  // control.
  for (const ControlLayout& c : layout.controls) {
    Control control{c};
    control.text = StoredText(c.text, c.codePage);
    // A tab control starts on its first page, so CurrentTab answers 0 before anything is selected.
    if (c.kind == Kind::Tabs) control.selected = 0;
    controls_.push_back(std::move(control));
  }
}

// Pages are the group boxes whose parent is the tab control, numbered from 0 in layout order. The
// countdown sits last in the condition, so only matching boxes use it up: for page 1 the first box
// lowers it to 0 and the second is returned. Null for a negative or too large page, or a name that
// is not a tab control.
const Control* HeadlessForm::PageOf(std::string_view tabs, int page) const {
  const Control* t = Find(tabs);
  if (t == nullptr || t->layout.kind != Kind::Tabs || page < 0) return nullptr;
  for (const Control& c : controls_)
    if (c.layout.kind == Kind::GroupBox && c.layout.parent == tabs && page-- == 0) return &c;
  return nullptr;
}

std::string HeadlessForm::TabText(std::string_view tabs, int page) const {
  const Control* c = PageOf(tabs, page);
  return c ? c->text : std::string();
}

void HeadlessForm::SetTabText(std::string_view tabs, int page, std::string_view text) {
  // PageOf hands out a const pointer only because it is shared with the const readers; the control
  // belongs to this non-const form.
  if (const Control* c = PageOf(tabs, page)) const_cast<Control*>(c)->text = text;
}

int HeadlessForm::CurrentTab(std::string_view tabs) const {
  const Control* t = Find(tabs);
  return t != nullptr && t->layout.kind == Kind::Tabs ? t->selected : -1;
}

void HeadlessForm::SetCurrentTab(std::string_view tabs, int page) {
  // PageOf doubles as the range check, and once it has found a page the tab control exists, so Get
  // cannot return null here. A bad page leaves the selection as it was.
  if (PageOf(tabs, page) != nullptr) Get(tabs)->selected = page;
}

// The first control with the name wins if a layout repeats one.
const Control* HeadlessForm::Find(std::string_view name) const {
  for (const Control& c : controls_)
    if (c.layout.name == name) return &c;
  return nullptr;
}

Control* HeadlessForm::Get(std::string_view name) { return const_cast<Control*>(Find(name)); }

std::string HeadlessForm::Text(std::string_view control) const {
  const Control* c = Find(control);
  return c ? c->text : std::string();
}

void HeadlessForm::SetText(std::string_view control, std::string_view text) {
  if (Control* c = Get(control)) c->text = text;
}

bool HeadlessForm::IsEnabled(std::string_view control) const {
  const Control* c = Find(control);
  return c != nullptr && c->enabled;
}

void HeadlessForm::SetEnabled(std::string_view control, bool enabled) {
  if (Control* c = Get(control)) c->enabled = enabled;
}

int HeadlessForm::RowCount(std::string_view list) const {
  const Control* c = Find(list);
  return c ? static_cast<int>(c->rows.size()) : 0;
}

int HeadlessForm::AddRow(std::string_view list) {
  Control* c = Get(list);
  if (c == nullptr) return -1;
  Row row;
  // A row gets one empty cell per layout column here and never grows later, so SetCell ignores
  // columns the layout does not have.
  row.cells.resize(c->layout.columns.size());
  c->rows.push_back(std::move(row));
  return static_cast<int>(c->rows.size()) - 1;
}

void HeadlessForm::DeleteRow(std::string_view list, int row) {
  Control* c = Get(list);
  if (c == nullptr || row < 0 || row >= static_cast<int>(c->rows.size())) return;
  c->rows.erase(c->rows.begin() + row);
  // The selection stays with its row, not its index: with row 3 selected, deleting row 1 moves it
  // to 2, and deleting row 3 itself clears it.
  if (c->selected == row) c->selected = -1;
  else if (c->selected > row) --c->selected;
}

void HeadlessForm::DeleteAllRows(std::string_view list) {
  if (Control* c = Get(list)) {
    c->rows.clear();
    c->selected = -1;
  }
}

Row* HeadlessForm::RowOf(std::string_view list, int row) {
  // The cast to const picks the other overload; without it this function would call itself
  // forever.
  return const_cast<Row*>(static_cast<const HeadlessForm*>(this)->RowOf(list, row));
}

// The pointer leads into the list's row vector, so it must not be kept across adding or deleting
// rows.
const Row* HeadlessForm::RowOf(std::string_view list, int row) const {
  const Control* c = Find(list);
  if (c == nullptr || row < 0 || row >= static_cast<int>(c->rows.size())) return nullptr;
  return &c->rows[static_cast<std::size_t>(row)];
}

std::string HeadlessForm::Cell(std::string_view list, int row, int column) const {
  const Row* r = RowOf(list, row);
  if (r == nullptr || column < 0 || column >= static_cast<int>(r->cells.size())) return {};
  return r->cells[static_cast<std::size_t>(column)];
}

void HeadlessForm::SetCell(std::string_view list, int row, int column, std::string_view text) {
  Row* r = RowOf(list, row);
  if (r == nullptr || column < 0 || column >= static_cast<int>(r->cells.size())) return;
  r->cells[static_cast<std::size_t>(column)] = text;
}

bool HeadlessForm::IsChecked(std::string_view list, int row) const {
  const Row* r = RowOf(list, row);
  return r != nullptr && r->checked;
}

void HeadlessForm::SetChecked(std::string_view list, int row, bool checked) {
  // Sets the box without raising an event, unlike ToggleCheck, which plays the user.
  if (Row* r = RowOf(list, row)) r->checked = checked;
}

int HeadlessForm::SelectedRow(std::string_view list) const {
  const Control* c = Find(list);
  return c ? c->selected : -1;
}

void HeadlessForm::SelectRow(std::string_view list, int row) {
  Control* c = Get(list);
  if (c == nullptr) return;
  // An index outside the list clears the selection instead of keeping the old one.
  c->selected = row >= 0 && row < static_cast<int>(c->rows.size()) ? row : -1;
}

void HeadlessForm::ToggleCheck(std::string_view list, int row) {
  Row* r = RowOf(list, row);
  if (r == nullptr) return;
  // The box flips before the event fires, so a handler reads the new state. The row pointer is not
  // used after that, which lets a handler delete the row.
  r->checked = !r->checked;
  Fire(list, Event::CheckToggled);
}

std::string HeadlessForm::ShownCell(std::string_view list, int row, int column) const {
  const Control* c = Find(list);
  const std::string text = Cell(list, row, column);
  if (c != nullptr && column >= 0 && column < static_cast<int>(c->layout.columns.size()) &&
      c->layout.columns[static_cast<std::size_t>(column)].masked)
    return std::string(CharacterCount(text), '*');
  return text;
}

// There is no modal loop: the call returns once the Created event has been handled. The flags are
// set first, so what a handler does to them is not overwritten.
void HeadlessForm::ShowModal() {
  ++modalShows_;
  visible_ = true;
  closed_ = false;
  Fire(layout_.name, Event::Created);
}

bool HeadlessForm::CutOutline() {
  // A cut counts only when the layout has both a background and a key colour.
  if (layout_.background.empty() || layout_.keyColour == kNoKeyColour) return false;
  ++outlineCuts_;
  return true;
}

void HeadlessForm::AddTrayIcon(std::string_view tip) {
  trayIcon_ = true;
  trayTip_ = tip;
}

// ---- system ----

namespace {

class HeadlessTcp : public TcpClient {
 public:
  // The client enters itself in the server's list by plain pointer and takes itself out on
  // destruction, so the server must outlive it and the client must stay at one address.
  explicit HeadlessTcp(FakeServer& server) : server_(server) { server_.clients.push_back(this); }
  ~HeadlessTcp() override {
    server_.clients.erase(std::remove(server_.clients.begin(), server_.clients.end(), this), server_.clients.end());
  }
  bool Connect(const std::string& host, int port) override {
    ++server_.connectTries;
    // The outcome is decided before the refusal counter drops: with refuseFirst at 2, the first
    // two tries fail and the third connects if the server accepts. Tries made while it is not
    // accepting use up refusals too.
    connected_ = server_.accepting && server_.refuseFirst <= 0;
    if (server_.refuseFirst > 0) --server_.refuseFirst;
    if (connected_) server_.connectedTo.push_back(host + ":" + std::to_string(port));
    return connected_;
  }
  bool Connected() const override { return connected_; }
  bool Send(std::string_view bytes) override {
    if (!connected_) return false;
    server_.sent.emplace_back(bytes);
    return true;
  }

 private:
  FakeServer& server_;
  bool connected_ = false;
};

}  // namespace

Answer HeadlessSystem::MessageBox(std::string_view text, std::string_view caption, Buttons buttons, Icon icon,
                                  std::size_t gbkFrom) {
  // The box is recorded before an answer is chosen. An offset beyond the text is cut to its
  // length, meaning no part of the text lies after it.
  messages_.push_back(MessageRecord{std::string(text), caption.empty() ? DefaultCaption() : std::string(caption),
                                    buttons, icon, std::min(gbkFrom, text.size())});
  // Prepared answers are used up in order, one per box; once they run out, a yes/no box gets Yes
  // and the others Ok.
  if (!answers_.empty()) {
    const Answer a = answers_.front();
    answers_.erase(answers_.begin());
    return a;
  }
  return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
}

std::unique_ptr<TcpClient> HeadlessSystem::MakeTcpClient() { return std::make_unique<HeadlessTcp>(server_); }

void HeadlessSystem::ServerSends(std::string_view bytes) {
  // The loop runs over a copy because a delivery may create a client, which would change the
  // registered list under the iteration. Such a client does not get these bytes.
  const std::vector<TcpClient*> open = server_.clients;
  for (TcpClient* c : open)
    if (c->Connected()) c->Deliver(bytes);
}

int HeadlessSystem::CountProcessesNamed(std::string_view fileName) {
  // The program itself counts as one running process under its own file name, on top of those set
  // for that name.
  int n = fileName == programFileName_ ? 1 : 0;
  auto it = otherProcesses_.find(std::string(fileName));
  return n + (it == otherProcesses_.end() ? 0 : it->second);
}

// Destroying a std::thread that is still joinable ends the process, so the workers are waited for
// first.
HeadlessSystem::~HeadlessSystem() { JoinWorkers(); }

void HeadlessSystem::At(std::uint64_t atMs, std::function<void()> task) {
  // The running number keeps tasks set for the same time in the order they were added.
  timed_.push_back(Timed{atMs, order_++, std::move(task)});
}

void HeadlessSystem::PostToWindowThread(std::function<void()> task) {
  std::lock_guard<std::mutex> hold(postedLock_);
  posted_.push_back(std::move(task));
}

void HeadlessSystem::StartWorker(std::function<void()> work) { workers_.emplace_back(std::move(work)); }

// Only waits for the threads; tasks they posted stay queued until the next HandlePendingEvents or
// Wait.
void HeadlessSystem::JoinWorkers() {
  for (std::thread& t : workers_)
    if (t.joinable()) t.join();
  workers_.clear();
}

void HeadlessSystem::RunPosted() {
  for (;;) {
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard<std::mutex> hold(postedLock_);
      // The queue is swapped out under the lock and run without it, so a task can post again
      // without deadlock. What it posts is picked up by the next round, so a task that keeps
      // posting itself would never let this return.
      batch.swap(posted_);
    }
    if (batch.empty()) return;
    for (auto& task : batch) task();
  }
}

// Runs the earliest task due by `untilMs` (moving the clock to its time); false when none.
bool HeadlessSystem::RunOneDue(std::uint64_t untilMs) {
  auto best = timed_.end();
  for (auto it = timed_.begin(); it != timed_.end(); ++it)
    if (it->atMs <= untilMs && (best == timed_.end() || it->atMs < best->atMs ||
                                (it->atMs == best->atMs && it->order < best->order)))
      best = it;
  if (best == timed_.end()) return false;
  // The task is moved out and its entry erased before it runs. It may call At, which can
  // invalidate the iterator, or wait itself, which would otherwise find the same entry again.
  std::function<void()> task = std::move(best->task);
  // An overdue task does not turn the clock back: one set for 3000 and run at 5000 sees 5000.
  nowMs_ = std::max(nowMs_, best->atMs);
  timed_.erase(best);
  task();
  return true;
}

void HeadlessSystem::HandlePendingEvents() {
  // Posted tasks go first and are drained again after each timed one. The limit is the current
  // time, so handling events does not itself advance the clock.
  RunPosted();
  while (RunOneDue(nowMs_)) RunPosted();
}

void HeadlessSystem::Wait(int seconds) {
  // A wait of zero seconds, or one begun while ending, runs nothing, not even posted tasks.
  if (seconds <= 0 || ending_) return;
  const std::uint64_t until = nowMs_ + static_cast<std::uint64_t>(seconds) * 1000u;
  RunPosted();
  // A task run inside the wait may wait itself (a nested loop); the clock never goes back.
  while (!ending_ && RunOneDue(until)) RunPosted();
  // Covers the rest of the span after the last task, also when ending stopped the loop. From 2000,
  // Wait(3) ends at 5000; if a nested wait already reached 6000, it stays there.
  nowMs_ = std::max(nowMs_, until);
}

std::int64_t HeadlessSystem::StartProgram(const std::string& path) {
  if (failStarts_) {
    // A failed start is still recorded, with id 0, and uses up no process id. IsProcessRunning
    // treats 0 as not running.
    starts_.push_back(StartRecord{path, 0, nowMs_});
    return 0;
  }
  const std::int64_t pid = nextPid_++;
  running_.insert(pid);
  starts_.push_back(StartRecord{path, pid, nowMs_});
  return pid;
}

bool HeadlessSystem::IsProcessRunning(std::int64_t pid) { return pid != 0 && running_.count(pid) != 0; }

void HeadlessSystem::SetRunning(std::int64_t pid, bool running) {
  if (running) running_.insert(pid);
  else running_.erase(pid);
}

ForeignWindow* HeadlessSystem::FindWindow(std::uint64_t id) {
  for (ForeignWindow& w : windows_)
    if (w.id == id) return &w;
  return nullptr;
}

void HeadlessSystem::PostClose(std::uint64_t window) {
  // The request is recorded even when no window has this id; the same holds for show and hide.
  actions_.push_back("close " + std::to_string(window));
  windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [&](const ForeignWindow& w) { return w.id == window; }),
                 windows_.end());
}

void HeadlessSystem::Activate(std::uint64_t window) { actions_.push_back("activate " + std::to_string(window)); }

void HeadlessSystem::ShowNormal(std::uint64_t window) {
  actions_.push_back("show " + std::to_string(window));
  if (ForeignWindow* w = FindWindow(window)) w->visible = true;
}

void HeadlessSystem::Hide(std::uint64_t window) {
  actions_.push_back("hide " + std::to_string(window));
  if (ForeignWindow* w = FindWindow(window)) w->visible = false;
}

}  // namespace crt::headless
