// The missions window, menu 9, with its two panes (see missions.h).

#include "client/windows/character/missions.h"

#include <algorithm>
#include <tuple>
#include <cstdio>
#include <cstring>
#include <vector>

#include "client/itemtext/text_tips.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/kit/small_controls.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/dispatch.h"
#include "client/tables/text_tables.h"
#include "client/windows/character/status_messages.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/game_state_access.h"
#include "client/world/pulse.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_names.h"

namespace {

// Runs the missions window as one main window that opens two pane windows and keeps their handles
// in its own free words, at the pane's number. Both panes exist for the main window's lifetime,
// and a tab only moves them. A click in a pane sets the selection and a flag, and the pane's next
// frame stores the remembered row and refills the step list. The select button holds the input of
// both windows while a question is open, and the answer releases it and may send the slot. A
// refresh reads both quest lists again and brings rows and scroll positions back into range.
constexpr std::int32_t kMissionClose = 4, kMissionList = 1, kMissionStepList = 2;
// Nine missions fit on a page, and 799 is the highest quest id the known pane's scan asks for, so
// a higher id would not be listed.
constexpr std::int32_t kMissionPageRows = 9, kMissionHiddenX = 2000, kMissionQuests = 799;
constexpr TradeCaption kMissionCaptions[] = {{kMissionSelectButton, 20344}};

// Where a pane's step list sits and how many rows a page holds.
struct MissionStepPlace {
  std::int32_t rows, pitch, height;
  const char* frameLeft;
};
// Indexed by pane number. Cells are 16 high, so the active pane's six rows at pitch 18 take 108 of
// its 119 pixels, and the known pane's eight at 17 take 136 of 148.
constexpr MissionStepPlace kMissionSteps[2] = {{6, 18, 119, "Shape\\Menu\\selL.SHP"},
                                               {8, 17, 148, "Shape\\Menu\\selR.SHP"}};

// A shape drawn at (x, y) of the element clipped to width x height pixels from its top-left.
void MissionClippedShape(SceneObject* e, const char* file, std::int32_t x, std::int32_t y, std::int32_t width,
                         std::int32_t height) {
  // The last four arguments are edges, not sizes: the mission bar's background at (330, 85), 15 x
  // 222, is cut at x 345 and y 307.
  Menu_DrawShapeFileInRect(e, file, x, y, 0, x, y, x + width, y + height);
}

// One class serves both panes, told apart by the pane number. In the active pane a row is also the
// quest slot, which the step count and the sent message rely on; in the known pane it is just a
// place in the list.
struct MissionPane : TradeWindow {
  explicit MissionPane(std::int32_t which) : TradeWindow(TradeLife{}), pane(which) {}
  std::int32_t pane;
  // These three change together through Select; -1 is no row and 0 is no quest.
  std::int32_t selectedRow = -1;
  std::int32_t selectedQuest = 0;
  std::int32_t questState = 0;
  // Set by a selection and taken back by OnFrame, which does the work that follows from it.
  bool changed = false;
  std::vector<std::int32_t> quests;
  ListOptionRecord* missions = nullptr;
  ListOptionRecord* steps = nullptr;
  SceneObject* missionBar = nullptr;
  SceneObject* stepBar = nullptr;
  // The scroll bars are given the addresses of these two, so they hold the first visible row of
  // each list.
  std::int32_t missionPos = 0, stepPos = 0;

  const MissionStepPlace& place() const { return kMissionSteps[pane]; }
  std::int32_t Rows() const { return static_cast<std::int32_t>(quests.size()); }
  // Gives 0 for a row outside the list, -1 included, so callers need to test only for quest 0.
  std::int32_t QuestAt(std::int32_t row) const { return row >= 0 && row < Rows() ? quests[static_cast<std::size_t>(row)] : 0; }

  // Rebuilds the row to quest table, then gives list and bar the new length. The list record must
  // exist by then, which is why Build creates it first.
  void Collect() {
    quests.clear();
    if (pane == kMissionActivePane) {
      const std::int32_t n = World_CountActiveQuests();
      for (std::int32_t slot = 0; slot < n; ++slot) quests.push_back(World_GetActiveQuestId(slot));
    } else {
      const std::int32_t most = World_CountKnownQuests();
      // Stops as soon as the known count is reached: with three known quests 5, 9 and 20 the scan
      // ends after 20 and not at 799.
      for (std::int32_t q = 1; q <= kMissionQuests && Rows() < most; ++q)
        if (World_GetQuestState(q) == 1 || World_GetQuestState(q) == 2) quests.push_back(q);
    }
    Menu_SetListRows(missions, Rows(), nullptr, nullptr, nullptr);
    if (missionBar != nullptr) Obj_SetScroll(missionBar, Rows(), missionPos, kMissionPageRows, 1, 0);
  }

  // The active pane asks by slot and the known pane by quest id. The test for quest 0 comes first
  // because it also keeps a row outside the list from being used as a slot.
  std::int32_t StepRows() const {
    if (selectedQuest == 0) return 0;
    return pane == kMissionActivePane ? World_GetActiveQuestStepCount(selectedRow) : World_CountMissionSteps(selectedQuest);
  }
  // Goes back to the first step, since the position in one mission's steps means nothing in
  // another's.
  void RefillSteps() {
    stepPos = 0;
    Menu_SetListRows(steps, StepRows(), nullptr, nullptr, nullptr);
    if (stepBar != nullptr) Obj_SetScroll(stepBar, StepRows(), 0, place().rows, 1, 0);
  }
  // Takes the row as given, without clamping: with three rows, Select(7) keeps row 7 but gives
  // quest 0 and so no steps.
  void Select(std::int32_t row) {
    selectedRow = row;
    selectedQuest = QuestAt(row);
    questState = selectedQuest != 0 ? World_GetQuestState(selectedQuest) : 0;
  }

  // The order matters: each list needs its bar, Collect needs the lists, and the remembered row
  // can be turned into a quest only once the rows are there.
  void Build(WindowRef& w) override {
    // The bar's 190 is the 222 pixel list area less 32. The step bar follows the same rule with
    // its pane's height: 87 for the active pane, 116 for the known one.
    missionBar = Menu_AddScrollBar(w.object(), 1, 0, kMissionPageRows, &missionPos, 190, 0, 16, 330, 85);
    missions = Menu_CreateListData(kMissionList, missionBar, nullptr, 0, &Menu_DriverCellCallback);
    // Nine cells 24 apart from y 91: the last starts at 283 and ends at 302, inside the area that
    // ends at 307.
    Menu_AddGridCells(w.object(), missions, kMissionPageRows, 1, 36, 91, 294, 19, 294, 24);
    stepBar = Menu_AddScrollBar(w.object(), 1, 0, place().rows, &stepPos, place().height - 32, 0, 16, 330, 345);
    steps = Menu_CreateListData(kMissionStepList, stepBar, nullptr, 0, &Menu_DriverCellCallback);
    Menu_AddGridCells(w.object(), steps, place().rows, 1, 36, 351, 294, 16, 294, place().pitch);
    if (pane == kMissionActivePane)
      Trade_AddPressedButton(w, 31, 470, kMissionSelectButton, kMissionCaptions, "Shape\\Menu\\Btn04_1.SHP");
    Collect();
    Select(Menu_GetMissionSelection(pane));
    // Scrolls just far enough to make the remembered row the last on the page: row 12 gives
    // position 4, which shows rows 4 to 12.
    if (pane == kMissionActivePane && selectedRow >= 9) missionPos = selectedRow - 8;
    // Collect set the bar while the position was still 0, so it is set again with the final one.
    if (missionBar != nullptr) Obj_SetScroll(missionBar, Rows(), missionPos, kMissionPageRows, 1, 0);
    RefillSteps();
  }

  void Draw(WindowRef& w) override {
    Menu_DrawShapeFile(w.object(), place().frameLeft, 19, 43, 0);
    // The active pane keeps this frame; the known pane picks one by the state of its selected
    // quest, with a plain one when nothing is selected.
    const char* frame = "Shape\\Menu\\missionFrm2.SHP";
    if (pane == kMissionKnownPane) {
      frame = selectedQuest != 0 && questState == 1   ? "Shape\\Menu\\missionFrm1_1.SHP"
              : selectedQuest != 0 && questState == 2 ? "Shape\\Menu\\missionFrm1_2.SHP"
                                                      : "Shape\\Menu\\missionFrm1.SHP";
    }
    Menu_DrawShapeFile(w.object(), frame, 31, 345, 0);
    MissionClippedShape(w.object(), "Shape\\Menu\\ScrollBg01.SHP", 330, 345, 15, place().height);
  }

  void OnFrame(WindowRef& w) override {
    // The two areas do not overlap (85 to 307 and from 345 down), so one turn of the wheel moves
    // one list at most.
    if (Menu_IsMouseInRect(w.x() + 31, w.y() + 85, 299, 222)) Menu_WheelScrollList(w.object(), missions);
    if (Menu_IsMouseInRect(w.x() + 31, w.y() + 345, 299, place().height)) Menu_WheelScrollList(w.object(), steps);
    // Several selections between two frames cost one refill, and the remembered row is written
    // here rather than in the click.
    if (!changed) return;
    changed = false;
    Menu_SetMissionSelection(pane, selectedRow);
    RefillSteps();
  }

  void OnCell(WindowRef&, std::int32_t listId, std::int32_t row, std::int32_t event) override {
    // Clicks on step rows end here; steps have only the pressed look and the tip.
    if (listId != kMissionList || event != ElementEvent_Click || row < 0 || row >= Rows()) return;
    Select(row);
    changed = true;
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t listId, std::int32_t row) override {
    const bool pressed = Menu_IsCellPressed(cell) != 0;
    char t[300];
    if (listId == kMissionList) {
      const std::int32_t quest = QuestAt(row);
      if (quest == 0) return;
      if (row == selectedRow)
        Menu_FillBox(cell->x, cell->y, cell->x + 294, cell->y + 19, cell->plane, Win_Util_PulseColour());
      // State 2 wins over the pressed look, so such a quest keeps its colour while held down.
      const std::uint32_t colour = World_GetQuestState(quest) == 2 ? 2 : pressed ? 5 : 1;
      std::snprintf(t, sizeof t, "%d", row + 1);
      Menu_DrawTextDefault(cell, t, 0, 0, 36, 19, 1, 0, colour, 2, kAlignCentre, 0);
      Menu_DrawTextDefault(cell, Menu_MissionText(quest), 46, 0, 240, 19, 1, 0, colour, 2, kAlignLeft, 0);
      return;
    }
    if (selectedQuest == 0 || row < 0 || row >= StepRows()) return;
    // Rows count from 0 and steps from 1, both for the text lookup and for the number shown.
    const std::int32_t step = row + 1;
    const char* text = Menu_MissionStepText(selectedQuest, step);
    // A missing text becomes an empty string because %s must not get a null pointer; a text too
    // long for the buffer is cut.
    std::snprintf(t, sizeof t, "%d.%s", step, text != nullptr ? text : "");
    Menu_DrawTextDefault(cell, t, 4, 0, 290, 16, 1, 0, pressed ? 5 : 1, 2, kAlignLeft, 0);
    if (pressed) {
      const char* tip = Menu_MissionStepText2(selectedQuest, step);
      // 147 is half of the cell's 294 pixels.
      if (tip != nullptr && tip[0] != '\0') ItemText_ShowTextTip(cell->x + 147, cell->y, 16, tip);
    }
  }

  void OnInputOff(WindowRef& w, std::int32_t id) override;
};

// Goes from main window to handle to pane object to its body, and gives null where a link is
// missing. The cast holds because MissionWindow::Build stores only MissionPane windows in these
// words.
MissionPane* MissionPaneBody(std::int32_t pane) {
  SceneObject* main = Menu_Get(MenuId_Missions);
  if (main == nullptr || (pane != 0 && pane != 1)) return nullptr;
  SceneObject* p = Obj_FromHandle(static_cast<ObjectHandle>(ElementView(main).freeWord(pane)));
  return p != nullptr ? static_cast<MissionPane*>(Trade_GetWindow(p)) : nullptr;
}

// The question's answer: both windows take input again; a yes sends the row while it is still a
// held slot.
void MissionAnswered(void*, std::int32_t button) {
  SceneObject* main = Menu_Get(MenuId_Missions);
  MissionPane* active = MissionPaneBody(kMissionActivePane);
  if (main == nullptr || active == nullptr) return;
  // Released before the button is looked at, so a refusal also gives the input back.
  if (TradeWindow* m = Trade_GetWindow(main)) m->ReleaseInput(main);
  active->ReleaseInput(Obj_FromHandle(static_cast<ObjectHandle>(ElementView(main).freeWord(kMissionActivePane))));
  // Read now and checked against the current count, since a refresh may have changed the list
  // while the question stood open.
  const std::int32_t row = active->selectedRow;
  if (button != kMsgBoxOk || row < 0 || row >= World_CountActiveQuests()) return;
  const std::uint32_t slot = static_cast<std::uint32_t>(row);
  Win_Base_Send(kMsgMissionSelect, Net_NextSerial(), &slot, static_cast<int>(sizeof slot));
}

void MissionPane::OnInputOff(WindowRef& w, std::int32_t id) {
  if (id != kMissionSelectButton || pane != kMissionActivePane) return;
  if (selectedRow < 0 || selectedRow >= World_CountActiveQuests()) return;
  SceneObject* main = Menu_Get(MenuId_Missions);
  if (Dlg_ShowMessage(MsgBox_OkCancel, 1, Text_GetName(20457), nullptr, &MissionAnswered, MenuId_Missions) == nullptr)
    return;
  // Reached only when the question box exists: without one no answer would come to release the
  // input again.
  HoldInput(w);
  if (TradeWindow* m = main != nullptr ? Trade_GetWindow(main) : nullptr) {
    WindowRef ref(main, m);
    m->HoldInput(ref);
  }
}

struct MissionWindow : TradeWindow {
  MissionWindow() : TradeWindow({.drag = true}) {}
  std::int32_t shown = kMissionActivePane;

  SceneObject* Pane(WindowRef& w, std::int32_t pane) const {
    return Obj_FromHandle(static_cast<ObjectHandle>(ElementView(w.object()).freeWord(pane)));
  }
  // The panes follow the window; the hidden one waits 2000 pixels to the right.
  void PlacePanes(WindowRef& w) {
    // Runs at each draw, so a drag carries both panes along: with the main window at x 45 the
    // hidden one goes to 2045, at the same y.
    for (std::int32_t pane = 0; pane < 2; ++pane)
      if (SceneObject* p = Pane(w, pane))
        Menu_SetPos(p, ElementView(w.object()).x() + (pane == shown ? 0 : kMissionHiddenX), ElementView(w.object()).y());
  }

  void Build(WindowRef& w) override {
    for (std::int32_t pane = 0; pane < 2; ++pane) {
      SceneObject* p = Trade_OpenWindow<MissionPane>(
          {.x = ElementView(w.object()).x() + (pane == 0 ? 0 : kMissionHiddenX), .y = ElementView(w.object()).y(),
           .framed = false},
          pane);
      // The word's index must be the pane number, as Pane, MissionPaneBody and OnDestroy look it
      // up that way; 0 stands for a pane that did not open.
      ElementView(w.object()).freeWord(pane) = p != nullptr ? static_cast<std::int32_t>(Obj_GetHandle(p)) : 0;
    }
    // The tabs come after the panes, so their captions lie over the pane's tab highlight.
    for (const auto& [id, x, text] : {std::tuple{kMissionTabActive, 32, 20347}, std::tuple{kMissionTabKnown, 192, 20348}})
      w.Add({.x = x, .y = 47, .width = 153, .height = 23, .id = id, .soundId = 4, .textId = text, .colour = 9});
    Menu_AddCloseButton(w.object(), 1, &Menu_StorePressedId);
  }

  void Draw(WindowRef& w) override {
    PlacePanes(w);
    w.Text(Text_GetName(20346), 99, 6, 184, 30, 1, 9);
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\listBG02.SHP", 31, 85, 0);
    MissionClippedShape(w.object(), "Shape\\Menu\\ScrollBg01.SHP", 330, 85, 15, 222);
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\012title1.SHP", 137, 314, 0);
    w.Text(Text_GetName(20345), 137, 314, 104, 26, 1, 9);
  }

  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (id == kMissionTabActive || id == kMissionTabKnown) {
      // Only the shown pane number changes, so each pane keeps its selection and scroll position
      // across a switch.
      shown = id == kMissionTabActive ? kMissionActivePane : kMissionKnownPane;
      PlacePanes(w);
    } else if (id == kMissionClose) {
      Menu_Close(MenuId_Missions);
    }
  }

  // The panes are windows of their own, so they are marked as closing here, and the words are
  // cleared so that no later lookup finds them.
  void OnDestroy(WindowRef& w) override {
    for (std::int32_t pane = 0; pane < 2; ++pane) {
      if (SceneObject* p = Pane(w, pane)) ElementView(p).lifeState() = MenuWindow_Closing;
      ElementView(w.object()).freeWord(pane) = 0;
    }
  }
};

// Only ever lowers the remembered row: 5 with three missions left becomes 2, and any row with none
// left becomes -1.
void MissionClamp(std::int32_t pane, std::int32_t count) {
  if (Menu_GetMissionSelection(pane) >= count) Menu_SetMissionSelection(pane, count - 1);
}

}  // namespace

void* Win_Mission_Open(void*) {
  std::int32_t width = 380, height = 510;
  Menu_ShapeSize("Shape\\Menu\\010base2.SHP", &width, &height);
  SceneObject* w = Trade_OpenWindow<MissionWindow>({.x = 45, .y = 45, .width = width, .height = height, .framed = false});
  if (w != nullptr) w->shapeId = w->firstShapeId = Shape_LookupName("Shape\\Menu\\010base2.SHP");
  return w;
}

// The remembered rows are clamped first, even with the window closed, so the next opening starts
// from a row that fits.
void Win_Mission_Refresh() {
  MissionClamp(kMissionActivePane, World_CountActiveQuests());
  MissionClamp(kMissionKnownPane, World_CountKnownQuests());
  MissionPane* active = MissionPaneBody(kMissionActivePane);
  MissionPane* known = MissionPaneBody(kMissionKnownPane);
  if (active == nullptr || known == nullptr) return;
  for (MissionPane* p : {active, known}) {
    p->Collect();
    // With 12 rows the last full page starts at 3, so position 5 becomes 3; with nine rows or
    // fewer it becomes 0.
    p->missionPos = std::clamp(p->missionPos, 0, std::max(0, p->Rows() - kMissionPageRows));
    // Selects again even when the row stays the same, because another quest or state may now stand
    // there. An empty list gives -1.
    p->Select(std::min(p->selectedRow, p->Rows() - 1));
    p->RefillSteps();
  }
}

std::int32_t Win_Mission_StubTrue() { return 1; }

void Win_Mission_RegisterWindows() { Menu_SetWindowFunctions(MenuId_Missions, &Win_Mission_Open, nullptr); }

namespace {
struct MissionWindowRegistrar {
  MissionWindowRegistrar() { Win_Mission_RegisterWindows(); }
};
// Its constructor registers the window during static initialisation, so the registration must not
// depend on anything set up later.
const MissionWindowRegistrar g_missionWindowRegistrar;
}  // namespace

SceneObject* Win_Mission_Pane(std::int32_t pane) {
  SceneObject* main = Menu_Get(MenuId_Missions);
  if (main == nullptr || (pane != 0 && pane != 1)) return nullptr;
  return Obj_FromHandle(static_cast<ObjectHandle>(ElementView(main).freeWord(pane)));
}
std::int32_t Win_Mission_PaneRows(std::int32_t pane) {
  const MissionPane* p = MissionPaneBody(pane);
  return p != nullptr ? p->Rows() : 0;
}
std::int32_t Win_Mission_PaneQuest(std::int32_t pane, std::int32_t row) {
  const MissionPane* p = MissionPaneBody(pane);
  return p != nullptr ? p->QuestAt(row) : 0;
}
std::int32_t Win_Mission_PaneSelectedRow(std::int32_t pane) {
  const MissionPane* p = MissionPaneBody(pane);
  return p != nullptr ? p->selectedRow : -1;
}
std::int32_t Win_Mission_PaneScroll(std::int32_t pane) {
  const MissionPane* p = MissionPaneBody(pane);
  return p != nullptr ? p->missionPos : 0;
}
std::int32_t Win_Mission_PaneStepRows(std::int32_t pane) {
  const MissionPane* p = MissionPaneBody(pane);
  return p != nullptr ? p->StepRows() : 0;
}
// Rows outside the list are ignored. The step list and the remembered row follow at the pane's
// next frame.
void Win_Mission_SelectRow(std::int32_t pane, std::int32_t row) {
  MissionPane* p = MissionPaneBody(pane);
  if (p == nullptr || row < 0 || row >= p->Rows()) return;
  p->Select(row);
  p->changed = true;
}
