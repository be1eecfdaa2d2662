/*
 * Forwards the main window's calls to one of two backends and keeps the message queue, window
 * procedure and title that belong to neither. Backends push events in through EnqueueFromBackend,
 * PostMsg and PostQuit append to the same tail, and GetMsg takes from the front, so everything
 * comes out in order of arrival. A caller loops over GetMsg and Dispatch, which runs the
 * registered procedure or falls back to DefProc. The procedure pointer doubles as the sign that a
 * window exists, so creation sets it and destruction clears it.
 */
#include "engine/platform/os/window.h"

#include <deque>

#include "engine/platform/os/backend.h"
#include "engine/platform/os/text.h"

namespace os {
namespace {

struct PumpState {
  std::deque<Msg> queue;
  WndProc proc = nullptr;
  bool quit_posted = false;
  int quit_code = 0;
  std::string title;
};

PumpState& Pump() {
  static PumpState s;
  return s;
}

// Chosen anew on each call, so IsHeadless must keep its answer while a window exists; otherwise
// later calls would reach a backend that never created it.
detail::WindowBackend& WindowImpl() {
#ifdef QV_WITH_SDL2
  if (!IsHeadless()) return detail::Sdl2Window();
#endif
  return detail::HeadlessWindow();
}

}  // namespace

namespace detail {
void EnqueueFromBackend(const Msg& m) { Pump().queue.push_back(m); }
}  // namespace detail


// State changes only after the backend succeeds, so a failed call keeps the old procedure and
// title. A null proc would leave the new window counted as none.
bool CreateMainWindow(const WindowSpec& desc, WndProc proc) {
  PumpState& p = Pump();
  if (!WindowImpl().Create(desc)) return false;
  p.proc = proc;
  p.quit_posted = false;
  p.title = desc.title_big5;
  return true;
}

// The queue is left alone: messages still waiting reach DefProc, since Dispatch finds no
// procedure.
void DestroyMainWindow() {
  WindowImpl().Destroy();
  Pump().proc = nullptr;
}

void ShutdownWindowSystem() {
  if (HasMainWindow()) DestroyMainWindow();
  // Cleared after the destroy, so messages queued while the window goes down are dropped too.
  Pump().queue.clear();
  WindowImpl().Shutdown();
}

bool HasMainWindow() { return Pump().proc != nullptr; }

WndProc SetWindowProc(WndProc proc) {
  WndProc old = Pump().proc;
  // Swaps only when both are non-null, so this call can neither fake a window nor make
  // HasMainWindow forget one.
  if (old && proc) Pump().proc = proc;
  return old;
}

void SetTitle(const char* big5) {
  if (!big5) big5 = "";
  Pump().title = big5;
  WindowImpl().SetTitleUtf8(Big5ToUtf8(big5));
}

std::string TitleBig5() { return Pump().title; }

void SetStyle(Style style, bool topmost) { WindowImpl().SetStyle(style, topmost); }
// The backend sets style and topmost together, so the current style is read back and passed
// unchanged.
void SetTopmost(bool topmost) { WindowImpl().SetStyle(WindowImpl().CurrentStyle(), topmost); }
void SetPlacement(int x, int y, int w, int h) { WindowImpl().SetPlacement(Rect{x, y, w, h}); }
void SetPosition(int x, int y) {
  Rect r = WindowImpl().OuterRect();
  WindowImpl().SetPlacement(Rect{x, y, r.w, r.h});
}
void SetOuterSize(int w, int h) {
  Rect r = WindowImpl().OuterRect();
  WindowImpl().SetPlacement(Rect{r.x, r.y, w, h});
}
Rect OuterRect() { return WindowImpl().OuterRect(); }
Rect ClientRect() { return WindowImpl().ClientRect(); }
void SetFullScreen(bool on) { WindowImpl().SetFullScreen(on); }
bool IsFullScreen() { return WindowImpl().IsFullScreen(); }
void Show(ShowCmd cmd) { WindowImpl().Show(cmd); }
void Focus() { WindowImpl().Focus(); }
bool IsForeground() { return WindowImpl().IsForeground(); }
Size DesktopSize() { return WindowImpl().DesktopSize(); }
FrameMetrics Metrics() { return WindowImpl().Metrics(); }

bool PeekPending() {
  WindowImpl().Poll();
  return !Pump().queue.empty();
}

// Without block, an empty queue gives a WM_NULL message and true, so true alone does not prove
// that a message was waiting.
bool GetMsg(Msg& out, bool block) {
  PumpState& p = Pump();
  WindowImpl().Poll();
  while (p.queue.empty()) {
    if (!block) {
      out = Msg{};
      return true;
    }
    if (IsHeadless()) {
      // Nothing will ever arrive: behave like a quit so a blocking loop cannot hang.
      out = Msg{WM_QUIT, 0, 0};
      return false;
    }
    // Short slices make the loop look at the queue again even when no OS event ends the wait.
    WindowImpl().WaitEvent(50);
    WindowImpl().Poll();
  }
  out = p.queue.front();
  p.queue.pop_front();
  return out.id != WM_QUIT;
}

intptr_t Dispatch(const Msg& m) {
  PumpState& p = Pump();
  if (m.id == WM_QUIT) return 0;
  if (p.proc) return p.proc(m);
  return DefProc(m);
}

void PostMsg(const Msg& m) { Pump().queue.push_back(m); }

// The quit joins the tail, so messages queued earlier are still delivered before GetMsg answers
// false.
void PostQuit(int code) {
  PumpState& p = Pump();
  p.quit_posted = true;
  p.quit_code = code;
  p.queue.push_back(Msg{WM_QUIT, static_cast<uint32_t>(code), 0});
}

intptr_t DefProc(const Msg& m) {
  switch (m.id) {
    case WM_CLOSE:
      // Windows' default for a close request destroys the window.
      PostMsg(Msg{WM_DESTROY, 0, 0});
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4 arrives with lparam 0x203E0001, whose bit 29 is set. It queues WM_CLOSE, which in
      // turn queues WM_DESTROY, so the window procedure sees each step and can handle it itself.
      if (m.wparam == VK_F4 && (static_cast<uint32_t>(m.lparam) & KF_ALTDOWN_BIT)) {
        PostMsg(Msg{WM_CLOSE, 0, 0});
      }
      return 0;
    default:
      return 0;
  }
}

void WaitForEvent(uint32_t ms) { WindowImpl().WaitEvent(ms); }

namespace {
bool g_cursor_shown = true;
Rect g_confine{};
bool g_confined = false;
}  // namespace

void ShowSystemCursor(bool show) {
  g_cursor_shown = show;
  WindowImpl().ShowCursor(show);
}
bool SystemCursorShown() { return g_cursor_shown; }
void WarpMouse(int x, int y) { WindowImpl().Warp(x, y); }
bool ConfineMouse(const Rect* r) {
  if (!WindowImpl().Confine(r)) return false;
  // Recorded only once the backend accepts. A release keeps the old rectangle in g_confine, and
  // g_confined stops it from being reported.
  g_confined = r != nullptr;
  if (r) g_confine = *r;
  return true;
}
bool GetMouseConfine(Rect* out) {
  if (!out) return false;
  if (g_confined) {
    *out = g_confine;
  } else {
    Size d = DesktopSize();
    *out = Rect{0, 0, d.w, d.h};
  }
  return true;
}
int MouseButtonCount() { return 3; }

bool CapsLockOn() { return WindowImpl().CapsLock(); }

uint32_t ScanToVk(uint32_t scan) {
  // Set-1 scan codes of a US keyboard; left and right keys map to the generic key.
  static constexpr uint8_t kTable[0x59] = {
      0,    0x1B, '1',  '2',  '3',  '4',  '5',  '6',  '7',  '8',  '9',  '0',  0xBD, 0xBB, 0x08, 0x09,  // 00
      'Q',  'W',  'E',  'R',  'T',  'Y',  'U',  'I',  'O',  'P',  0xDB, 0xDD, 0x0D, 0x11, 'A',  'S',   // 10
      'D',  'F',  'G',  'H',  'J',  'K',  'L',  0xBA, 0xDE, 0xC0, 0x10, 0xDC, 'Z',  'X',  'C',  'V',   // 20
      'B',  'N',  'M',  0xBC, 0xBE, 0xBF, 0x10, 0x6A, 0x12, 0x20, 0x14, 0x70, 0x71, 0x72, 0x73, 0x74,  // 30
      0x75, 0x76, 0x77, 0x78, 0x79, 0x90, 0x91, 0x24, 0x26, 0x21, 0x6D, 0x25, 0x0C, 0x27, 0x6B, 0x23,  // 40
      0x28, 0x22, 0x2D, 0x2E, 0,    0,    0xE2, 0x7A, 0x7B};                                          // 50
  // Only the low byte counts, so a prefixed code such as 0xE01D is looked up as 0x1D and gives
  // 0x11, VK_CONTROL.
  scan &= 0xFFu;
  if (scan >= sizeof(kTable)) return 0;
  return kTable[scan];
}

std::optional<std::string> ClipboardTextBig5() {
  std::optional<std::string> u = WindowImpl().ClipboardUtf8();
  if (!u) return std::nullopt;
  return Big5(*u);
}
bool SetClipboardTextBig5(std::string_view big5) { return WindowImpl().SetClipboardUtf8(Big5ToUtf8(big5)); }

bool ImeActive() { return false; }
void SetImeSpot(int x, int y) { WindowImpl().SetImeSpot(x, y); }

namespace headless {
size_t PendingCount() { return Pump().queue.size(); }
void ClearQueue() { Pump().queue.clear(); }
}  // namespace headless

}  // namespace os
