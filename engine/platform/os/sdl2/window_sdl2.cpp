// SDL2 main window: SDL events become Win32-shaped messages.
#include <cstdio>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/platform/os/sdl2/sdl_common.h"
#include "engine/platform/os/text.h"
#include "engine/platform/os/window.h"

namespace os {
namespace {

// A vk of 0 means the key has no mapping, and TranslateKey() drops it.
struct KeyInfo {
  uint8_t vk = 0;
  uint8_t scan = 0;
  bool ext = false;
};

// SDL scan code -> Windows virtual key, set-1 scan code and extended bit (US layout).
KeyInfo LookupKey(SDL_Scancode sc, bool numlock) {
  // SDL numbers the letters in alphabetical order, so the offset from A gives the virtual key
  // directly; the scan codes follow the keyboard's layout and need the table.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
    static const uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                            0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                            0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    int i = sc - SDL_SCANCODE_A;
    return KeyInfo{static_cast<uint8_t>('A' + i), kLetterScan[i], false};
  }
  // SDL places 0 after 9, so 0 has its own case below. For the key 3, i is 2, which gives '3' and
  // scan code 0x04.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) {
    int i = sc - SDL_SCANCODE_1;
    return KeyInfo{static_cast<uint8_t>('1' + i), static_cast<uint8_t>(0x02 + i), false};
  }
  // F5 has i = 4 and so scan code 0x3F. F11 and F12 do not continue this run of scan codes and are
  // listed below.
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) {
    int i = sc - SDL_SCANCODE_F1;
    return KeyInfo{static_cast<uint8_t>(VK_F1 + i), static_cast<uint8_t>(0x3B + i), false};
  }
  // Keypad digits: digits with Num Lock, navigation keys (not extended) without.
  struct Pad {
    SDL_Scancode sc;
    uint8_t digit_vk, nav_vk, scan;
  };
  // Each row holds the key's two meanings and its one scan code. The keypad 7 without Num Lock
  // gives the same virtual key and scan code as Home; only the extended bit, false here and true
  // for Home, tells them apart.
  static const Pad kPad[] = {
      {SDL_SCANCODE_KP_0, 0x60, 0x2D, 0x52}, {SDL_SCANCODE_KP_1, 0x61, 0x23, 0x4F},
      {SDL_SCANCODE_KP_2, 0x62, 0x28, 0x50}, {SDL_SCANCODE_KP_3, 0x63, 0x22, 0x51},
      {SDL_SCANCODE_KP_4, 0x64, 0x25, 0x4B}, {SDL_SCANCODE_KP_5, 0x65, 0x0C, 0x4C},
      {SDL_SCANCODE_KP_6, 0x66, 0x27, 0x4D}, {SDL_SCANCODE_KP_7, 0x67, 0x24, 0x47},
      {SDL_SCANCODE_KP_8, 0x68, 0x26, 0x48}, {SDL_SCANCODE_KP_9, 0x69, 0x21, 0x49},
      {SDL_SCANCODE_KP_PERIOD, 0x6E, 0x2E, 0x53},
  };
  for (const Pad& p : kPad) {
    if (p.sc == sc) return KeyInfo{numlock ? p.digit_vk : p.nav_vk, p.scan, false};
  }
  switch (sc) {
    case SDL_SCANCODE_0: return {'0', 0x0B, false};
    case SDL_SCANCODE_RETURN: return {VK_RETURN, 0x1C, false};
    // Differs from the main Enter key by the extended bit alone.
    case SDL_SCANCODE_KP_ENTER: return {VK_RETURN, 0x1C, true};
    case SDL_SCANCODE_ESCAPE: return {VK_ESCAPE, 0x01, false};
    case SDL_SCANCODE_BACKSPACE: return {VK_BACK, 0x0E, false};
    case SDL_SCANCODE_TAB: return {VK_TAB, 0x0F, false};
    case SDL_SCANCODE_SPACE: return {VK_SPACE, 0x39, false};
    case SDL_SCANCODE_MINUS: return {VK_OEM_MINUS, 0x0C, false};
    case SDL_SCANCODE_EQUALS: return {VK_OEM_PLUS, 0x0D, false};
    case SDL_SCANCODE_LEFTBRACKET: return {VK_OEM_4, 0x1A, false};
    case SDL_SCANCODE_RIGHTBRACKET: return {VK_OEM_6, 0x1B, false};
    case SDL_SCANCODE_BACKSLASH: return {VK_OEM_5, 0x2B, false};
    case SDL_SCANCODE_SEMICOLON: return {VK_OEM_1, 0x27, false};
    case SDL_SCANCODE_APOSTROPHE: return {VK_OEM_7, 0x28, false};
    case SDL_SCANCODE_GRAVE: return {VK_OEM_3, 0x29, false};
    case SDL_SCANCODE_COMMA: return {VK_OEM_COMMA, 0x33, false};
    case SDL_SCANCODE_PERIOD: return {VK_OEM_PERIOD, 0x34, false};
    case SDL_SCANCODE_SLASH: return {VK_OEM_2, 0x35, false};
    case SDL_SCANCODE_NONUSBACKSLASH: return {VK_OEM_102, 0x56, false};
    case SDL_SCANCODE_CAPSLOCK: return {VK_CAPITAL, 0x3A, false};
    case SDL_SCANCODE_F11: return {0x7A, 0x57, false};
    case SDL_SCANCODE_F12: return {0x7B, 0x58, false};
    case SDL_SCANCODE_PRINTSCREEN: return {VK_SNAPSHOT, 0x37, true};
    case SDL_SCANCODE_SCROLLLOCK: return {VK_SCROLL, 0x46, false};
    case SDL_SCANCODE_PAUSE: return {VK_PAUSE, 0x45, false};
    case SDL_SCANCODE_INSERT: return {VK_INSERT, 0x52, true};
    case SDL_SCANCODE_HOME: return {VK_HOME, 0x47, true};
    case SDL_SCANCODE_PAGEUP: return {VK_PRIOR, 0x49, true};
    case SDL_SCANCODE_DELETE: return {VK_DELETE, 0x53, true};
    case SDL_SCANCODE_END: return {VK_END, 0x4F, true};
    case SDL_SCANCODE_PAGEDOWN: return {VK_NEXT, 0x51, true};
    case SDL_SCANCODE_RIGHT: return {VK_RIGHT, 0x4D, true};
    case SDL_SCANCODE_LEFT: return {VK_LEFT, 0x4B, true};
    case SDL_SCANCODE_DOWN: return {VK_DOWN, 0x50, true};
    case SDL_SCANCODE_UP: return {VK_UP, 0x48, true};
    // Shares scan code 0x45 with Pause, so the extended bit matters here too.
    case SDL_SCANCODE_NUMLOCKCLEAR: return {VK_NUMLOCK, 0x45, true};
    case SDL_SCANCODE_KP_DIVIDE: return {VK_DIVIDE, 0x35, true};
    case SDL_SCANCODE_KP_MULTIPLY: return {VK_MULTIPLY, 0x37, false};
    case SDL_SCANCODE_KP_MINUS: return {VK_SUBTRACT, 0x4A, false};
    case SDL_SCANCODE_KP_PLUS: return {VK_ADD, 0x4E, false};
    case SDL_SCANCODE_APPLICATION: return {VK_APPS, 0x5D, true};
    // Modifiers arrive generic, as Windows sends them; the scan code and extended bit tell the
    // sides apart.
    case SDL_SCANCODE_LSHIFT: return {VK_SHIFT, 0x2A, false};
    case SDL_SCANCODE_RSHIFT: return {VK_SHIFT, 0x36, false};
    case SDL_SCANCODE_LCTRL: return {VK_CONTROL, 0x1D, false};
    case SDL_SCANCODE_RCTRL: return {VK_CONTROL, 0x1D, true};
    case SDL_SCANCODE_LALT: return {VK_MENU, 0x38, false};
    case SDL_SCANCODE_RALT: return {VK_MENU, 0x38, true};
    case SDL_SCANCODE_LGUI: return {VK_LWIN, 0x5B, true};
    case SDL_SCANCODE_RGUI: return {VK_RWIN, 0x5C, true};
    default: return {};
  }
}

// Window state that SDL does not keep in Win32 form; Create() resets it for each new window.
struct SdlWindowState {
  // Outer rectangle, frame included, to return to when full screen ends; valid only while
  // have_restore is set.
  Rect restore_outer{};
  bool have_restore = false;
  Style style = Style::Framed;
  bool topmost = false;
  uint32_t buttons = 0;  // MK_ bits held
  // Scan code of the last mapped key pressed. SDL's text events carry none, so TranslateText()
  // takes it from here.
  uint8_t last_scan = 0;
  uint16_t last_mods = 0;  // modifiers of the last key event, for the text that follows it
  bool cursor_shown = true;
};

SdlWindowState& Ws() {
  static SdlWindowState s;
  return s;
}

// Reads the live modifier state, unlike the key messages, which use the state stored in their
// event.
uint32_t ModifierBits() {
  SDL_Keymod m = SDL_GetModState();
  uint32_t b = 0;
  if (m & KMOD_SHIFT) b |= MK_SHIFT;
  if (m & KMOD_CTRL) b |= MK_CONTROL;
  return b;
}

// Takes the frame from the window manager's borders. The top border includes the caption: top 30,
// left 4 and bottom 4 give frames of 4 and a caption of 26. Borders without a side frame or a
// caption leave the defaults in place.
FrameMetrics CurrentMetrics() {
  FrameMetrics fm;  // Windows' classic values when the window manager tells nothing
  SDL_Window* w = sdl2::State().window;
  if (!w) return fm;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) == 0 && left > 0 && top > left) {
    fm.cx_frame = left;
    fm.cy_frame = bottom > 0 ? bottom : left;
    fm.cy_caption = top - fm.cy_frame;
  }
  return fm;
}

// Full-screen positions are mapped to picture pixels, while windowed ones pass through as window
// coordinates. Ws().buttons must already include the change being reported: a press carries its
// own button bit and a release does not.
void PushMouse(uint32_t id, int x, int y) {
  if (sdl2::State().full_screen) sdl2::WindowToGame(x, y);
  detail::EnqueueFromBackend(Msg{id, Ws().buttons | ModifierBits(), MakePointParam(x, y)});
}

// Makes one key message from an SDL key event and, for a few pressed keys, the character message
// that would follow it on Windows. Ordinary characters come later through TranslateText(), which
// uses the modifiers and scan code saved here.
void TranslateKey(const SDL_KeyboardEvent& e) {
  // The modifiers as they were when this key moved: events are translated after SDL has
  // queued the whole burst, so the live state may already be later than this event.
  uint16_t mods = e.keysym.mod;
  // Saved even for keys without a mapping, since text may still follow them.
  Ws().last_mods = mods;
  KeyInfo k = LookupKey(e.keysym.scancode, (mods & KMOD_NUM) != 0);
  if (k.vk == 0) return;
  bool down = e.type == SDL_KEYDOWN;
  bool alt = (mods & KMOD_ALT) != 0;
  bool ctrl = (mods & KMOD_CTRL) != 0;
  // Windows reports keys typed with Alt (and F10, and Alt itself) as system keys; the context
  // bit says whether Alt is held.
  bool sys = alt || k.vk == VK_F10;
  // A released Alt no longer counts as held. sys is already worked out, so this changes the
  // context bit and not the message id.
  if (k.vk == VK_MENU && !down) alt = false;
  uint32_t id = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  // The key's state before this event: a release always follows a held key, while a press does so
  // only when it is an automatic repeat.
  bool previous = down ? e.repeat != 0 : true;
  int32_t lp = MakeKeyParam(k.scan, k.ext, alt, previous, !down);
  detail::EnqueueFromBackend(Msg{id, k.vk, lp});
  if (!down) return;
  Ws().last_scan = k.scan;
  // The characters Windows' TranslateMessage makes from keys that SDL sends no text for.
  int ch = -1;
  switch (k.vk) {
    case VK_BACK: ch = 8; break;
    case VK_TAB: ch = 9; break;
    case VK_RETURN: ch = 13; break;
    case VK_ESCAPE: ch = 27; break;
    default:
      // Ctrl with a letter gives the control character: 'C' is 0x43, and 0x43 & 0x1F is 3.
      if (ctrl && !alt && k.vk >= 'A' && k.vk <= 'Z') ch = k.vk & 0x1F;
      break;
  }
  if (ch >= 0) {
    uint32_t cid = alt ? WM_SYSCHAR : WM_CHAR;
    detail::EnqueueFromBackend(Msg{cid, static_cast<uint32_t>(ch), MakeKeyParam(k.scan, k.ext, alt, previous, false)});
  }
}

// Sends one message per byte of the converted text, so a character of two bytes arrives as two
// messages, first byte first, and the receiver has to join them.
void TranslateText(const char* utf8) {
  std::string big5 = Big5(utf8);
  uint16_t mods = Ws().last_mods;
  // Right Alt, or Alt together with Ctrl, is how many layouts type extra characters (AltGr), so
  // such text must arrive as WM_CHAR and not as a system character.
  bool alt = (mods & KMOD_ALT) != 0 && (mods & KMOD_CTRL) == 0 && (mods & KMOD_RALT) == 0;
  uint32_t id = alt ? WM_SYSCHAR : WM_CHAR;
  int32_t lp = MakeKeyParam(Ws().last_scan, false, alt, false, false);
  for (unsigned char c : big5) detail::EnqueueFromBackend(Msg{id, c, lp});
}

// Carries out the window calls on the one SDL window in sdl2::State(), which the display backend
// also reads, and turns SDL's events into queued messages. Most setters simply do nothing while
// there is no window.
class Sdl2Window final : public detail::WindowBackend {
 public:
  // Video is started first because the window class has to be known by then. A window that already
  // exists is destroyed and replaced.
  bool Create(const WindowSpec& desc) override {
    if (!sdl2::EnsureVideo(desc.class_name.empty() ? nullptr : desc.class_name.c_str())) {
      std::fprintf(stderr, "video: %s\n", SDL_GetError());
      return false;
    }
    sdl2::Shared& s = sdl2::State();
    if (s.window) Destroy();
    // Drops held buttons and a saved placement that belonged to the previous window.
    Ws() = SdlWindowState{};
    Ws().style = desc.style;
    Ws().topmost = desc.topmost;
    // Stays hidden until Show() is called.
    uint32_t flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
    if (desc.style == Style::Popup) flags |= SDL_WINDOW_BORDERLESS;
    if (desc.topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (desc.full_screen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // There is no window yet to measure, so the default frame sizes are used.
    FrameMetrics fm;
    int cw = desc.w, ch = desc.h, cx = desc.x, cy = desc.y;
    if (desc.style == Style::Framed) {
      // The request gives the outer size while SDL wants the client area. With frames of 4 and a
      // caption of 26, an outer 800 x 600 becomes 792 x 566, moved 4 right and 30 down.
      cw -= 2 * fm.cx_frame;
      ch -= 2 * fm.cy_frame + fm.cy_caption;
      cx += fm.cx_frame;
      cy += fm.cy_frame + fm.cy_caption;
    }
    // Taking the frame off a very small request can leave zero or less.
    if (cw < 1) cw = 1;
    if (ch < 1) ch = 1;
    std::string title = Big5ToUtf8(desc.title_big5);
    s.window = SDL_CreateWindow(title.c_str(), cx, cy, cw, ch, flags);
    if (!s.window) {
      std::fprintf(stderr, "window: %s\n", SDL_GetError());
      return false;
    }
    s.full_screen = desc.full_screen;
    // Windows tells a new window its place and size; the window procedure relies on it.
    Rect c = ClientRect();
    detail::EnqueueFromBackend(Msg{WM_MOVE, 0, MakePointParam(c.x, c.y)});
    detail::EnqueueFromBackend(Msg{WM_SIZE, SIZE_RESTORED, MakePointParam(c.w, c.h)});
    return true;
  }
  // The renderer draws into the window, so it goes first. Both pointers are cleared because the
  // other functions test them to see whether there is a window.
  void Destroy() override {
    sdl2::Shared& s = sdl2::State();
    if (s.renderer) {
      SDL_DestroyRenderer(s.renderer);
      s.renderer = nullptr;
    }
    if (s.window) {
      SDL_DestroyWindow(s.window);
      s.window = nullptr;
    }
  }
  void Shutdown() override {
    Destroy();
    sdl2::ShutdownVideo();
  }
  void SetTitleUtf8(const std::string& utf8) override {
    if (sdl2::State().window) SDL_SetWindowTitle(sdl2::State().window, utf8.c_str());
  }
  // The style is kept as well as applied, because leaving full screen sets the border from it.
  void SetStyle(Style style, bool topmost) override {
    Ws().style = style;
    Ws().topmost = topmost;
    SDL_Window* w = sdl2::State().window;
    if (!w) return;
    SDL_SetWindowBordered(w, style == Style::Framed ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(w, topmost ? SDL_TRUE : SDL_FALSE);
  }
  Style CurrentStyle() override { return Ws().style; }
  // Takes an outer rectangle and gives SDL the client part of it. In full screen the rectangle is
  // only remembered, and SetFullScreen(false) applies it.
  void SetPlacement(const Rect& outer) override {
    SDL_Window* w = sdl2::State().window;
    if (!w || sdl2::State().full_screen) {
      Ws().restore_outer = outer;
      Ws().have_restore = true;
      return;
    }
    Rect c = outer;
    if (Ws().style == Style::Framed) {
      FrameMetrics fm = CurrentMetrics();
      c.x += fm.cx_frame;
      c.y += fm.cy_frame + fm.cy_caption;
      c.w -= 2 * fm.cx_frame;
      c.h -= 2 * fm.cy_frame + fm.cy_caption;
    }
    // SDL ignores window sizes below 1, so a rectangle smaller than its frame is raised to 1.
    if (c.w < 1) c.w = 1;
    if (c.h < 1) c.h = 1;
    SDL_SetWindowSize(w, c.w, c.h);
    SDL_SetWindowPosition(w, c.x, c.y);
  }
  // The reverse of SetPlacement(): with frames of 4 and a caption of 26, a client area of 792 x
  // 566 at (100, 130) gives 800 x 600 at (96, 100). Popup and full-screen windows have no frame to
  // add.
  Rect OuterRect() override {
    Rect c = ClientRect();
    if (Ws().style == Style::Framed && !sdl2::State().full_screen) {
      FrameMetrics fm = CurrentMetrics();
      return Rect{c.x - fm.cx_frame, c.y - fm.cy_frame - fm.cy_caption, c.w + 2 * fm.cx_frame,
                  c.h + 2 * fm.cy_frame + fm.cy_caption};
    }
    return c;
  }
  Rect ClientRect() override {
    SDL_Window* w = sdl2::State().window;
    if (!w) return Rect{};
    Rect r;
    SDL_GetWindowPosition(w, &r.x, &r.y);
    SDL_GetWindowSize(w, &r.w, &r.h);
    // A minimised window answers an empty size, as Windows does, though SDL still reports the old
    // one.
    if (SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED) r.w = r.h = 0;
    return r;
  }
  // Without a window only the wish is recorded. With one, the placement is saved on the way in and
  // restored on the way out.
  void SetFullScreen(bool on) override {
    sdl2::Shared& s = sdl2::State();
    if (!s.window) {
      s.full_screen = on;
      return;
    }
    if (s.full_screen == on) return;
    if (on) {
      // Must come before the border is removed and while s.full_screen is still false, otherwise
      // the frame would be missing from the saved rectangle.
      Ws().restore_outer = OuterRect();
      Ws().have_restore = true;
      // Cover the desktop first: without a window manager the full-screen state alone does
      // not resize the window.
      Size d = DesktopSize();
      SDL_SetWindowBordered(s.window, SDL_FALSE);
      SDL_SetWindowPosition(s.window, 0, 0);
      SDL_SetWindowSize(s.window, d.w, d.h);
    }
    SDL_SetWindowFullscreen(s.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Set before SetPlacement() below, which in full screen would only store the rectangle and not
    // move the window.
    s.full_screen = on;
    if (!on) {
      SDL_SetWindowBordered(s.window, Ws().style == Style::Framed ? SDL_TRUE : SDL_FALSE);
      if (Ws().have_restore) SetPlacement(Ws().restore_outer);
    }
  }
  bool IsFullScreen() override { return sdl2::State().full_screen; }
  void Show(ShowCmd cmd) override {
    SDL_Window* w = sdl2::State().window;
    if (!w) return;
    switch (cmd) {
      case ShowCmd::Show: SDL_ShowWindow(w); break;
      case ShowCmd::Hide: SDL_HideWindow(w); break;
      case ShowCmd::Restore:
        // Restoring undoes a minimised or maximised state but does not show a hidden window, so it
        // is shown first.
        SDL_ShowWindow(w);
        SDL_RestoreWindow(w);
        break;
      case ShowCmd::Minimize: SDL_MinimizeWindow(w); break;
    }
  }
  void Focus() override {
    if (sdl2::State().window) SDL_RaiseWindow(sdl2::State().window);
  }
  bool IsForeground() override {
    SDL_Window* w = sdl2::State().window;
    return w && (SDL_GetWindowFlags(w) & SDL_WINDOW_INPUT_FOCUS) != 0;
  }
  // Measures the display the window is on, or the first one before there is a window. It starts
  // video if needed and answers 1024 x 768 when nothing can be read.
  Size DesktopSize() override {
    if (!sdl2::EnsureVideo()) return Size{1024, 768};
    SDL_DisplayMode m;
    int idx = sdl2::State().window ? SDL_GetWindowDisplayIndex(sdl2::State().window) : 0;
    // SDL answers a negative index on failure; the first display is used then.
    if (idx < 0) idx = 0;
    if (SDL_GetDesktopDisplayMode(idx, &m) != 0) return Size{1024, 768};
    return Size{m.w, m.h};
  }
  FrameMetrics Metrics() override { return CurrentMetrics(); }
  void Poll() override {
    // Pumping before any window exists must not start the window system.
    if (!sdl2::VideoUp()) return;
    SDL_Event e;
    // Lasts for one emptying of the queue. SDL follows the closing of the last window with
    // SDL_QUIT, and this flag keeps the pair from giving two WM_CLOSE messages.
    bool close_seen = false;
    while (SDL_PollEvent(&e)) Translate(e, close_seen);
  }
  void WaitEvent(uint32_t ms) override {
    if (!sdl2::VideoUp()) {
      // Keeps a caller that waits in a loop from spinning while there is no video.
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      return;
    }
    // A null event leaves what arrived in SDL's queue, so the next Poll() still translates it.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
  }
  void ShowCursor(bool show) override {
    Ws().cursor_shown = show;
    if (sdl2::EnsureVideo()) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  }
  void Warp(int x, int y) override {
    if (sdl2::State().window) SDL_WarpMouseInWindow(sdl2::State().window, x, y);
  }
  // Null lifts the limits. A rectangle comes in screen coordinates.
  bool Confine(const Rect* r) override {
    SDL_Window* w = sdl2::State().window;
    if (!w) return false;
    if (!r) {
      SDL_SetWindowMouseRect(w, nullptr);
      SDL_SetWindowGrab(w, SDL_FALSE);
      return true;
    }
    Rect c = ClientRect();
    // SDL wants the rectangle relative to the window: a left edge at 300 with the client area at
    // 100 becomes 200.
    SDL_Rect rr{r->x - c.x, r->y - c.y, r->w, r->h};
    SDL_SetWindowMouseRect(w, &rr);
    return true;
  }
  bool CapsLock() override { return sdl2::VideoUp() && (SDL_GetModState() & KMOD_CAPS) != 0; }
  std::optional<std::string> ClipboardUtf8() override {
    if (!sdl2::EnsureVideo() || !SDL_HasClipboardText()) return std::nullopt;
    char* t = SDL_GetClipboardText();
    if (!t) return std::nullopt;
    // Copied before SDL's buffer is freed on the next line.
    std::string s = t;
    SDL_free(t);
    return s;
  }
  bool SetClipboardUtf8(const std::string& utf8) override {
    return sdl2::EnsureVideo() && SDL_SetClipboardText(utf8.c_str()) == 0;
  }
  void SetImeSpot(int x, int y) override {
    if (!sdl2::VideoUp()) return;
    SDL_Rect r{x, y, 1, 16};
    SDL_SetTextInputRect(&r);
  }

 private:
  // Turns one SDL event into zero or more messages. Backend events not listed are dropped.
  static void Translate(const SDL_Event& e, bool& close_seen) {
    sdl2::Shared& s = sdl2::State();
    switch (e.type) {
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_MOVED:
            detail::EnqueueFromBackend(Msg{WM_MOVE, 0, MakePointParam(e.window.data1, e.window.data2)});
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            // A zero size (minimised) would only divide by zero further up.
            if (e.window.data1 > 0 && e.window.data2 > 0) {
              detail::EnqueueFromBackend(
                  Msg{WM_SIZE, SIZE_RESTORED, MakePointParam(e.window.data1, e.window.data2)});
            }
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            detail::EnqueueFromBackend(Msg{WM_PAINT, 0, 0});
            break;
          case SDL_WINDOWEVENT_CLOSE:
            close_seen = true;
            detail::EnqueueFromBackend(Msg{WM_CLOSE, 0, 0});
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            // The first parameter is 1 when the application becomes active and 0 when it stops
            // being so.
            detail::EnqueueFromBackend(Msg{WM_ACTIVATEAPP, 1, 0});
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            detail::EnqueueFromBackend(Msg{WM_ACTIVATEAPP, 0, 0});
            break;
          default:
            break;
        }
        break;
      case SDL_QUIT:
        if (!close_seen) detail::EnqueueFromBackend(Msg{WM_CLOSE, 0, 0});
        close_seen = true;
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        TranslateKey(e.key);
        break;
      case SDL_TEXTINPUT:
        TranslateText(e.text.text);
        break;
      case SDL_KEYMAPCHANGED:
        detail::EnqueueFromBackend(Msg{WM_INPUTLANGCHANGE, 0, 0});
        break;
      case SDL_MOUSEMOTION:
        PushMouse(WM_MOUSEMOVE, e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        uint32_t bit = 0, base = 0;
        switch (e.button.button) {
          case SDL_BUTTON_LEFT: bit = MK_LBUTTON; base = WM_LBUTTONDOWN; break;
          case SDL_BUTTON_RIGHT: bit = MK_RBUTTON; base = WM_RBUTTONDOWN; break;
          case SDL_BUTTON_MIDDLE: bit = MK_MBUTTON; base = WM_MBUTTONDOWN; break;
          // Other buttons, such as the side ones, have no message here and leave the held bits
          // unchanged.
          default: return;
        }
        uint32_t id;
        // The Win32 ids of each button run down, up, double click, hence base, base + 1 and base +
        // 2. Four quick clicks give down, double, down, double.
        if (e.type == SDL_MOUSEBUTTONDOWN) {
          Ws().buttons |= bit;
          // Windows turns every second click of a series into a double click.
          id = (e.button.clicks >= 2 && e.button.clicks % 2 == 0) ? base + 2 : base;
        } else {
          // Cleared before PushMouse() so that the release message no longer shows the button as
          // held.
          Ws().buttons &= ~bit;
          id = base + 1;
        }
        PushMouse(id, e.button.x, e.button.y);
        break;
      }
      case SDL_MOUSEWHEEL: {
        // May be a fraction on smooth wheels and touchpads: half a notch gives 0.5 * 120 = 60.
        float y = e.wheel.preciseY;
        // With natural scrolling SDL reports the direction as flipped; negating it restores the
        // usual sign.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        int delta = static_cast<int>(std::lround(y * WHEEL_DELTA));
        // A movement too small to round to one unit is dropped.
        if (delta == 0) break;
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        // Wheel messages carry screen coordinates, unlike the other mouse messages, so the
        // window's origin is added to the pointer's place within it.
        Rect c = Sdl2WindowClient();
        // The delta is a signed 16-bit value in the high word, above the button and modifier bits.
        // Going through uint16_t stops the sign from spreading: -120 becomes 0xFF88, and the word
        // 0xFF880000.
        uint32_t wp = (static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(delta))) << 16) |
                      ((Ws().buttons | ModifierBits()) & 0xFFFFu);
        detail::EnqueueFromBackend(Msg{WM_MOUSEWHEEL, wp, MakePointParam(c.x + mx, c.y + my)});
        break;
      }
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        // The texture's content may be gone; the display backend picks this up in TakeLost() and
        // makes the texture again.
        s.lost = true;
        break;
      default:
        break;
    }
  }
  // Fills in the position only, which is all the wheel case needs; it is (0, 0) without a window.
  static Rect Sdl2WindowClient() {
    SDL_Window* w = sdl2::State().window;
    Rect r;
    if (w) SDL_GetWindowPosition(w, &r.x, &r.y);
    return r;
  }
};

}  // namespace

namespace detail {
WindowBackend& Sdl2Window() {
  static os::Sdl2Window w;
  return w;
}
}  // namespace detail
}  // namespace os
