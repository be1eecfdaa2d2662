/*
 * Gives window and input tests a known starting state and a way to feed messages by hand. A test
 * resets the world, opens the window, then sends messages, which the pump delivers to the window
 * procedure and so to the platform calls. The state is global to the process, so a test that skips
 * the reset inherits what the last one left.
 */
#include "tests/support/window_support.h"

#include "engine/display/display.h"
#include "engine/platform/input.h"
#include "engine/platform/os/backend.h"
#include "engine/platform/os/time.h"
#include "engine/platform/os/video.h"
#include "engine/platform/platform.h"
#include "engine/platform/window.h"

namespace qvtest {

void ResetWindowWorld(uint32_t tick) {
  os::SelectBackend(os::Backend::Headless);
  os::headless::Reset();
  os::headless::ResetVideo();
  Gfx_ResetDisplayForTests();
  Plat_ResetWindowStateForTests();
  // Set last, so none of the resets above can change the tick the test asked for.
  os::headless::SetTick(tick);
}

intptr_t RoutingProc(const os::Msg& m) {
  // Size and position arrive packed in one value: 0x02580320 splits into lo 800 and hi 600.
  const uint32_t lo = static_cast<uint32_t>(m.lparam) & 0xFFFF, hi = (static_cast<uint32_t>(m.lparam) >> 16) & 0xFFFF;
  switch (m.id) {
    case os::WM_KEYDOWN:
    case os::WM_SYSKEYDOWN: Plat_OnKeyDown(m.lparam, m.wparam); return 0;
    case os::WM_KEYUP:
    case os::WM_SYSKEYUP: Plat_OnKeyUp(m.lparam, m.wparam); return 0;
    case os::WM_CHAR: Plat_OnKeyChar(m.lparam, m.wparam); return 0;
    case os::WM_LBUTTONDOWN: case os::WM_LBUTTONUP: case os::WM_RBUTTONDOWN:
    case os::WM_RBUTTONUP: case os::WM_MBUTTONDOWN: case os::WM_MBUTTONUP:
      Plat_SetMouseButtons(m.wparam, m.lparam); return 0;
    case os::WM_LBUTTONDBLCLK: case os::WM_RBUTTONDBLCLK: case os::WM_MBUTTONDBLCLK:
      Plat_OnMouseButton(m.wparam, m.lparam); return 0;
    case os::WM_MOUSEMOVE: Plat_OnMouseMove(m.wparam, m.lparam); return 0;
    case os::WM_MOUSEWHEEL: Plat_AddWheelDelta(m.wparam, m.lparam); return 0;
    case os::WM_ACTIVATEAPP: Plat_OnActivate(static_cast<int32_t>(m.wparam)); return 0;
    case os::WM_CLOSE: Plat_OnClose(os::kMainWindow); return 0;
    case os::WM_SIZE: Plat_SetClientSize(static_cast<int32_t>(lo), static_cast<int32_t>(hi)); return 0;
    // Positions are signed, unlike sizes: 0xFFF6 must arrive as -10 for a window left of the
    // screen.
    case os::WM_MOVE: Plat_SetWindowPos(static_cast<int16_t>(lo), static_cast<int16_t>(hi)); return 0;
    default: return os::DefProc(m);
  }
}

void OpenTestWindow(int screen_w, int screen_h, os::WndProc proc) {
  os::WindowSpec desc;
  desc.class_name = "TESTCLASS";
  desc.w = screen_w;
  desc.h = screen_h;
  os::CreateMainWindow(desc, proc ? proc : RoutingProc);
  Gfx_SetScreenSize(screen_w, screen_h);
  Plat_Init(os::kMainWindow, screen_w, screen_h, 2);
  // Drops anything queued during the set-up, so the first pump sees only the test's messages.
  os::headless::ClearQueue();
}

void Send(const os::Msg& m) {
  os::headless::Inject(m);
  Plat_PumpMessages();
}

}  // namespace qvtest
