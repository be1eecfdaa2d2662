#pragma once
// A window's states: its tabs and pages, its drop-downs opened and its number and question boxes
// are part of it. At the end of a scenario (its own steps done, so nothing it does later sees
// them) ui_probe clicks each state control of every open window in turn, judges the frame and
// comes back (probe.cpp). Which controls those are: what the menu kit marks (the tabs of a framed
// window with tabs, a layout window's drop-downs), and for the windows whose tabs and pages the
// kit does not mark, the table in probe_states.cpp (menu id -> control names).

#include <cstdint>
#include <string>
#include <vector>

#include "tools/ui_probe/visibility.h"

namespace uiprobe {

struct WindowState {
  std::string window;   // as findings name it
  std::string control;  // the control clicked to show the state, as findings name it
  std::string label;    // how the golden's lines name the state: "tab 2", "list button id 7"
  // How the window comes back: the window's home control clicked (a tab row's tab shown before),
  // the same control clicked again (a drop-down closes), or the windows the click opened closed (a
  // number or question box).
  enum Back : std::uint8_t { kClickHome, kClickAgain, kCloseOpened };
  Back back = kClickHome;
  std::string home;  // kClickHome: the control clicked to come back
};

// The states of the windows given (OpenWindowsNow), window by window.
std::vector<WindowState> PlanWindowStates(const std::vector<vis::Window>& windows);

// Where a window's control lies now (its centre on the screen); false when the window or the
// control is not there (or takes no click).
bool StateControlCentre(const std::string& window, const std::string& control, std::int32_t* x, std::int32_t* y);

}  // namespace uiprobe
