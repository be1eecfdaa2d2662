/*
 * Owns the main window and the screen settings behind it: size, full-screen, framed or borderless
 * mode, cursor, keyboard flags and the saved choices. All of it sits in one ScreenState reached
 * through S(). Size and mode have to be set before App_CreateMainWindow, which reads them,
 * measures the desktop and installs App_WindowProc. From then on messages pass through that
 * procedure to the platform layer, while App_ToggleFullScreen and App_ChangeResolution switch the
 * display first and then fit the window to the result. The borderless style is applied only when
 * the screen size equals the desktop size.
 */
#include "client/shell/main_window.h"

#include <cstring>
#include <string>

#include "client/net/socket.h"
#include "client/shell/boot_services.h"
#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "client/tables/magic_table.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"
#include "engine/start/engine_start.h"
#include "engine/objects/frame_loop.h"
#include "engine/platform/input.h"
#include "engine/platform/os/text.h"
#include "engine/platform/platform.h"
#include "engine/platform/window.h"


namespace {

constexpr std::uint32_t kPaintRefresh = 0x1;
// Shares paintFlags with kPaintRefresh; set only while Alt+Enter is being carried out.
constexpr std::uint32_t kToggleUnderWay = 0x80000000u;
constexpr std::uint32_t kShellImeActive = 0x2;
constexpr const char* kClassName = "KMTRDE_QRVOL";
constexpr const char* kTitle = "QarvellanOnLine";

// Columns are width, height, probe bit and display mode id. The row number is what the settings
// save, so rows must keep their places. The bit can't be computed from the row: row 10 has 0x400
// and row 11 has 0x200.
constexpr AppResolution kResolutions[kAppResolutionCount] = {
    {1024, 768, 0x0, 12},    {1280, 768, 0x1, 13},    {1280, 800, 0x2, 14},   {1366, 768, 0x4, 15},
    {1360, 768, 0x8, 16},    {1680, 1050, 0x10, 21},  {1280, 1024, 0x20, 17}, {1400, 1050, 0x40, 27},
    {1440, 900, 0x80, 19},   {1600, 900, 0x100, 28},  {1920, 1080, 0x400, 29}, {1600, 1200, 0x200, 20},
    {1920, 1200, 0x800, 22},
};

struct ScreenState {
  std::int32_t screenW = 640, screenH = 480;
  std::int32_t fullScreen = 1;
  std::int32_t borderless = 0;
  std::int32_t active = 1;
  std::int32_t cursorShown = 1;
  // Stays 0 until App_CreateMainWindow measures the desktop, so App_IsDesktopSized has no useful
  // answer before that.
  std::int32_t desktopW = 0, desktopH = 0;
  std::uint32_t probeBits = 0;
  std::int32_t pixelFormat = 0;
  std::uint32_t paintFlags = 0;
  AppDisplayToggleHook toggleHook = nullptr;
  std::uint32_t shellFlags = 0;
  std::int32_t rereadKeyboard = 0;
  std::int32_t printScreen = 0;
  std::int32_t capsLock = 0;
  AppWindow window = 0;
  // The saved settings' fields this window reads and writes.
  std::int32_t savedResolution = 0;
  std::int32_t savedWindowMode = kAppWindowFullScreen;
};

ScreenState& S() {
  static ScreenState s;
  return s;
}

void ShowSystemCursor() {
  // The flag changes only when the platform call succeeds, so a failed call is tried again next
  // time, and a cursor already shown isn't shown twice.
  if (S().cursorShown == 0 && Plat_ShowCursor()) S().cursorShown = 1;
}

void HideSystemCursor() {
  if (S().cursorShown == 1 && Plat_HideCursor()) S().cursorShown = 0;
}

// Outer size of the framed window around the screen.
os::Size FramedOuterSize() {
  // With 8-pixel frames and a 23-pixel caption, a 1024x768 screen gives 1040x807.
  os::FrameMetrics m = os::Metrics();
  return os::Size{S().screenW + 2 * m.cx_frame, S().screenH + 2 * m.cy_frame + m.cy_caption};
}

// Each half is read as a signed 16-bit number, because a window position can be negative: 0xFFF8
// is -8, not 65528.
std::int32_t Lo(std::int32_t lparam) { return static_cast<std::int16_t>(static_cast<std::uint32_t>(lparam) & 0xFFFF); }
std::int32_t Hi(std::int32_t lparam) {
  return static_cast<std::int16_t>((static_cast<std::uint32_t>(lparam) >> 16) & 0xFFFF);
}

const std::string& Big5Text(const char* utf8) {
  // Converted once per text; the strings live for the whole run.
  static std::string texts[3];
  static const char* keys[3] = {nullptr, nullptr, nullptr};
  for (int i = 0; i < 3; ++i) {
    // Slots are matched by the address of the text, not its contents, so callers must pass the
    // same literal every time. The three slots serve the three texts below; a fourth address would
    // get the empty string.
    if (keys[i] == utf8) return texts[i];
    if (!keys[i]) {
      keys[i] = utf8;
      texts[i] = os::Big5(utf8);
      return texts[i];
    }
  }
  static std::string empty;
  return empty;
}

}  // namespace

std::int32_t App_GetSavedResolutionIndex() { return S().savedResolution; }
void App_SetSavedResolutionIndex(std::int32_t index) { S().savedResolution = index; }
std::int32_t App_GetSavedWindowMode() { return S().savedWindowMode; }
void App_SetSavedWindowMode(std::int32_t mode) { S().savedWindowMode = mode; }

const AppResolution& App_ResolutionEntry(std::int32_t index) {
  if (index < 0 || index >= kAppResolutionCount) return kResolutions[0];
  return kResolutions[index];
}

// A valid index sets the size only and leaves savedResolution alone. Index 0 and out-of-range
// values give 1024x768 and also reset savedResolution to 0.
void App_ResolutionFromIndex(std::int32_t index) {
  if (index < 1 || index >= kAppResolutionCount) {
    S().screenW = 1024;
    S().screenH = 768;
    S().savedResolution = 0;
    return;
  }
  S().screenW = kResolutions[index].width;
  S().screenH = kResolutions[index].height;
}

std::int32_t App_IsResolutionAvailable(std::int32_t index) {
  if (index == 0) return 1;
  if (index < 1 || index >= kAppResolutionCount) return 0;
  // Answers 0 for every size but the first until App_ProbeDisplayModes has run.
  return (S().probeBits & kResolutions[index].probeBit) ? 1 : 0;
}

std::uint32_t App_ProbeDisplayModes() {
  // The order of the table's sizes, each setting its own bit.
  for (std::int32_t i = 1; i < kAppResolutionCount; ++i) {
    // Bits are only ever added, so a second probe doesn't withdraw a size found earlier.
    if (Gfx_HasDisplayMode(kResolutions[i].width, kResolutions[i].height, 0)) S().probeBits |= kResolutions[i].probeBit;
  }
  return S().probeBits;
}

std::uint32_t App_GetModeProbeBits() { return S().probeBits; }

std::int32_t App_SetDisplayMode() {
  std::int32_t index = S().savedResolution;
  // The mode comes from savedResolution, not from screenW and screenH; 12 is the id of the
  // 1024x768 row.
  std::int32_t mode = (index >= 0 && index < kAppResolutionCount) ? kResolutions[index].modeId : 12;
  return Gfx_SetDisplayMode(mode, S().fullScreen, 0);
}

void App_FullScreenFromSettings() {
  switch (S().savedWindowMode) {
    case kAppWindowFullScreen:
      S().fullScreen = 1;
      S().borderless = 0;
      break;
    case kAppWindowBorderless:
      S().fullScreen = 0;
      S().borderless = 1;
      break;
    // Any unknown saved value ends up as a framed window.
    default:
      S().fullScreen = 0;
      S().borderless = 0;
      break;
  }
}

void App_StoreWindowMode() {
  // Full screen wins when both flags are set, so the borderless choice survives in the state but
  // isn't what gets saved.
  S().savedWindowMode = S().fullScreen ? kAppWindowFullScreen : (S().borderless ? kAppWindowBorderless : kAppWindowFramed);
}

std::int32_t App_IsDesktopSized() {
  return (S().screenW == S().desktopW && S().screenH == S().desktopH) ? 1 : 0;
}

void App_GetWindowSize(std::int32_t* width, std::int32_t* height) {
  if (width) *width = S().screenW;
  if (height) *height = S().screenH;
}

void App_SetScreenSize(std::int32_t width, std::int32_t height) {
  S().screenW = width;
  S().screenH = height;
}

std::int32_t App_IsFullScreen() { return S().fullScreen; }
void App_SetFullScreen(std::int32_t on) { S().fullScreen = on ? 1 : 0; }
std::int32_t App_IsBorderless() { return S().borderless; }
void App_SetBorderless(std::int32_t on) { S().borderless = on ? 1 : 0; }

AppWindow App_CreateMainWindow() {
  ScreenState& s = S();
  os::Size desk = os::DesktopSize();
  s.desktopW = desk.w;
  s.desktopH = desk.h;
  // Borderless needs a screen as large as the desktop. Otherwise the flag is dropped and the saved
  // mode is rewritten to match.
  if (!App_IsDesktopSized() && s.borderless) {
    s.borderless = 0;
    App_StoreWindowMode();
  }
  os::FrameMetrics m = os::Metrics();
  os::WindowSpec desc;
  desc.class_name = kClassName;
  desc.title_big5 = kTitle;
  if (s.fullScreen) {
    desc.style = os::Style::Popup;
    desc.topmost = true;
    desc.x = 0;
    desc.y = 0;
    desc.w = s.screenW;
    desc.h = s.screenH;
  } else {
    // A borderless window also starts out framed; App_MakeBorderlessTopmost takes the frame off
    // later.
    desc.style = os::Style::Framed;
    os::Size outer = FramedOuterSize();
    desc.w = outer.w;
    desc.h = outer.h;
    // Centres the window. On a 1920x1080 desktop with 8-pixel frames and a 23-pixel caption,
    // 1024x768 lands at x = (1920 - 8 - 1024) / 2 = 444 and y = (1080 - 19 - 768) / 2 - 23 = 123.
    std::int32_t x = (s.desktopW - m.cx_frame - s.screenW) / 2;
    if (x < 0) x = 0;
    // At full desktop width the left frame is pushed off the screen, so the client area starts at
    // the desktop's edge.
    if (s.screenW == s.desktopW) x = -m.cx_frame;
    std::int32_t y = (s.desktopH - (2 * m.cy_frame + m.cy_caption) / 2 - s.screenH) / 2 - 23;
    if (y < 0) y = 0;
    if (s.screenH == s.desktopH) y = -(m.cy_caption / 2);
    desc.x = x;
    desc.y = y;
  }
  if (!os::CreateMainWindow(desc, App_WindowProc)) return 0;
  Plat_SetWindowPos(desc.x, desc.y);
  os::Focus();
  s.window = os::kMainWindow;
  return s.window;
}

AppWindow App_GetMainWindow() { return S().window; }

void App_AlignWindowToDesktop() {
  ScreenState& s = S();
  os::FrameMetrics m = os::Metrics();
  std::int32_t x, y;
  if (s.screenW == s.desktopW) {
    x = -m.cx_frame;
    if (s.screenH == s.desktopH) {
      y = -(m.cy_caption / 2);
    } else {
      y = (s.desktopH - (2 * m.cy_frame + m.cy_caption) / 2 - s.screenH) / 2;
      // Gives the same y as App_CreateMainWindow: 146 becomes 123, and anything up to 23 becomes
      // 0.
      y = y > 22 ? y - 23 : 0;
    }
  } else if (s.screenH == s.desktopH) {
    x = (s.desktopW - m.cx_frame - s.screenW) / 2;
    y = -(m.cy_caption / 2);
  } else {
    // A window smaller than the desktop both ways stays where it is.
    return;
  }
  os::SetPosition(x, y);
}

// Kind 1 makes a topmost popup over the whole screen, kind 2 brings the frame back (for the main
// window only), and any other kind just drops topmost and keeps the style.
std::int32_t App_MakeBorderlessTopmost(AppWindow window, std::int32_t kind) {
  ScreenState& s = S();
  if (kind == 1) {
    os::SetStyle(os::Style::Popup, true);
    os::SetPlacement(0, 0, s.screenW, s.screenH);
    os::Show(os::ShowCmd::Show);
  } else if (kind == 2) {
    if (window == s.window) {
      os::SetStyle(os::Style::Framed, false);
      os::Size outer = FramedOuterSize();
      os::SetOuterSize(outer.w, outer.h);
      App_AlignWindowToDesktop();
    }
  } else {
    os::SetTopmost(false);
  }
  return 1;
}

void App_ToggleFullScreen() {
  ScreenState& s = S();
  if (!s.fullScreen) os::Show(os::ShowCmd::Restore);
  // The display's answer is stored, not the wished-for mode, so the sizing below follows what
  // really happened.
  s.fullScreen = Gfx_ToggleFullScreen();
  if (s.fullScreen) {
    os::SetOuterSize(s.screenW, s.screenH);
  } else {
    os::Size outer = FramedOuterSize();
    os::SetOuterSize(outer.w, outer.h);
    App_AlignWindowToDesktop();
  }
  // Going full screen only drops topmost; coming back restores the borderless popup, since the
  // flag was kept meanwhile.
  if (App_IsDesktopSized() && s.borderless) App_MakeBorderlessTopmost(s.window, s.fullScreen ? 0 : 1);
  std::int32_t fmt = Gfx_IsRgb555();
  // The switch can change the 16-bit pixel layout. The engine is told, and the state flag lets the
  // rest of the client notice.
  if (fmt != s.pixelFormat) {
    s.pixelFormat = fmt;
    Gfx_SetPixelFormat(fmt);
    ClientStateFlags |= client_state::kPixelFormatChanged;
  }
  App_StoreWindowMode();
}

// The caller stores the new index with App_SetSavedResolutionIndex first, because
// App_SetDisplayMode picks the mode from there and not from this argument.
void App_ChangeResolution(std::int32_t index) {
  ScreenState& s = S();
  std::int32_t oldW = s.screenW, oldH = s.screenH;
  App_ResolutionFromIndex(index);
  auto rebuildScreen = [](std::int32_t w, std::int32_t h) {
    Gfx_CreateScreenDib(w, h, 2);
    // Two bytes per pixel: 1024x768 clears 1572864 bytes. The cast comes first so the product is
    // computed in size_t.
    if (void* bits = Gfx_GetScreenBits()) std::memset(bits, 0, static_cast<std::size_t>(w) * h * 2);
    Gfx_SetScreenSize(w, h);
  };
  rebuildScreen(s.screenW, s.screenH);
  if (App_SetDisplayMode() == -1) {
    s.screenW = oldW;
    s.screenH = oldH;
    rebuildScreen(oldW, oldH);
    Plat_SetClientSize(oldW, oldH);
    if (s.fullScreen) {
      os::SetOuterSize(oldW, oldH);
    } else {
      os::Size outer = FramedOuterSize();
      os::SetOuterSize(outer.w, outer.h);
    }
    s.savedResolution = 0;
    App_SetDisplayMode();
    return;
  }
  // Views, layouts and the light map are rebuilt only once the mode has been accepted, so the
  // failure path above has none of them to undo.
  Gfx_ResizeScreen(s.screenW, s.screenH);
  Win_View_ApplyViewMode(1);
  Win_Hud_LayoutForScreen();
  Hud_UpdateLayout();
  Tbl_BuildLightMap();
  Plat_SetClientSize(s.screenW, s.screenH);
  if (!s.fullScreen) os::Show(os::ShowCmd::Restore);
  if (s.fullScreen) {
    os::SetOuterSize(s.screenW, s.screenH);
  } else {
    os::Size outer = FramedOuterSize();
    os::SetOuterSize(outer.w, outer.h);
  }
  // The status bar is built for the screen size: open it again in the mode it had.
  const std::int32_t barMode = Win_StatusBar_GetMode();
  Menu_Close(0);
  if (SceneObject* bar = Menu_Open(0, nullptr)) Menu_SetActiveEditGroup(Menu_GetEditGroup(bar));
  Win_StatusBar_SetMode(barMode);
  if (!s.fullScreen) {
    if (App_IsDesktopSized() && s.borderless) {
      App_MakeBorderlessTopmost(s.window, 1);
    } else {
      App_AlignWindowToDesktop();
    }
  }
}

intptr_t App_WindowProc(const os::Msg& msg) {
  ScreenState& s = S();
  switch (msg.id) {
    case os::WM_DESTROY:
      Net_Shutdown();
      Plat_StopOutput();
      os::PostQuit(0);
      return 0;
    case os::WM_MOVE:
      Plat_SetWindowPos(Lo(msg.lparam), Hi(msg.lparam));
      return 0;
    case os::WM_SIZE:
      // In full screen the client size is set by the code that changes the mode, not by this
      // message.
      if (!s.fullScreen) {
        Plat_SetClientSize(static_cast<std::int32_t>(static_cast<std::uint32_t>(msg.lparam) & 0xFFFF),
                           static_cast<std::int32_t>((static_cast<std::uint32_t>(msg.lparam) >> 16) & 0xFFFF));
      }
      return 0;
    case os::WM_PAINT:
      if (s.paintFlags & kPaintRefresh) Gfx_BlitToWindow();
      return 0;
    case os::WM_CLOSE:
      // Answered without os::DefProc, so closing is left to Plat_OnClose.
      Plat_OnClose(s.window);
      return 0;
    case os::WM_ACTIVATEAPP: {
      std::int32_t state = static_cast<std::int32_t>(msg.wparam);
      // A repeated message with the same state is dropped, so the input reset and style changes
      // run once per real change.
      if (state == s.active) return 0;
      s.active = state;
      Plat_OnActivate(state);
      // Caps Lock may change while another program has the keyboard; the next mouse move reads it
      // again.
      s.rereadKeyboard = 1;
      if (state == 0) {
        // Keys held while the window loses focus send their release elsewhere, and would seem
        // stuck without this.
        App_ResetInput();
        if (App_IsDesktopSized() && s.borderless) App_MakeBorderlessTopmost(s.window, 0);
        ShowSystemCursor();
      } else {
        HideSystemCursor();
        if (App_IsDesktopSized() && s.borderless) App_MakeBorderlessTopmost(s.window, 1);
      }
      return 0;
    }
    case os::WM_INPUTLANGCHANGE: {
      // Default handling comes first and its result is returned; the input method is asked only
      // afterwards.
      intptr_t r = os::DefProc(msg);
      App_SetImeActive(os::ImeActive() ? 1 : 0);
      return r;
    }
    case os::WM_NCMOUSEMOVE:
      // Over the frame the system cursor is needed; WM_MOUSEMOVE hides it again inside an active
      // window.
      ShowSystemCursor();
      return 0;
    case os::WM_KEYDOWN:
      Plat_OnKeyDown(msg.lparam, msg.wparam);
      App_ReadCapsLock();
      return 0;
    case os::WM_KEYUP:
      // Noted on release, because Windows normally sends no key-down message for Print Screen.
      if (msg.wparam == os::VK_SNAPSHOT) s.printScreen = 1;
      Plat_OnKeyUp(msg.lparam, msg.wparam);
      return 0;
    case os::WM_SYSKEYUP:
      Plat_OnKeyUp(msg.lparam, msg.wparam);
      return 0;
    case os::WM_CHAR:
      Plat_OnKeyChar(msg.lparam, msg.wparam);
      return 0;
    case os::WM_SYSKEYDOWN:
      // Without Alt held, as with F10, the key is treated like an ordinary one.
      if ((static_cast<std::uint32_t>(msg.lparam) & os::KF_ALTDOWN_BIT) == 0) {
        Plat_OnKeyDown(msg.lparam, msg.wparam);
      } else if (msg.wparam == os::VK_F4) {
        os::PostMsg(os::Msg{os::WM_CLOSE, 0, 0});
      } else if (msg.wparam == os::VK_RETURN) {
        // A second Alt+Enter while a switch is still running is ignored.
        if ((s.paintFlags & kToggleUnderWay) == 0) {
          // Set before the switch, since changing the mode can bring further messages into this
          // procedure.
          s.paintFlags |= kToggleUnderWay;
          App_ToggleFullScreen();
          if (s.toggleHook) s.toggleHook();
          s.paintFlags &= ~kToggleUnderWay;
          Plat_SetFrameRate(60);
        }
      } else {
        Plat_OnKeyDown(msg.lparam, msg.wparam);
      }
      return 0;
    case os::WM_SYSCHAR:
      // Swallowed, so Alt with a letter reaches neither the system menu nor the default beep.
      return 0;
    case os::WM_MOUSEMOVE:
      if (s.active) {
        HideSystemCursor();
      } else {
        ShowSystemCursor();
      }
      Plat_OnMouseMove(msg.wparam, msg.lparam);
      if (s.rereadKeyboard) {
        s.rereadKeyboard = 0;
        App_ReadCapsLockFromKeyboard();
      }
      return 0;
    case os::WM_LBUTTONDOWN:
    case os::WM_LBUTTONUP:
    case os::WM_RBUTTONDOWN:
    case os::WM_RBUTTONUP:
    case os::WM_MBUTTONDOWN:
    case os::WM_MBUTTONUP:
      Plat_SetMouseButtons(msg.wparam, msg.lparam);
      return 0;
    // Windows sends these in place of the second button-down of a double click, so without them
    // that press would be lost.
    case os::WM_LBUTTONDBLCLK:
    case os::WM_RBUTTONDBLCLK:
    case os::WM_MBUTTONDBLCLK:
      Plat_OnMouseButton(msg.wparam, msg.lparam);
      return 0;
    case os::WM_MOUSEWHEEL:
      Plat_AddWheelDelta(msg.wparam, msg.lparam);
      return os::DefProc(msg);
    default:
      return os::DefProc(msg);
  }
}

std::int32_t App_IsActive() { return S().active; }
// Until this is called WM_PAINT draws nothing.
void App_SetPaintRefresh() { S().paintFlags |= kPaintRefresh; }
void App_ClearPaintRefresh() { S().paintFlags &= ~kPaintRefresh; }
void App_SetDisplayToggleHook(AppDisplayToggleHook hook) { S().toggleHook = hook; }

void App_SetShellFlag(std::int32_t on) {
  if (on) {
    S().shellFlags |= 1u;
  } else {
    S().shellFlags &= ~1u;
  }
}

std::uint32_t App_GetShellFlags() { return S().shellFlags; }

// Keeps the flag and the engine's GDI mode in step; setting the bit alone would leave drawing in
// the old mode.
void App_SetImeActive(std::int32_t on) {
  if (on) {
    S().shellFlags |= kShellImeActive;
    Gfx_SetGdiMode(1);
  } else {
    S().shellFlags &= ~kShellImeActive;
    Gfx_SetGdiMode(0);
  }
}

std::int32_t App_TakePrintScreen() {
  std::int32_t v = S().printScreen;
  // Reading clears it, so one release is reported once, and several releases between two calls
  // count as one.
  S().printScreen = 0;
  return v;
}

std::int32_t App_ReadCapsLock() {
  S().capsLock = os::CapsLockOn() ? 1 : 0;
  return S().capsLock;
}

std::int32_t App_ReadCapsLockFromKeyboard() { return App_ReadCapsLock(); }
// Answers the last stored reading without asking the system.
std::int32_t App_GetCapsLock() { return S().capsLock; }
std::int32_t App_GetPixelFormatWord() { return S().pixelFormat; }
void App_SetPixelFormatWord(std::int32_t word) { S().pixelFormat = word; }

const char* App_GetWindowTitle() { return kTitle; }
const char* App_GetAgreementPrompt() { return Big5Text("請詳細閱讀這份使用者合約：").c_str(); }
const char* App_GetAgreeText() { return Big5Text("我同意").c_str(); }
const char* App_GetDisagreeText() { return Big5Text("我不同意").c_str(); }

// Resets the state record only: an open window isn't destroyed, and the converted texts stay.
void App_ResetMainWindowForTests() { S() = ScreenState{}; }
