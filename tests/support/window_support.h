#pragma once
// Shared set-up for tests of the window, input and display layers on the headless backend.

#include <cstdint>

#include "engine/platform/os/window.h"

namespace qvtest {

// Headless backend, a fresh window/pump/display state, virtual clock at `tick`.
void ResetWindowWorld(uint32_t tick = 1000);

// A window procedure that routes messages to the platform's input and window calls the way
// the client's main window does (without the shell's extras).
intptr_t RoutingProc(const os::Msg& m);

// Creates the headless main window with RoutingProc (or `proc`) and calls Plat_Init.
void OpenTestWindow(int screen_w, int screen_h, os::WndProc proc = nullptr);

// Injects and pumps.
void Send(const os::Msg& m);

}  // namespace qvtest
