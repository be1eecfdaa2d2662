// Registration of the common dialogs and the display-mode rows (see common_dialogs.h).

#include "client/menu/kit/common_dialogs.h"

#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_elements.h"
#include "client/shell/main_window.h"
#include "engine/objects/object_pool.h"

// Registers the common dialogs and keeps the state behind the resolution rows. The mode list is
// filtered from a fixed table on each request, while the row elements are kept as handles and
// resolved again at each layout. The two halves share one state object but do not depend on each
// other's order of calls.
void Dlg_RegisterTextPrompt();
void Menu_RegisterTalkWindows();

void Dlg_RegisterCommonDialogs() {
  Menu_SetWindowFunctions(81, &Dlg_OpenSoftKeyboard, nullptr);
  Dlg_RegisterTextPrompt();
  Menu_RegisterTalkWindows();
}

namespace {

// Table order is not mode order: 1680 x 1050 stands at index 10 but is mode 5, so identify a row
// by its mode. The null name ends the scan.
constexpr DisplayModeRow kModes[] = {
    {"1024 x 768", 0},  {"1280 x 768", 1},  {"1280 x 800", 2},   {"1360 x 768", 4},  {"1366 x 768", 3},
    {"1280 x 1024", 6}, {"1400 x 1050", 7}, {"1440 x 900", 8},   {"1600 x 900", 9},  {"1600 x 1200", 11},
    {"1680 x 1050", 5}, {"1920 x 1080", 10}, {"1920 x 1200", 12}, {nullptr, 0},
};
constexpr std::size_t kListCapacity = 128;

struct DisplayModeState {
  const DisplayModeRow* list[kListCapacity] = {};
  std::int32_t count = 0;
  std::vector<ObjectHandle> rows;
};
DisplayModeState g_modes;

}  // namespace

const DisplayModeRow* Dlg_DisplayModeTable() { return kModes; }

std::int32_t Dlg_ListDisplayModes(const DisplayModeRow* const** rows) {
  g_modes.count = 0;
  for (const DisplayModeRow* r = kModes; r->name != nullptr && g_modes.count < static_cast<std::int32_t>(kListCapacity); ++r)
    if (r->mode == 0 || App_IsResolutionAvailable(r->mode) != 0) g_modes.list[g_modes.count++] = r;
  if (rows != nullptr) *rows = g_modes.list;
  return g_modes.count;
}

void Dlg_SetDisplayModeRows(SceneObject* const* rows, std::int32_t count) {
  g_modes.rows.clear();
  for (std::int32_t i = 0; rows != nullptr && i < count; ++i) g_modes.rows.push_back(Obj_GetHandle(rows[i]));
}

void Dlg_LayoutDisplayModeRows(std::int32_t show) {
  // A latch: once one row fails the test, no later row is placed. With y values 0, 0, 5, 0 the
  // first two rows land at 330 and 347 and the last two are parked.
  bool placing = show != 0;
  std::int32_t k = 0;
  for (const ObjectHandle h : g_modes.rows) {
    SceneObject* row = Obj_FromHandle(h);
    // A dead handle uses up no slot and leaves the latch alone, so the rows after it close the
    // gap.
    if (row == nullptr) continue;
    if (placing && Menu_GetY(row) == 0) {
      Menu_SetPos(row, 155, 330 + 17 * k);
      ++k;
    } else {
      placing = false;
      Menu_SetPos(row, 3000, 0);
    }
  }
}
