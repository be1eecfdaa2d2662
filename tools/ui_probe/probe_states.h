#pragma once
// A window's states: its tabs and pages, its drop-downs opened and its number and question boxes
// are part of it. At the end of a scenario (its own steps done, so nothing it does later sees
// them) ui_probe clicks each state control of every open window in turn, judges the frame and
// comes back (probe.cpp). Which controls those are: what the menu kit marks (the tabs of a framed
// window with tabs, a layout window's drop-downs), and for the windows whose tabs and pages the
// kit does not mark, the table in probe_states.cpp (menu id -> control names).
//
// A state has states of its own: a tab shows its pages and its lists, a page its lists. Once a
// state is shown, the window as it stands then is planned again for the states of the kinds below
// the one shown (PlanStatesUnder), each judged and left by its own way back before the window
// goes back to where it was; after each way back the window must be as it was before the click.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/ui_probe/visibility.h"

namespace uiprobe {

// From the widest to the narrowest: a state plans, under it, only states of the kinds after its own.
enum class StateKind : std::uint8_t { Tab, Page, List, Box };

// A state under another is judged at most this deep (a tab's page's list).
constexpr std::int32_t kMaxStateDepth = 3;

struct WindowState {
  std::string window;   // as findings name it when the state was planned
  std::string key;      // what stays of the window while its pages rename it (WindowKey)
  std::string control;  // the control clicked to show the state, as findings name it
  std::string label;    // how the golden's lines name the state: "tab 2", "list button id 7"
  StateKind kind = StateKind::Tab;
  // How the window comes back: the window's home control clicked (a tab row's tab shown before),
  // the same control clicked again (a drop-down closes), or the windows the click opened closed (a
  // number or question box).
  enum Back : std::uint8_t { kClickHome, kClickAgain, kCloseOpened };
  Back back = kClickHome;
  std::string home;  // kClickHome: the control clicked to come back
  // A row of a band (a table row standing for every control of its name at a place): the control
  // and the home are found again by their order in the band when clicked, since their names move
  // with what the page shows.
  std::int32_t atLeft = -1, atTop = -1;
  std::int32_t controlAt = -1, homeAt = -1;
};

// What stays of a window while it shows its states: its menu id ("menu 109" of "menu 109
// SwapPage", whose pages each open under their own class), or the whole name of a window outside
// the menu registry ("window hForm_Detail").
std::string WindowKey(const std::string& name);

// The states of the windows given (OpenWindowsNow), window by window.
std::vector<WindowState> PlanWindowStates(const std::vector<vis::Window>& windows);

// The states of `window` as it stands while it shows `under` (the window's name may be another
// by then): under a tab its pages, lists and boxes, under a page its lists and boxes, none under a
// list or a box; named "LABEL > LABEL".
std::vector<WindowState> PlanStatesUnder(const vis::Window& window, const WindowState& under);

// What the way back must bring back: the window's name and its controls (where they lie, which
// take a click, which tab is shown). Empty when no window has the key.
std::string WindowStateSignature(const std::vector<vis::Window>& windows, const std::string& key);

// The open window of a key (OpenWindowsNow); null when none.
const vis::Window* FindStateWindow(const std::vector<vis::Window>& windows, const std::string& key);

// Where a state's control (or its home) lies now (its centre on the screen); false when the window
// or the control is not there (or takes no click).
bool StateControlCentre(const WindowState& state, bool home, std::int32_t* x, std::int32_t* y);

}  // namespace uiprobe
