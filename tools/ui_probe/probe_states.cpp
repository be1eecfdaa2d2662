#include "tools/ui_probe/probe_states.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "engine/draw/draw.h"
#include "tools/ui_probe/probe_visible.h"

namespace uiprobe {

namespace {

// The state controls of windows whose tabs and pages the kit does not mark. `window` is a menu
// ("menu 22") or a window outside the registry as findings name it ("window hForm_Detail");
// `control` is named as findings name it. A tab or a page comes back by the tab or page shown
// before: the row of its kind whose `shownAs` names the window's class (a window whose pages each
// open under a class of their own) or whose `shownWithout` control is not there to click (a tab
// row that leaves out the tab shown, a page button parked off the screen on one tab), else `home`
// where a row names one, else the window's first row of the kind (the tab it opens on). A list
// closes by a second click, or by clicking its `home` (a list that closes only on a choice); a
// box is closed once judged.
//
// A row with `atLeft` or `atTop` stands for every control of its name (the form toolkit's
// "button id 0 #N", whose numbers move with the buttons a page shows) whose left or top lies that
// far from the window's: a row or column of tabs whose count changes from page to page, named by
// their order (left to right, top to bottom). The one shown is the one whose picture differs from
// all the others' (the form kit's pressed tab), else the first.
struct StateRow {
  const char* window;
  StateKind kind;
  const char* control;
  const char* home = nullptr;
  const char* shownAs = nullptr;
  const char* shownWithout = nullptr;
  std::int32_t atLeft = -1;
  std::int32_t atTop = -1;
  bool Band() const { return atLeft >= 0 || atTop >= 0; }
};

// The auction's sub-tabs lie this far below the top of its window.
constexpr std::int32_t kAuctionSubTabTop = 75;
// The alchemy's mode tabs lie this far right of the left of its window.
constexpr std::int32_t kAlchemyModeTabLeft = 358;

constexpr StateRow kStateRows[] = {
    // The army window's five tabs: information, members, army list, board, channels.
    {"menu 7", StateKind::Tab, "button id 11", nullptr},
    {"menu 7", StateKind::Tab, "button id 12", nullptr},
    {"menu 7", StateKind::Tab, "button id 13", nullptr},
    {"menu 7", StateKind::Tab, "button id 14", nullptr},
    {"menu 7", StateKind::Tab, "button id 15", nullptr},
    // The assistant's five pages (each a window of its own under the page tabs; it opens on 打怪).
    {"menu 55", StateKind::Tab, "button id 11", nullptr},
    {"menu 55", StateKind::Tab, "button id 12", nullptr},
    {"menu 55", StateKind::Tab, "button id 13", nullptr},
    {"menu 55", StateKind::Tab, "button id 14", nullptr},
    {"menu 55", StateKind::Tab, "button id 15", nullptr},
    // The eight gates' ring: its set picker opened, and the next ring page (back by the previous).
    {"menu 100", StateKind::List, "button id 1000", nullptr},
    {"menu 100", StateKind::Page, "button id 16", "button id 15"},
    // The gate detail's three pickers opened.
    {"menu 101", StateKind::List, "button id 1100", nullptr},
    {"menu 101", StateKind::List, "button id 1200", nullptr},
    {"menu 101", StateKind::List, "button id 1300", nullptr},
    // The alchemy form's mode tabs down its right side (a mode the server does not offer is parked
    // off the screen; the grid's cells before them in the forms kit's order change with the mode).
    {"menu 93", StateKind::Tab, "button id 0", nullptr, nullptr, nullptr, kAlchemyModeTabLeft},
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
    // each tab's category pages (the page shown takes no click; each tab opens on its 11).
    {"menu 4", StateKind::Tab, "button id 32", nullptr, nullptr, "button id 32"},
    {"menu 4", StateKind::Tab, "button id 31", nullptr, nullptr, "button id 31"},
    {"menu 4", StateKind::Tab, "button id 33", nullptr, nullptr, "button id 33"},
    {"menu 4", StateKind::Page, "button id 11"},
    {"menu 4", StateKind::Page, "button id 12"},
    {"menu 4", StateKind::Page, "button id 13"},
    {"menu 4", StateKind::Page, "button id 14"},
    {"menu 4", StateKind::Page, "button id 15"},
    {"menu 4", StateKind::Page, "button id 16"},
    {"menu 4", StateKind::Page, "button id 21"},
    {"menu 4", StateKind::Page, "button id 22"},
    {"menu 4", StateKind::Page, "button id 23"},
    {"menu 4", StateKind::Page, "button id 24"},
    {"menu 4", StateKind::Page, "button id 25"},
    {"menu 4", StateKind::Page, "button id 41"},
    {"menu 4", StateKind::Page, "button id 42"},
    // The auction form's seven category tabs along its top (form buttons, named by their order
    // left to right) and the row of sub-tabs under them, as many as the category has.
    {"menu 22", StateKind::Tab, "button id 0 #1"},
    {"menu 22", StateKind::Tab, "button id 0 #14"},
    {"menu 22", StateKind::Tab, "button id 0 #17"},
    {"menu 22", StateKind::Tab, "button id 0 #22"},
    {"menu 22", StateKind::Tab, "button id 0 #28"},
    {"menu 22", StateKind::Tab, "button id 0 #31"},
    {"menu 22", StateKind::Tab, "button id 0 #57"},
    {"menu 22", StateKind::Page, "button id 0", nullptr, nullptr, nullptr, -1, kAuctionSubTabTop},
    // The synthesis window's option lists (shown while the picker beside it is on its 加工 tab): the
    // charm lists close by a second click, the mode and level lists only on a choice (a second
    // click on a head opens its list again), so they come back by choosing no choice, their first
    // row (what the state scenarios leave them on).
    {"menu 44", StateKind::List, "button id 1000"},
    {"menu 44", StateKind::List, "button id 1100"},
    {"menu 44", StateKind::List, "button id 1200", "button id 1201"},
    {"menu 44", StateKind::List, "button id 1300", "button id 1301"},
    {"menu 44", StateKind::List, "button id 1400", "button id 1401"},
    // The synthesis picker's two tabs (製作, 加工: the option panel; on 加工 its fourth category is
    // parked off the screen) and its category pages.
    {"menu 45", StateKind::Tab, "button id 11"},
    {"menu 45", StateKind::Tab, "button id 12", nullptr, nullptr, "button id 24"},
    {"menu 45", StateKind::Page, "button id 21"},
    {"menu 45", StateKind::Page, "button id 22"},
    {"menu 45", StateKind::Page, "button id 23"},
    {"menu 45", StateKind::Page, "button id 24"},
    // The help browser's five tabs (form buttons, named by their order left to right: the page's
    // nine entries lie between the first tab and the others).
    {"menu 85", StateKind::Tab, "button id 0 #1", nullptr},
    {"menu 85", StateKind::Tab, "button id 0 #11", nullptr},
    {"menu 85", StateKind::Tab, "button id 0 #12", nullptr},
    {"menu 85", StateKind::Tab, "button id 0 #13", nullptr},
    {"menu 85", StateKind::Tab, "button id 0 #14", nullptr},
    // The card window's four pages, each a window of its own class (the state scenarios leave it
    // on the group and the swap page), and each page's pickers, its comparison box, the bonus panel and the rules box (the option box
    // and the page's actions ask the server).
    {"menu 109", StateKind::Tab, "button id 34", nullptr, "SwapPage"},
    {"menu 109", StateKind::Tab, "button id 31", nullptr, "CollectionPage"},
    {"menu 109", StateKind::Tab, "button id 32", nullptr, "GroupPage"},
    {"menu 109", StateKind::Tab, "button id 33", nullptr, "RefinePage"},
    // The collection page's next card page (back by the previous).
    {"menu 109", StateKind::Page, "button id 14", "button id 13"},
    {"menu 109", StateKind::List, "button id 11"},
    {"menu 109", StateKind::List, "button id 15"},
    {"menu 109", StateKind::List, "button id 16"},
    {"menu 109", StateKind::List, "button id 24"},
    {"menu 109", StateKind::Box, "button id 21"},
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

// The window's class: what follows "menu ID ".
std::string ClassOf(const std::string& name) {
  if (name.rfind("menu ", 0) != 0) return {};
  const std::size_t at = name.find(' ', 5);
  return at == std::string::npos ? std::string() : name.substr(at + 1);
}

// A band row's controls on the window, left to right (then top to bottom).
std::vector<const vis::Control*> BandControls(const vis::Window& w, const std::string& name, std::int32_t atLeft,
                                              std::int32_t atTop) {
  std::vector<const vis::Control*> out;
  const std::string base = name + " #";
  for (const vis::Control& c : w.controls)
    if ((c.name == name || c.name.rfind(base, 0) == 0) && (atLeft < 0 || c.rect.x1 - w.rect.x1 == atLeft) &&
        (atTop < 0 || c.rect.y1 - w.rect.y1 == atTop))
      out.push_back(&c);
  std::stable_sort(out.begin(), out.end(), [](const vis::Control* a, const vis::Control* b) {
    return std::tie(a->rect.x1, a->rect.y1) < std::tie(b->rect.x1, b->rect.y1);
  });
  return out;
}

// The one of a band whose picture differs from all the others' (0 when none or more do).
std::size_t BandShown(const std::vector<const vis::Control*>& band) {
  if (band.size() < 3) return 0;
  for (std::size_t i = 0; i < band.size(); ++i) {
    const std::int32_t other = band[i == 0 ? 1 : 0]->picture;
    bool odd = band[i]->picture != other;
    for (std::size_t j = 0; j < band.size() && odd; ++j)
      if (j != i && band[j]->picture != other) odd = false;
    if (odd) return i;
  }
  return 0;
}

// A control a player cannot click now: not there, taking no click, or parked off the screen.
bool OutOfReach(const vis::Window& w, const char* name) {
  const vis::Control* c = FindControl(w, name);
  const std::int32_t width = Gfx_GetScreenWidth() > 0 ? Gfx_GetScreenWidth() : 1024;
  const std::int32_t height = Gfx_GetScreenHeight() > 0 ? Gfx_GetScreenHeight() : 768;
  return c == nullptr || !c->clickable || vis::Intersect(c->rect, {0, 0, width, height}).empty();
}

// The states of one window, of the kinds from `first` on.
void PlanWindow(const vis::Window& w, StateKind first, std::vector<WindowState>* out) {
  const std::string key = WindowKey(w.name);
  // The kit's tabs: each tab not shown, coming back to the one shown.
  if (first == StateKind::Tab) {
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
        out->push_back({w.name, key, name, "tab " + std::to_string(n), StateKind::Tab, WindowState::kClickHome, shown});
  }
  if (first <= StateKind::List)
    for (const vis::Control& c : w.controls)
      if (c.role == vis::Control::kDropDown && c.clickable)
        out->push_back({w.name, key, c.name, "list " + c.name, StateKind::List, WindowState::kClickAgain, {}});
  // The table's rows: first the tab and the page shown, the way back of the others of their kind.
  std::string firstOf[2], shownOf[2];
  for (const StateRow& row : kStateRows) {
    if (!WindowMatches(w.name, row.window) || row.kind > StateKind::Page || row.Band()) continue;
    const auto k = static_cast<std::size_t>(row.kind);
    if (firstOf[k].empty()) firstOf[k] = row.home != nullptr ? row.home : row.control;
    if (shownOf[k].empty() && ((row.shownAs != nullptr && ClassOf(w.name) == row.shownAs) ||
                               (row.shownWithout != nullptr && OutOfReach(w, row.shownWithout))))
      shownOf[k] = row.control;
  }
  std::int32_t tabs = 0;
  for (const StateRow& row : kStateRows) {
    if (!WindowMatches(w.name, row.window)) continue;
    if (row.kind == StateKind::Tab && !row.Band()) ++tabs;
    if (row.kind < first) continue;
    if (row.Band()) {
      const std::vector<const vis::Control*> band = BandControls(w, row.control, row.atLeft, row.atTop);
      const std::size_t shown = BandShown(band);
      const char* word = row.kind == StateKind::Tab ? "tab " : "page ";
      for (std::size_t i = 0; i < band.size(); ++i) {
        if (i == shown || OutOfReach(w, band[i]->name.c_str())) continue;
        WindowState s{w.name, key, band[i]->name, word + std::to_string(i + 1), row.kind, WindowState::kClickHome,
                      band[shown]->name};
        s.atLeft = row.atLeft;
        s.atTop = row.atTop;
        s.controlAt = static_cast<std::int32_t>(i);
        s.homeAt = static_cast<std::int32_t>(shown);
        out->push_back(std::move(s));
      }
      continue;
    }
    if (OutOfReach(w, row.control)) continue;
    WindowState s{w.name, key, row.control, {}, row.kind, WindowState::kClickHome, {}};
    switch (row.kind) {
      case StateKind::Tab:
      case StateKind::Page: {
        const auto k = static_cast<std::size_t>(row.kind);
        s.label = (row.kind == StateKind::Tab ? "tab " + std::to_string(tabs) : "page " + s.control);
        s.home = !shownOf[k].empty() ? shownOf[k] : row.home != nullptr ? row.home : firstOf[k];
        // The tab or page the window shows is seen already.
        if (s.home == s.control) continue;
        break;
      }
      case StateKind::List:
        s.label = "list " + s.control;
        s.back = row.home != nullptr ? WindowState::kClickHome : WindowState::kClickAgain;
        s.home = row.home != nullptr ? row.home : "";
        break;
      case StateKind::Box:
        s.label = "box " + s.control;
        s.back = WindowState::kCloseOpened;
        break;
    }
    out->push_back(std::move(s));
  }
}

}  // namespace

std::string WindowKey(const std::string& name) {
  if (name.rfind("menu ", 0) != 0) return name;
  const std::size_t at = name.find(' ', 5);
  return at == std::string::npos ? name : name.substr(0, at);
}

std::vector<WindowState> PlanWindowStates(const std::vector<vis::Window>& windows) {
  std::vector<WindowState> out;
  for (const vis::Window& w : windows)
    if (!w.parked && !w.tipLayer) PlanWindow(w, StateKind::Tab, &out);
  return out;
}

std::vector<WindowState> PlanStatesUnder(const vis::Window& window, const WindowState& under) {
  std::vector<WindowState> out;
  // A list or a box opened is a leaf: what it covers is the state it was opened in.
  if (window.parked || window.tipLayer || under.kind >= StateKind::List) return out;
  PlanWindow(window, static_cast<StateKind>(static_cast<std::uint8_t>(under.kind) + 1), &out);
  for (WindowState& s : out) s.label = under.label + " > " + s.label;
  return out;
}

const vis::Window* FindStateWindow(const std::vector<vis::Window>& windows, const std::string& key) {
  for (const vis::Window& w : windows)
    if (!w.tipLayer && WindowKey(w.name) == key) return &w;
  return nullptr;
}

std::string WindowStateSignature(const std::vector<vis::Window>& windows, const std::string& key) {
  const vis::Window* w = FindStateWindow(windows, key);
  if (w == nullptr) return {};
  std::vector<std::string> controls;
  for (const vis::Control& c : w->controls) {
    if (c.openList) continue;
    controls.push_back(c.name + " " + std::to_string(c.rect.x1) + "," + std::to_string(c.rect.y1) + "-" +
                       std::to_string(c.rect.x2) + "," + std::to_string(c.rect.y2) + (c.clickable ? "" : " idle") +
                       (c.selected ? " shown" : ""));
  }
  std::sort(controls.begin(), controls.end());
  std::string out = w->name;
  for (const std::string& c : controls) out += "; " + c;
  return out;
}

bool StateControlCentre(const WindowState& state, bool home, std::int32_t* x, std::int32_t* y) {
  const std::vector<vis::Window> windows = OpenWindowsNow();
  const vis::Window* w = FindStateWindow(windows, state.key);
  if (w == nullptr) return false;
  const vis::Control* c = nullptr;
  if (state.controlAt >= 0) {
    // The band's controls by their order: the names of the form kit's buttons move with the page.
    const std::string name = state.control.substr(0, state.control.rfind(" #"));
    const std::vector<const vis::Control*> band = BandControls(*w, name, state.atLeft, state.atTop);
    const auto at = static_cast<std::size_t>(home ? state.homeAt : state.controlAt);
    if (at < band.size()) c = band[at];
  } else {
    c = FindControl(*w, home ? state.home : state.control);
  }
  if (c == nullptr || !c->clickable) return false;
  const vis::Rect r = vis::Intersect(c->rect, {0, 0, Gfx_GetScreenWidth(), Gfx_GetScreenHeight()});
  if (r.empty()) return false;
  *x = (r.x1 + r.x2) / 2;
  *y = (r.y1 + r.y2) / 2;
  return true;
}

}  // namespace uiprobe
