#include "tools/ui_probe/probe_states.h"

#include <algorithm>
#include <cstring>

#include "engine/draw/draw.h"
#include "tools/ui_probe/probe_visible.h"

namespace uiprobe {

namespace {

enum class StateKind { Tab, Page, List, Box };

// The state controls of windows whose tabs and pages the kit does not mark. `window` is a menu
// ("menu 22") or a window outside the registry as findings name it ("window hForm_Detail");
// `control` is named as findings name it. Tabs and pages come back by their window's first row of
// the kind (the tab a window opens on) unless `home` names another; a list closes by a second
// click; a box is closed once judged.
struct StateRow {
  const char* window;
  StateKind kind;
  const char* control;
  const char* home;  // null: the window's first row of the kind
};
constexpr StateRow kStateRows[] = {
    // The army window's five tabs: information, members, army list, board, channels.
    {"menu 7", StateKind::Tab, "button id 11", nullptr},
    {"menu 7", StateKind::Tab, "button id 12", nullptr},
    {"menu 7", StateKind::Tab, "button id 13", nullptr},
    {"menu 7", StateKind::Tab, "button id 14", nullptr},
    {"menu 7", StateKind::Tab, "button id 15", nullptr},
    // The eight gates' ring: its set picker opened, and the next ring page (back by the previous).
    {"menu 100", StateKind::List, "button id 1000", nullptr},
    {"menu 100", StateKind::Page, "button id 16", "button id 15"},
    // The gate detail's three pickers opened.
    {"menu 101", StateKind::List, "button id 1100", nullptr},
    {"menu 101", StateKind::List, "button id 1200", nullptr},
    {"menu 101", StateKind::List, "button id 1300", nullptr},
    // The alchemy form's six mode tabs down its right side (the forms kit names its buttons by
    // their order, left to right: the mode tabs come after the grid's cells and the close button;
    // a mode the server does not offer is parked off the screen and passed over).
    {"menu 93", StateKind::Tab, "button id 0 #7", nullptr},
    {"menu 93", StateKind::Tab, "button id 0 #8", nullptr},
    {"menu 93", StateKind::Tab, "button id 0 #9", nullptr},
    {"menu 93", StateKind::Tab, "button id 0 #10", nullptr},
    {"menu 93", StateKind::Tab, "button id 0 #11", nullptr},
    {"menu 93", StateKind::Tab, "button id 0 #12", nullptr},
    // The bank's number boxes: the sum to deposit, the sum to withdraw.
    {"menu 17", StateKind::Box, "button id 3", nullptr},
    {"menu 17", StateKind::Box, "button id 4", nullptr},
    // The item mall's eight tabs (it opens on the second, 17).
    {"menu 1", StateKind::Tab, "button id 17", nullptr},
    {"menu 1", StateKind::Tab, "button id 18", nullptr},
    {"menu 1", StateKind::Tab, "button id 11", nullptr},
    {"menu 1", StateKind::Tab, "button id 12", nullptr},
    {"menu 1", StateKind::Tab, "button id 13", nullptr},
    {"menu 1", StateKind::Tab, "button id 14", nullptr},
    {"menu 1", StateKind::Tab, "button id 16", nullptr},
    {"menu 1", StateKind::Tab, "button id 15", nullptr},
    // The skill window's three tabs (it opens on the second, 32; the tab shown has no button) and
    // the second tab's category pages.
    {"menu 4", StateKind::Tab, "button id 32", nullptr},
    {"menu 4", StateKind::Tab, "button id 31", nullptr},
    {"menu 4", StateKind::Tab, "button id 33", nullptr},
    {"menu 4", StateKind::Page, "button id 11", nullptr},
    {"menu 4", StateKind::Page, "button id 21", nullptr},
    {"menu 4", StateKind::Page, "button id 22", nullptr},
    {"menu 4", StateKind::Page, "button id 23", nullptr},
    {"menu 4", StateKind::Page, "button id 24", nullptr},
    {"menu 4", StateKind::Page, "button id 25", nullptr},
    // The auction form's seven category tabs along its top and the first category's sub-tabs
    // (form buttons, named by their order left to right).
    {"menu 22", StateKind::Tab, "button id 0 #1", nullptr},
    {"menu 22", StateKind::Tab, "button id 0 #14", nullptr},
    {"menu 22", StateKind::Tab, "button id 0 #17", nullptr},
    {"menu 22", StateKind::Tab, "button id 0 #22", nullptr},
    {"menu 22", StateKind::Tab, "button id 0 #28", nullptr},
    {"menu 22", StateKind::Tab, "button id 0 #31", nullptr},
    {"menu 22", StateKind::Tab, "button id 0 #57", nullptr},
    {"menu 22", StateKind::Page, "button id 0 #2", nullptr},
    {"menu 22", StateKind::Page, "button id 0 #13", nullptr},
    {"menu 22", StateKind::Page, "button id 0 #16", nullptr},
    {"menu 22", StateKind::Page, "button id 0 #18", nullptr},
    {"menu 22", StateKind::Page, "button id 0 #21", nullptr},
    {"menu 22", StateKind::Page, "button id 0 #24", nullptr},
    // The synthesis window's option lists (shown while the picker beside it is on its 加工 tab).
    {"menu 44", StateKind::List, "button id 1000", nullptr},
    {"menu 44", StateKind::List, "button id 1100", nullptr},
    {"menu 44", StateKind::List, "button id 1200", nullptr},
    {"menu 44", StateKind::List, "button id 1300", nullptr},
    {"menu 44", StateKind::List, "button id 1400", nullptr},
    // The synthesis picker's two tabs (製作, 加工: the option panel) and its category pages.
    {"menu 45", StateKind::Tab, "button id 11", nullptr},
    {"menu 45", StateKind::Tab, "button id 12", nullptr},
    {"menu 45", StateKind::Page, "button id 21", nullptr},
    {"menu 45", StateKind::Page, "button id 22", nullptr},
    {"menu 45", StateKind::Page, "button id 23", nullptr},
    {"menu 45", StateKind::Page, "button id 24", nullptr},
    // The help browser's five tabs (form buttons, named by their order left to right: the page's
    // nine entries lie between the first tab and the others).
    {"menu 85", StateKind::Tab, "button id 0 #1", nullptr},
    {"menu 85", StateKind::Tab, "button id 0 #11", nullptr},
    {"menu 85", StateKind::Tab, "button id 0 #12", nullptr},
    {"menu 85", StateKind::Tab, "button id 0 #13", nullptr},
    {"menu 85", StateKind::Tab, "button id 0 #14", nullptr},
    // The card window's bonus panel shown and hidden, its rules box, and its four pages (the state
    // scenario leaves it on the swap page, 34). A page names the window anew (menu 109 SwapPage,
    // CollectionPage...), so the pages come last: the first one shown ends the window's turn.
    {"menu 109", StateKind::List, "button id 24", nullptr},
    {"menu 109", StateKind::Box, "button id 21", nullptr},
    {"menu 109", StateKind::Tab, "button id 34", nullptr},
    {"menu 109", StateKind::Tab, "button id 31", nullptr},
    {"menu 109", StateKind::Tab, "button id 32", nullptr},
    {"menu 109", StateKind::Tab, "button id 33", nullptr},
    // The soul upgrade's two tabs and its filter drop-down.
    {"menu 110", StateKind::Tab, "button id 31", nullptr},
    {"menu 110", StateKind::Tab, "button id 32", nullptr},
    {"menu 110", StateKind::List, "button id 15", nullptr},
};

// "menu 22" names "menu 22 hForm_Auction" too.
bool WindowMatches(const std::string& name, const char* row) {
  const std::size_t n = std::strlen(row);
  return name.compare(0, n, row) == 0 && (name.size() == n || name[n] == ' ');
}

const vis::Control* FindControl(const vis::Window& w, const std::string& name) {
  for (const vis::Control& c : w.controls)
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace

std::vector<WindowState> PlanWindowStates(const std::vector<vis::Window>& windows) {
  std::vector<WindowState> out;
  for (const vis::Window& w : windows) {
    if (w.parked || w.tipLayer) continue;
    // The kit's tabs: each tab not shown, coming back to the one shown.
    std::string shown;
    std::int32_t tab = 0;
    std::vector<std::pair<std::string, std::int32_t>> others;
    for (const vis::Control& c : w.controls) {
      if (c.role != vis::Control::kTab) continue;
      ++tab;
      if (c.selected) shown = c.name;
      else others.emplace_back(c.name, tab);
    }
    if (!shown.empty())
      for (const auto& [name, n] : others)
        out.push_back({w.name, name, "tab " + std::to_string(n), WindowState::kClickHome, shown});
    for (const vis::Control& c : w.controls)
      if (c.role == vis::Control::kDropDown && c.clickable)
        out.push_back({w.name, c.name, "list " + c.name, WindowState::kClickAgain, {}});
    // The table's rows.
    std::int32_t tabs = 0;
    std::string firstTab, firstPage;
    for (const StateRow& row : kStateRows) {
      if (row.window == nullptr || !WindowMatches(w.name, row.window)) continue;
      const vis::Control* c = FindControl(w, row.control);
      if (row.kind == StateKind::Tab) ++tabs;
      if (row.kind == StateKind::Tab && firstTab.empty()) firstTab = row.control;
      if (row.kind == StateKind::Page && firstPage.empty()) firstPage = row.control;
      if (c == nullptr || !c->clickable) continue;
      WindowState s{w.name, row.control, {}, WindowState::kClickHome, {}};
      switch (row.kind) {
        case StateKind::Tab:
          s.label = "tab " + std::to_string(tabs);
          s.home = row.home != nullptr ? row.home : firstTab;
          // The tab the window opens on is seen already.
          if (s.home == s.control) continue;
          break;
        case StateKind::Page:
          s.label = "page " + s.control;
          s.home = row.home != nullptr ? row.home : firstPage;
          if (s.home == s.control) continue;
          break;
        case StateKind::List:
          s.label = "list " + s.control;
          s.back = WindowState::kClickAgain;
          break;
        case StateKind::Box:
          s.label = "box " + s.control;
          s.back = WindowState::kCloseOpened;
          break;
      }
      out.push_back(std::move(s));
    }
  }
  return out;
}

bool StateControlCentre(const std::string& window, const std::string& control, std::int32_t* x, std::int32_t* y) {
  for (const vis::Window& w : OpenWindowsNow()) {
    if (w.name != window) continue;
    const vis::Control* c = FindControl(w, control);
    if (c == nullptr || !c->clickable) return false;
    const vis::Rect r = vis::Intersect(c->rect, {0, 0, Gfx_GetScreenWidth(), Gfx_GetScreenHeight()});
    if (r.empty()) return false;
    *x = (r.x1 + r.x2) / 2;
    *y = (r.y1 + r.y2) / 2;
    return true;
  }
  return false;
}

}  // namespace uiprobe
