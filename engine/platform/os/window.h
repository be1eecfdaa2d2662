#pragma once
// The main window on the OS seam. Operating-system events arrive as Win32-shaped messages:
// `Msg` ids are the Windows WM_* numbers and wparam/lparam carry the Windows bit layout (set-1
// scan code in bits 16..23, extended-key bit 24, Alt context bit 29, previous-state bit 30,
// MK_* button state, client coordinates in the low and high halves). The constants below are
// our own definitions of those numbers.
//
// Two backends: SDL2 (a real window) and headless (messages injected by tests, replayed in
// order, optionally at a virtual-clock time). Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// ---- message ids ----
inline constexpr uint32_t WM_NULL = 0x0000;
inline constexpr uint32_t WM_CREATE = 0x0001;
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_MOVE = 0x0003;
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_ACTIVATE = 0x0006;
inline constexpr uint32_t WM_SETFOCUS = 0x0007;
inline constexpr uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
inline constexpr uint32_t WM_INPUTLANGCHANGE = 0x0051;
inline constexpr uint32_t WM_NCMOUSEMOVE = 0x00A0;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr uint32_t WM_SYSCHAR = 0x0106;
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
inline constexpr uint32_t WM_MOUSEWHEEL = 0x020A;

// WM_SIZE wparam kinds.
inline constexpr uint32_t SIZE_RESTORED = 0;
inline constexpr uint32_t SIZE_MINIMIZED = 1;
inline constexpr uint32_t SIZE_MAXIMIZED = 2;

// Mouse key-state bits of the button and move messages' wparam.
inline constexpr uint32_t MK_LBUTTON = 0x0001;
inline constexpr uint32_t MK_RBUTTON = 0x0002;
inline constexpr uint32_t MK_SHIFT = 0x0004;
inline constexpr uint32_t MK_CONTROL = 0x0008;
inline constexpr uint32_t MK_MBUTTON = 0x0010;

inline constexpr int WHEEL_DELTA = 120;

// Key-message lparam bits.
inline constexpr uint32_t KF_EXTENDED_BIT = 1u << 24;
inline constexpr uint32_t KF_ALTDOWN_BIT = 1u << 29;
inline constexpr uint32_t KF_REPEAT_BIT = 1u << 30;
inline constexpr uint32_t KF_UP_BIT = 1u << 31;

// ---- virtual keys (Windows numbering) ----
inline constexpr uint32_t VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_MBUTTON = 0x04;
inline constexpr uint32_t VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D;
inline constexpr uint32_t VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13;
inline constexpr uint32_t VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20;
inline constexpr uint32_t VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24;
inline constexpr uint32_t VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28;
inline constexpr uint32_t VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D, VK_DELETE = 0x2E;
inline constexpr uint32_t VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D;
inline constexpr uint32_t VK_NUMPAD0 = 0x60;  // .. VK_NUMPAD9 = 0x69
inline constexpr uint32_t VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SEPARATOR = 0x6C;
inline constexpr uint32_t VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F;
inline constexpr uint32_t VK_F1 = 0x70;  // .. VK_F24 = 0x87
inline constexpr uint32_t VK_F4 = 0x73, VK_F9 = 0x78, VK_F10 = 0x79, VK_F12 = 0x7B;
inline constexpr uint32_t VK_NUMLOCK = 0x90, VK_SCROLL = 0x91;
inline constexpr uint32_t VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1, VK_LCONTROL = 0xA2;
inline constexpr uint32_t VK_RCONTROL = 0xA3, VK_LMENU = 0xA4, VK_RMENU = 0xA5;
inline constexpr uint32_t VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC;
inline constexpr uint32_t VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF;
inline constexpr uint32_t VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD;
inline constexpr uint32_t VK_OEM_7 = 0xDE, VK_OEM_102 = 0xE2;

// Packs a mouse point into an lparam (low half x, high half y).
inline int32_t MakePointParam(int x, int y) {
  return static_cast<int32_t>((static_cast<uint32_t>(y) & 0xFFFFu) << 16 |
                              (static_cast<uint32_t>(x) & 0xFFFFu));
}
// Key-message lparam: repeat count 1, scan code, extended, Alt context, previous state, up.
inline int32_t MakeKeyParam(uint32_t scan, bool extended, bool alt, bool previous_down, bool up) {
  uint32_t v = 1u | (scan & 0xFFu) << 16;
  if (extended) v |= KF_EXTENDED_BIT;
  if (alt) v |= KF_ALTDOWN_BIT;
  if (previous_down) v |= KF_REPEAT_BIT;
  if (up) v |= KF_UP_BIT;
  return static_cast<int32_t>(v);
}

struct Msg {
  uint32_t id = WM_NULL;
  uint32_t wparam = 0;
  int32_t lparam = 0;
};

using WndProc = intptr_t (*)(const Msg&);

// The one main window. 0 means none.
using WindowHandle = intptr_t;
inline constexpr WindowHandle kMainWindow = 1;

enum class Style { Framed, Popup };
enum class ShowCmd { Show, Hide, Restore, Minimize };

struct WindowSpec {
  std::string class_name;  // becomes the X11 WM_CLASS on SDL2
  std::string title_big5;
  int x = 0, y = 0, w = 640, h = 480;  // outer rectangle
  Style style = Style::Framed;
  bool topmost = false;
  bool full_screen = false;  // Popup of the screen size: shown full screen
};

struct Size {
  int w = 0, h = 0;
};
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};
// SM_CXFRAME, SM_CYFRAME, SM_CYCAPTION.
struct FrameMetrics {
  int cx_frame = 4, cy_frame = 4, cy_caption = 23;
};

bool CreateMainWindow(const WindowSpec& desc, WndProc proc);
void DestroyMainWindow();
bool HasMainWindow();
// Destroys the window and ends the window system's use (the last call of a program).
void ShutdownWindowSystem();
// Replaces the window procedure (for tools that watch every message); answers the old one.
WndProc SetWindowProc(WndProc proc);

void SetTitle(const char* big5);
std::string TitleBig5();
void SetStyle(Style style, bool topmost);
void SetTopmost(bool topmost);
// Outer rectangle; the client area is the outer size less the frames and caption when framed.
void SetPlacement(int x, int y, int w, int h);
void SetPosition(int x, int y);
void SetOuterSize(int w, int h);
Rect OuterRect();
Rect ClientRect();  // client origin in screen coordinates and client size
void SetFullScreen(bool on);
bool IsFullScreen();
void Show(ShowCmd cmd);
void Focus();
bool IsForeground();
Size DesktopSize();
FrameMetrics Metrics();

// Pump. PeekPending polls the OS and answers whether a message waits. GetMsg takes the next
// one (block: waits for one); it answers false for WM_QUIT. Dispatch hands a message to the
// window procedure (DefProc when there is no window).
bool PeekPending();
bool GetMsg(Msg& out, bool block);
intptr_t Dispatch(const Msg& m);
void PostMsg(const Msg& m);
void PostQuit(int code);
intptr_t DefProc(const Msg& m);
// Waits at most `ms` for an OS event (real backend); headless returns at once.
void WaitForEvent(uint32_t ms);

void ShowSystemCursor(bool show);
bool SystemCursorShown();
void WarpMouse(int x, int y);  // client coordinates
// Confines the pointer to a screen rectangle (null releases). Answers false when it cannot.
bool ConfineMouse(const Rect* r);
bool GetMouseConfine(Rect* out);
int MouseButtonCount();

bool CapsLockOn();
// MapVirtualKey(scan, 1): set-1 scan code to virtual key (US layout), 0 when unknown.
uint32_t ScanToVk(uint32_t scan);

std::optional<std::string> ClipboardTextBig5();
bool SetClipboardTextBig5(std::string_view big5);

bool ImeActive();
void SetImeSpot(int x, int y);

namespace headless {
// Queues a message for the pump.
void Inject(const Msg& m);
// Queues a message that becomes visible once the virtual clock reaches `tick`.
void InjectAt(uint32_t tick, const Msg& m);
// Typed text: each character becomes its Big5 bytes, one WM_CHAR per byte (lead, then trail),
// with the scan code of `scan` in the lparam.
void InjectText(std::string_view utf8, uint32_t scan = 0);
// A key going down and up with Windows' lparam layout; Alt held makes WM_SYSKEY* messages.
void InjectKey(uint32_t vk, uint32_t scan, bool down, bool extended = false, bool alt = false);
size_t PendingCount();
// Messages scheduled with InjectAt that have not come due yet.
size_t ScheduledCount();
void ClearQueue();
void SetDesktop(int w, int h);
void SetFrameMetrics(const FrameMetrics& m);
void SetCapsLock(bool on);
void SetClipboard(std::optional<std::string> big5);
void SetForeground(bool on);
struct WindowRecord {
  bool exists = false;
  std::string class_name;
  std::string title_big5;
  Style style = Style::Framed;
  bool topmost = false;
  bool shown = false;
  bool minimized = false;
  bool focused = false;
  bool full_screen = false;
  Rect outer;
  bool cursor_shown = true;
  std::optional<Rect> confine;
  int warp_x = -1, warp_y = -1;
};
WindowRecord State();
// Back to a fresh state: no window, empty queue, desktop 1920x1080, default metrics.
void Reset();
}  // namespace headless

namespace detail {
// What a backend provides; window.cpp holds the shared queue and picks the backend.
struct WindowBackend {
  virtual ~WindowBackend() = default;
  virtual bool Create(const WindowSpec& desc) = 0;
  virtual void Destroy() = 0;
  virtual void Shutdown() = 0;
  virtual void SetTitleUtf8(const std::string& utf8) = 0;
  virtual void SetStyle(Style style, bool topmost) = 0;
  virtual Style CurrentStyle() = 0;
  virtual void SetPlacement(const Rect& outer) = 0;
  virtual Rect OuterRect() = 0;
  virtual Rect ClientRect() = 0;
  virtual void SetFullScreen(bool on) = 0;
  virtual bool IsFullScreen() = 0;
  virtual void Show(ShowCmd cmd) = 0;
  virtual void Focus() = 0;
  virtual bool IsForeground() = 0;
  virtual Size DesktopSize() = 0;
  virtual FrameMetrics Metrics() = 0;
  // Moves OS events into the queue (through EnqueueFromBackend).
  virtual void Poll() = 0;
  virtual void WaitEvent(uint32_t ms) = 0;
  virtual void ShowCursor(bool show) = 0;
  virtual void Warp(int x, int y) = 0;
  virtual bool Confine(const Rect* r) = 0;
  virtual bool CapsLock() = 0;
  virtual std::optional<std::string> ClipboardUtf8() = 0;
  virtual bool SetClipboardUtf8(const std::string& utf8) = 0;
  virtual void SetImeSpot(int x, int y) = 0;
};
WindowBackend& HeadlessWindow();
WindowBackend& Sdl2Window();
void EnqueueFromBackend(const Msg& m);
}  // namespace detail

}  // namespace os
