#pragma once
// The companion programs' window-and-control run time: forms made of named controls (labels,
// edit boxes, push buttons, a report-style list view with check boxes, picture buttons, a
// progress bar, browser frames, read-only text boxes), events bound per control, skinned forms
// (a background picture whose key colour cuts the window's outline), a notification-area icon,
// and the system services the programs call (message-aware waits, a start-up worker, message
// boxes, a TCP client, starting programs, the process tests, opening a web page, and the other
// programs' top-level windows). The ZIP archive control is companion/rt/zip.h.
//
// The programs' own code sees only this header. Two backends implement it:
//   - headless (companion/rt/headless/headless.h): controls are plain records, tests fire the events, the
//     clock is virtual (a five-second wait returns at once with the clock five seconds on), and
//     processes and foreign windows are fakes the test arranges;
//   - Qt 6 Widgets (companion/rt/qt/), with the X11 window control of companion/rt/x11/, for the
//     real programs.
//
// A whole window, as a program writes it:
//
//   const crt::FormLayout kLayout{"Demo", "demo", 50, 50, 300, 120, {
//       {"NameEdit", crt::Kind::Edit, 0, 0, 200, 24},
//       {"AddButton", crt::Kind::Button, 200, 0, 100, 24, "Add"},
//       {"Names", crt::Kind::List, 0, 24, 300, 96, "", {{"On", 40}, {"Name", 200}}}}};
//   std::unique_ptr<crt::Form> form = backend.MakeForm(kLayout);
//   form->On("AddButton", crt::Event::Click, [&] {
//     const int row = form->AddRow("Names");
//     form->SetCell("Names", row, 1, form->Text("NameEdit"));
//   });
//
// Texts cross this interface as the program's 8-bit ANSI texts (Big5 bytes); the Qt backend
// converts at the screen. Every call is made on the window's thread, except
// System::PostToWindowThread, which any thread may call.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace crt {

enum class Kind {
  Label,          // transparent: the form's background shows through
  Edit,
  PasswordEdit,
  Button,
  List,
  PictureButton,  // drawn from its picture: three frames side by side (normal, hovered, pressed)
  ProgressBar,    // empty until moved
  Browser,        // a browser frame: its text is the address it shows (a stand-in names it)
  TextBox,        // multi-line, read-only
  Tabs,           // a tab control: its pages are the group boxes placed in it, in layout order
  GroupBox        // a framed box; placed in a tab control it is a page, its text the tab's caption
};

// The code page of a text's bytes. The programs' texts are Big5; a few (the launcher's
// password-change page, the default message-box caption, a closing character here and there)
// are stored in code page 936.
enum class CodePage { Big5, Gbk };

// What a text of the programs reads as on the screen (UTF-8). GBK texts are decoded as GBK. Big5
// texts are decoded as Big5, except that the programs write their full-width "！", "？" and "："
// as the code-page-936 pairs A3 A1, A3 BF and A3 BA (in Big5 the letters "ㄐ", "ˋ", "ㄩ"): those
// pairs show as the marks they stand for. The bytes themselves are never changed.
std::string ShownText(std::string_view bytes, CodePage codePage);
// The same reading for a text written in the source (UTF-8) as the Big5 it stands for: its
// "ㄐ", "ˋ" and "ㄩ" show as "！", "？" and "：".
std::string ShownSourceText(std::string_view utf8);
// The bytes of a shown text in a code page: the reverse of ShownText for texts typed on the screen.
std::string StoredText(std::string_view utf8, CodePage codePage);

// The key colour of a form that is not cut.
inline constexpr std::uint32_t kNoKeyColour = 0xFFFFFFFFu;

struct ColumnLayout {
  ColumnLayout(std::string header, int width, bool masked = false)
      : header(std::move(header)), width(width), masked(masked) {}
  std::string header;  // UTF-8 source text, like every text of a layout
  int width = 0;
  bool masked = false;  // shown as one "*" per character; the cell keeps the real text
};

struct ControlLayout {
  ControlLayout(std::string name, Kind kind, int x, int y, int w, int h, std::string text = {},
              std::vector<ColumnLayout> columns = {}, std::string picture = {}, std::string parent = {},
              CodePage codePage = CodePage::Big5)
      : name(std::move(name)), kind(kind), x(x), y(y), w(w), h(h), text(std::move(text)), columns(std::move(columns)),
        picture(std::move(picture)), parent(std::move(parent)), codePage(codePage) {}
  std::string name;
  Kind kind = Kind::Label;
  int x = 0, y = 0, w = 0, h = 0;
  std::string text;  // UTF-8 source text (labels, buttons, an edit's first text)
  std::vector<ColumnLayout> columns;  // lists: column 0 carries each row's check box
  std::string picture;  // picture buttons: the picture's file, in the form's picture folder
  // The group box or tab control the control sits in (x and y then count from its corner; a
  // page of a tab control sits below the tabs); empty: the form. Containers come before the
  // controls they hold.
  std::string parent;
  // The code page of the texts the program writes into the control and reads back from it.
  CodePage codePage = CodePage::Big5;
};

struct FormLayout {
  FormLayout(std::string name, std::string title, int x, int y, int w, int h, std::vector<ControlLayout> controls,
             std::string background = {}, std::uint32_t keyColour = kNoKeyColour)
      : name(std::move(name)), title(std::move(title)), x(x), y(y), w(w), h(h), controls(std::move(controls)),
        background(std::move(background)), keyColour(keyColour) {}
  std::string name;
  std::string title;  // UTF-8
  int x = 0, y = 0, w = 0, h = 0;
  std::vector<ControlLayout> controls;
  // Skinned forms: the background picture (a file in the picture folder the backend was given)
  // and the colour (0xRRGGBB) whose pixels CutOutline leaves out of the window.
  std::string background;
  std::uint32_t keyColour = kNoKeyColour;
};

enum class Event {
  Created,      // the form itself, once it is shown
  Click,        // a button pressed, or a mouse click on a list
  CheckToggled,  // a list row's check box changed by the user (mouse or space key)
  // The form's notification-area icon: a left click (button released), a left double click,
  // a right click or the context-menu request.
  TrayClick,
  TrayDoubleClick,
  TrayContext
};

// A form's controls by name. Rows and cells out of range read as empty texts and unticked,
// and writes to them do nothing (a row deleted under a running loop stays harmless).
class Form {
 public:
  virtual ~Form() = default;

  virtual std::string Text(std::string_view control) const = 0;
  virtual void SetText(std::string_view control, std::string_view text) = 0;
  virtual bool IsEnabled(std::string_view control) const = 0;
  virtual void SetEnabled(std::string_view control, bool enabled) = 0;

  virtual int RowCount(std::string_view list) const = 0;
  // Appends an unticked row of empty cells; answers its index.
  virtual int AddRow(std::string_view list) = 0;
  virtual void DeleteRow(std::string_view list, int row) = 0;
  virtual void DeleteAllRows(std::string_view list) = 0;
  virtual std::string Cell(std::string_view list, int row, int column) const = 0;
  virtual void SetCell(std::string_view list, int row, int column, std::string_view text) = 0;
  virtual bool IsChecked(std::string_view list, int row) const = 0;
  // Changes the box without raising CheckToggled (only the user's toggles raise it).
  virtual void SetChecked(std::string_view list, int row, bool checked) = 0;
  // The selected row, -1 when none.
  virtual int SelectedRow(std::string_view list) const = 0;
  virtual void SelectRow(std::string_view list, int row) = 0;

  // Tab controls: a page's caption (ANSI; the page group box's text), and the page shown.
  // Pages out of range read empty and ignore writes.
  virtual std::string TabText(std::string_view tabs, int page) const = 0;
  virtual void SetTabText(std::string_view tabs, int page, std::string_view text) = 0;
  virtual int CurrentTab(std::string_view tabs) const = 0;
  virtual void SetCurrentTab(std::string_view tabs, int page) = 0;

  // The form's window. Hidden forms keep their controls; Close ends the form (closing the
  // program's last shown form ends the program). Minimize iconifies the window.
  virtual bool IsVisible() const = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void Minimize() = 0;
  virtual void Close() = 0;
  // Shows the form as a modal window and raises its Created event; the backend answers when
  // the window is closed (the headless one at once, the test then drives the open form).
  virtual void ShowModal() = 0;
  // Cuts the window's outline from the layout's background picture: pixels of the key colour
  // are left out. False when the form has no background picture or key colour.
  virtual bool CutOutline() = 0;

  // The notification-area icon of the form (its events are the form's Tray* events). Where the
  // desktop has no notification area TrayAvailable is false and an added icon is never seen.
  virtual bool TrayAvailable() const = 0;
  virtual void AddTrayIcon(std::string_view tip) = 0;  // tip: ANSI text
  virtual void RemoveTrayIcon() = 0;
  virtual bool HasTrayIcon() const = 0;

  // Binds the handler of a control's event (one per pair; a later one replaces it). The
  // form's own events use the form's name.
  void On(std::string_view control, Event event, std::function<void()> handler) {
    handlers_[{std::string(control), event}] = std::move(handler);
  }
  // Runs the bound handler, if any: what the backend does when the event happens (and what a
  // headless test does to make it happen).
  void Fire(std::string_view control, Event event) {
    auto it = handlers_.find({std::string(control), event});
    if (it == handlers_.end()) return;
    std::function<void()> handler = it->second;  // the handler may rebind itself
    handler();
  }

 private:
  std::map<std::pair<std::string, Event>, std::function<void()>> handlers_;
};

// Another program's top-level window as the desktop lists it.
struct ForeignWindow {
  std::uint64_t id = 0;
  std::string className;     // the class (X11: WM_CLASS class, then instance, joined by "\n")
  std::string title;         // UTF-8
  bool visible = false;      // shown on the screen now
  bool hasParent = false;    // owned by another window (X11: WM_TRANSIENT_FOR)
  bool standardDialog = false;  // a message-box style dialog (X11: window type DIALOG)
  std::int64_t pid = 0;      // the owning process, 0 when unknown
};

// A TCP client connection. Connect replaces any earlier connection and answers once the
// connection is made or has failed (a refused or unreachable server fails within seconds).
// Received bytes arrive through the window's event handling, one handler call per read.
class TcpClient {
 public:
  virtual ~TcpClient() = default;
  virtual bool Connect(const std::string& host, int port) = 0;
  virtual bool Connected() const = 0;
  // One write of the bytes as they are; false when not connected or the write failed.
  virtual bool Send(std::string_view bytes) = 0;
  void OnData(std::function<void(std::string_view)> handler) { onData_ = std::move(handler); }
  // What the backend does when bytes arrive.
  void Deliver(std::string_view bytes) {
    if (onData_) onData_(bytes);
  }

 private:
  std::function<void(std::string_view)> onData_;
};

enum class Buttons { Ok, YesNo };
enum class Icon { None, Exclamation };
enum class Answer { Ok, Yes, No };

// The caption of a message box that has none of its own: "信息：" in code page 936 (kept as
// these bytes, whatever the screen makes of them).
inline std::string DefaultCaption() { return "\xD0\xC5\xCF\xA2\xA3\xBA"; }

// The services beside the forms.
class System {
 public:
  virtual ~System() = default;

  // Waits `seconds` while the window keeps handling its events (clicks run inside the wait);
  // 0 or less returns at once. Returns early only when the program is ending.
  virtual void Wait(int seconds) = 0;
  // Handles every event that is waiting, then returns.
  virtual void HandlePendingEvents() = 0;
  // True once the program is ending (its window closed): loops stop.
  virtual bool Ending() const = 0;

  // Runs `task` on the window's thread, soon (from any thread).
  virtual void PostToWindowThread(std::function<void()> task) = 0;
  // Runs `work` on a thread of its own (the start-up load).
  virtual void StartWorker(std::function<void()> work) = 0;

  // The directory of the program (the game directory).
  virtual std::string ProgramDir() const = 0;
  // Starts the program at `path` with no arguments, its directory as its current directory,
  // without waiting; answers its process id, 0 when it could not start.
  virtual std::int64_t StartProgram(const std::string& path) = 0;
  // The process test: 0 never runs.
  virtual bool IsProcessRunning(std::int64_t pid) = 0;

  // A message box modal to the program; texts are ANSI, an empty caption shows DefaultCaption()
  // (code page 936), a caption of the program's own is Big5. The text is Big5 up to byte
  // `gbkFrom` and code page 936 from there on (a text that ends in a character of code page 936).
  virtual Answer MessageBox(std::string_view text, std::string_view caption, Buttons buttons, Icon icon,
                            std::size_t gbkFrom = std::string_view::npos) = 0;
  // A new TCP client whose data events run on the window's thread.
  virtual std::unique_ptr<TcpClient> MakeTcpClient() = 0;
  // The file name (no directory) of this program's executable, and how many running processes
  // run an executable of exactly that file name (this one included).
  virtual std::string ProgramFileName() const = 0;
  virtual int CountProcessesNamed(std::string_view fileName) = 0;
  // Ends the program at once with the exit code (the window's loop returns it).
  virtual void EndProgram(int code) = 0;
  // Opens the address in the desktop's web browser (never through a shell).
  virtual void OpenUrl(const std::string& url) = 0;

  // The desktop's top-level windows in their order.
  virtual std::vector<ForeignWindow> TopLevelWindows() = 0;
  virtual void PostClose(std::uint64_t window) = 0;
  virtual void Activate(std::uint64_t window) = 0;
  virtual void ShowNormal(std::uint64_t window) = 0;
  virtual void Hide(std::uint64_t window) = 0;
};

// Makes forms: each backend has one.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::unique_ptr<Form> MakeForm(const FormLayout& layout) = 0;
  virtual System& system() = 0;
};

// Walks `directory` depth first: calls `visit(dir, name)` for every regular file of it whose name
// matches `mask` ("*" any run of characters, "?" one; ASCII letters in either case), `dir`
// ending in "/", then walks each subdirectory whose name does not begin with ".", calling
// `afterEntry` after each of those entries whether walked or not. Directory links are never
// followed (a link can make the walk loop) and linked files are not visited. The order is the
// order the system lists them in. A directory that cannot be opened is left out.
void WalkFiles(const std::string& directory, std::string_view mask,
               const std::function<void(const std::string& dir, const std::string& name)>& visit,
               const std::function<void()>& afterEntry);

// Text helpers shared by the programs (integers: os::LeadingInteger, engine/platform/os/numbers.h,
// the reader the client uses for the same files).
// A text read as a decimal number with an optional fraction ("2.5"); not a number reads 0.
double ReadNumber(std::string_view text);

}  // namespace crt
