// Headless main window: everything is recorded in memory, messages come from tests.
#include <algorithm>
#include <vector>

#include "engine/platform/os/time.h"
#include "engine/platform/os/text.h"
#include "engine/platform/os/window.h"

namespace os {
namespace {

struct Scheduled {
  uint32_t tick;
  // Counts the injections, so that messages for the same tick keep the order they were given in.
  uint64_t order;
  Msg msg;
};

struct HeadlessWindowState {
  headless::WindowRecord rec;
  Size desktop{1920, 1080};
  FrameMetrics metrics{};
  bool caps = false;
  // Holds Big5 bytes. No value means no text on the clipboard, which differs from an empty text.
  std::optional<std::string> clipboard_big5;
  bool foreground = true;
  std::vector<Scheduled> scheduled;
  uint64_t next_order = 0;
  Rect restore_outer{};
};

HeadlessWindowState& WindowHeadlessSt() {
  static HeadlessWindowState s;
  return s;
}

// Derives the client area from the outer rectangle on each call, so nothing has to be kept in
// step. With a frame of 4 and a caption of 20, an outer 100,100 800x600 gives a client of 104,124
// 792x572.
Rect ClientOf(const HeadlessWindowState& s) {
  const Rect& o = s.rec.outer;
  // Tested first, so a minimized popup or full-screen window is empty as well.
  if (s.rec.minimized) return Rect{o.x, o.y, 0, 0};
  // These have no frame or caption, so client and outer area are the same.
  if (s.rec.style == Style::Popup || s.rec.full_screen) return o;
  const FrameMetrics& m = s.metrics;
  return Rect{o.x + m.cx_frame, o.y + m.cy_frame + m.cy_caption, std::max(0, o.w - 2 * m.cx_frame),
              std::max(0, o.h - 2 * m.cy_frame - m.cy_caption)};
}

// Windows tells the window about every move and resize; so does the headless window, through
// the same queue the real backend fills.
void AnnounceGeometry(const Rect& before_client, const Rect& after_client, bool minimized) {
  // The setters work without a window too, but then no messages are sent.
  if (!WindowHeadlessSt().rec.exists) return;
  // Position and size are compared apart: a pure move sends WM_MOVE alone.
  if (before_client.x != after_client.x || before_client.y != after_client.y) {
    detail::EnqueueFromBackend(Msg{WM_MOVE, 0, MakePointParam(after_client.x, after_client.y)});
  }
  // A minimized window gets WM_SIZE even when its size stays 0x0, so minimizing twice is announced
  // twice.
  if (before_client.w != after_client.w || before_client.h != after_client.h || minimized) {
    detail::EnqueueFromBackend(Msg{WM_SIZE, minimized ? SIZE_MINIMIZED : SIZE_RESTORED,
                                   MakePointParam(after_client.w, after_client.h)});
  }
}

class HeadlessWindow final : public detail::WindowBackend {
 public:
  // Sends the first WM_MOVE and WM_SIZE without comparing, since a new window has no earlier area.
  bool Create(const WindowSpec& desc) override {
    HeadlessWindowState& s = WindowHeadlessSt();
    s.rec.exists = true;
    s.rec.class_name = desc.class_name;
    s.rec.title_big5 = desc.title_big5;
    s.rec.style = desc.style;
    s.rec.topmost = desc.topmost;
    s.rec.full_screen = desc.full_screen;
    s.rec.outer = Rect{desc.x, desc.y, desc.w, desc.h};
    s.rec.shown = false;
    s.rec.minimized = false;
    // Must follow the assignments above: ClientOf reads the style, full_screen, minimized and
    // outer fields, and a minimized flag left by an earlier window would give a size of 0x0.
    Rect c = ClientOf(s);
    detail::EnqueueFromBackend(Msg{WM_MOVE, 0, MakePointParam(c.x, c.y)});
    detail::EnqueueFromBackend(Msg{WM_SIZE, SIZE_RESTORED, MakePointParam(c.w, c.h)});
    return true;
  }
  // The rest of the record stays readable afterwards, and scheduled messages stay until Shutdown
  // or Reset.
  void Destroy() override {
    WindowHeadlessSt().rec.exists = false;
    WindowHeadlessSt().rec.shown = false;
  }
  // Drops the messages not yet due; those Poll has already passed on are not touched.
  void Shutdown() override { WindowHeadlessSt().scheduled.clear(); }
  // The record keeps the Big5 title, so it is taken from TitleBig5() and not from the UTF-8
  // argument.
  void SetTitleUtf8(const std::string&) override { WindowHeadlessSt().rec.title_big5 = TitleBig5(); }
  void SetStyle(Style style, bool topmost) override {
    WindowHeadlessSt().rec.style = style;
    WindowHeadlessSt().rec.topmost = topmost;
  }
  Style CurrentStyle() override { return WindowHeadlessSt().rec.style; }
  void SetPlacement(const Rect& outer) override {
    HeadlessWindowState& s = WindowHeadlessSt();
    // Taken before the new rectangle is stored, or there would be no difference to announce.
    Rect before = ClientOf(s);
    s.rec.outer = outer;
    AnnounceGeometry(before, ClientOf(s), false);
  }
  Rect OuterRect() override { return WindowHeadlessSt().rec.outer; }
  Rect ClientRect() override { return ClientOf(WindowHeadlessSt()); }
  void SetFullScreen(bool on) override {
    HeadlessWindowState& s = WindowHeadlessSt();
    // Asking for the present state sends no messages.
    if (s.rec.full_screen == on) return;
    Rect before = ClientOf(s);
    s.rec.full_screen = on;
    if (on) {
      s.restore_outer = s.rec.outer;
    }
    // The outer rectangle stays as it was, but a framed window gains its frame as client area:
    // 104,124 792x572 becomes 100,100 800x600, so both messages go out.
    AnnounceGeometry(before, ClientOf(s), false);
  }
  bool IsFullScreen() override { return WindowHeadlessSt().rec.full_screen; }
  // Shown and minimized are separate flags: only Restore clears minimized, and Minimize leaves
  // shown alone. While the window is minimized, each call announces SIZE_MINIMIZED again.
  void Show(ShowCmd cmd) override {
    HeadlessWindowState& s = WindowHeadlessSt();
    Rect before = ClientOf(s);
    switch (cmd) {
      case ShowCmd::Show:
        s.rec.shown = true;
        break;
      case ShowCmd::Hide:
        s.rec.shown = false;
        break;
      case ShowCmd::Restore:
        s.rec.shown = true;
        s.rec.minimized = false;
        break;
      case ShowCmd::Minimize:
        s.rec.minimized = true;
        break;
    }
    AnnounceGeometry(before, ClientOf(s), s.rec.minimized);
  }
  void Focus() override { WindowHeadlessSt().rec.focused = true; }
  // Answers what SetForeground last set; Focus has no effect on it.
  bool IsForeground() override { return WindowHeadlessSt().foreground; }
  Size DesktopSize() override { return WindowHeadlessSt().desktop; }
  FrameMetrics Metrics() override { return WindowHeadlessSt().metrics; }
  // Moves the scheduled messages whose tick has come into the queue, earliest tick first, then in
  // order of injection.
  void Poll() override {
    HeadlessWindowState& s = WindowHeadlessSt();
    if (s.scheduled.empty()) return;
    // Read once, so that the split and the sort below measure against the same moment.
    uint32_t now = TickMs();
    std::vector<Scheduled> due;
    // Messages still to come go to the front, due ones to the back. The signed difference survives
    // the wrap of the tick counter: tick 5 at now 0xFFFFFFFB gives 10 and waits, tick 0xFFFFFFF0
    // at now 5 gives -21 and is due. It holds for ticks less than 2^31 ms away.
    auto it = std::stable_partition(s.scheduled.begin(), s.scheduled.end(), [now](const Scheduled& e) {
      return static_cast<int32_t>(e.tick - now) > 0;
    });
    due.assign(it, s.scheduled.end());
    s.scheduled.erase(it, s.scheduled.end());
    // The most overdue goes first: at now 100, tick 90 gives -10 and comes before tick 95 with -5.
    std::stable_sort(due.begin(), due.end(), [now](const Scheduled& a, const Scheduled& b) {
      int32_t da = static_cast<int32_t>(a.tick - now), db = static_cast<int32_t>(b.tick - now);
      if (da != db) return da < db;
      return a.order < b.order;
    });
    for (const Scheduled& e : due) detail::EnqueueFromBackend(e.msg);
  }
  // Returns at once, so a loop that waits here goes straight on to its next turn.
  void WaitEvent(uint32_t) override {}
  void ShowCursor(bool show) override { WindowHeadlessSt().rec.cursor_shown = show; }
  void Warp(int x, int y) override {
    WindowHeadlessSt().rec.warp_x = x;
    WindowHeadlessSt().rec.warp_y = y;
  }
  // Only records the rectangle; Warp does not clip to it. Null lifts the confinement.
  bool Confine(const Rect* r) override {
    if (r) {
      WindowHeadlessSt().rec.confine = *r;
    } else {
      WindowHeadlessSt().rec.confine.reset();
    }
    return true;
  }
  bool CapsLock() override { return WindowHeadlessSt().caps; }
  std::optional<std::string> ClipboardUtf8() override {
    if (!WindowHeadlessSt().clipboard_big5) return std::nullopt;
    return Big5ToUtf8(*WindowHeadlessSt().clipboard_big5);
  }
  // The text is stored as Big5, so what ClipboardUtf8 returns has been converted both ways and can
  // lose characters that Big5 lacks.
  bool SetClipboardUtf8(const std::string& utf8) override {
    WindowHeadlessSt().clipboard_big5 = Big5(utf8);
    return true;
  }
  void SetImeSpot(int, int) override {}
};

}  // namespace

namespace detail {
WindowBackend& HeadlessWindow() {
  static os::HeadlessWindow w;
  return w;
}
}  // namespace detail

namespace headless {

void Inject(const Msg& m) { detail::EnqueueFromBackend(m); }

// Needs no window. A tick already past is delivered by the next Poll.
void InjectAt(uint32_t tick, const Msg& m) {
  HeadlessWindowState& s = WindowHeadlessSt();
  s.scheduled.push_back(Scheduled{tick, s.next_order++, m});
}

void InjectText(std::string_view utf8, uint32_t scan) {
  std::string big5 = Big5(utf8);
  int32_t lp = MakeKeyParam(scan, false, false, false, false);
  // One WM_CHAR goes out per Big5 byte, so a double-byte character arrives as two messages, lead
  // byte first. The unsigned type keeps bytes above 0x7F from being sign-extended.
  for (unsigned char c : big5) detail::EnqueueFromBackend(Msg{WM_CHAR, c, lp});
}

void InjectKey(uint32_t vk, uint32_t scan, bool down, bool extended, bool alt) {
  // As on Windows, Alt itself, F10 and keys pressed with Alt arrive as system keys. F10 without
  // Alt thus sends WM_SYSKEYDOWN, while its key parameter still has alt off.
  bool sys = alt || vk == VK_F10 || vk == VK_MENU;
  uint32_t id = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  detail::EnqueueFromBackend(Msg{id, vk, MakeKeyParam(scan, extended, alt, !down, !down)});
}

size_t ScheduledCount() { return WindowHeadlessSt().scheduled.size(); }

void SetDesktop(int w, int h) { WindowHeadlessSt().desktop = Size{w, h}; }
void SetFrameMetrics(const FrameMetrics& m) { WindowHeadlessSt().metrics = m; }
void SetCapsLock(bool on) { WindowHeadlessSt().caps = on; }
// Takes Big5 bytes, unlike SetClipboardUtf8; no value empties the clipboard.
void SetClipboard(std::optional<std::string> big5) { WindowHeadlessSt().clipboard_big5 = std::move(big5); }
void SetForeground(bool on) { WindowHeadlessSt().foreground = on; }

// Returns a copy, with the title read afresh so that it is current even if the record was not told
// of it.
WindowRecord State() {
  WindowRecord r = WindowHeadlessSt().rec;
  r.title_big5 = TitleBig5();
  return r;
}

// The window is destroyed while the state still describes it. The queue is cleared after that, so
// messages sent on the way do not reach the next test.
void Reset() {
  if (HasMainWindow()) DestroyMainWindow();
  WindowHeadlessSt() = HeadlessWindowState{};
  ClearQueue();
  SetTitle("");
}

}  // namespace headless
}  // namespace os
