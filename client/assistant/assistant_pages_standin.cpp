// Least form of the assistant window (menu 55) until its pages land: the main window with its
// board, close button and five tabs, each tab a page built from its layout class of the layout
// file; the layout controls keep their own values (the page callbacks bind no settings yet).
// Weak, so the real window replaces it.

#include <cstdint>
#include <cstdio>

#include "client/assistant/assistant_pages.h"
#include "client/forms/layout_windows.h"
#include "client/menu/control_desc.h"
#include "client/menu/menu_draw.h"
#include "client/menu/menu_registry.h"
#include "client/menu/widgets.h"
#include "client/menu/window_elements.h"
#include "client/net/session.h"
#include "client/shell/text_tables.h"
#include "engine/objects/controls.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/neighbour_calls.h"
#include "engine/resource/shape_names.h"

namespace {

constexpr std::int32_t kAssistantMenu = 55;
constexpr std::int32_t kAssistantPlane = 396;
constexpr std::int32_t kAssistantClose = 4;
constexpr std::int32_t kAssistantFirstTab = 11;  // tab n reports 10 + n

struct AssistantWindowState {
  ObjectHandle controls[6] = {};  // the close button and the five tabs, kept above the pages
  ObjectHandle main = 0;
  ObjectHandle page = 0;
  std::int32_t pageNumber = 0;
};
AssistantWindowState g_assistant;

SceneObject* AssistantMain() { return Obj_FromHandle(g_assistant.main); }

// Creates a Layout_WindowProc window on the main window's corner and plane, then fills it from the
// layout class for the page. number must be 1 to 5, because it indexes kClasses as number - 1
// without a check; page 3 takes the third entry. If the window can't be created the state stays as
// it was.
SceneObject* BuildAssistantPage(SceneObject* main, std::int32_t number) {
  static const char* const kClasses[] = {"CLASSID_GAMEASSISTANTPAGE1", "CLASSID_GAMEASSISTANTPAGE2",
                                         "CLASSID_GAMEASSISTANTPAGE3", "CLASSID_GAMEASSISTANTPAGE4",
                                         "CLASSID_GAMEASSISTANTPAGE5"};
  SceneObject* page = Menu_CreateWindow(Menu_GetX(main), Menu_GetY(main), main->plane, &Layout_WindowProc);
  if (page == nullptr) return nullptr;
  ResEdit_CreateWindow(kClasses[number - 1], page);
  // The new page would otherwise lie over the close button and tabs, so they are raised again
  // after it is built. On the first page they don't exist yet; Win_Assistant_Open creates them
  // afterwards.
  for (ObjectHandle h : g_assistant.controls)
    if (SceneObject* o = Obj_FromHandle(h)) Obj_BringToFront(o);
  g_assistant.page = Obj_GetHandle(page);
  g_assistant.pageNumber = number;
  return page;
}

// The old page is closed before BuildAssistantPage overwrites g_assistant.page, the one handle
// through which it can be found.
void SwitchAssistantPage(SceneObject* main, std::int32_t number) {
  if (SceneObject* old = Win_Assistant_CurrentPage()) Menu_DefaultClose(old);
  BuildAssistantPage(main, number);
}

void DrawAssistantMain(SceneObject* main) {
  Menu_DrawText(main, Text_GetName(20877), 143, 6, 190, 30, 1, 0, 9, 0, kAlignCentre, 4, 16);
  // pageNumber stays 0 until a page has been built, and then no board is drawn. Page 3 draws
  // boardSel3.SHP.
  if (g_assistant.pageNumber >= 1 && g_assistant.pageNumber <= 5) {
    char board[48];
    std::snprintf(board, sizeof board, "Shape\\Menu\\boardSel%d.SHP", g_assistant.pageNumber);
    Menu_DrawShapeFile(main, board, 26, 43, 0);
  }
}

// A pressed control of the main window: the close button closes menu 55, a tab changes the page.
void OnAssistantPressed(SceneObject* main, std::int32_t id) {
  if (id == kAssistantClose) Menu_Close(kAssistantMenu);
  // Tab ids run from 11 to 15, so id 13 gives 13 - 11 + 1 = page 3. Pressing the tab of the page
  // already shown closes that page and builds it again.
  if (id >= kAssistantFirstTab && id < kAssistantFirstTab + 5) SwitchAssistantPage(main, id - kAssistantFirstTab + 1);
}

}  // namespace

// The handle alone is not enough: the page must also still be known to the layout code, or it
// counts as closed.
QV_WEAK SceneObject* Win_Assistant_CurrentPage() {
  SceneObject* page = Obj_FromHandle(g_assistant.page);
  return page != nullptr && Layout_FindWindow(page) != nullptr ? page : nullptr;
}

// Starts from an empty state, so handles of an earlier opening can't leak into this one. The main
// handle is stored before the page and buttons are made, and a failure to create the main window
// returns null with the state empty.
QV_WEAK void* Win_Assistant_Open(void*) {
  g_assistant = AssistantWindowState{};
  SceneObject* main = Menu_CreateWindow(540, 45, kAssistantPlane, &CB_GA_Menu);
  if (main == nullptr) return nullptr;
  g_assistant.main = Obj_GetHandle(main);
  main->shapeId = main->firstShapeId = Shape_FindByName("Shape\\Menu\\boardBG.SHP");
  Obj_FitHitRectToShape(main, 0, 0);
  BuildAssistantPage(main, 1);
  g_assistant.controls[0] = Obj_GetHandle(Menu_AddCloseButton(main, 99, &Menu_StorePressedId));
  struct Tab {
    std::int32_t x, label, width;
  };
  // Each tab starts where the one before it ends: 29 + 90 = 119, 119 + 79 = 198, and so on. A
  // changed width therefore means moving the tabs to its right.
  static constexpr Tab kTabs[] = {{29, 20878, 90}, {119, 20888, 79}, {198, 20879, 79}, {277, 20892, 79}, {356, 21488, 93}};
  for (std::int32_t i = 0; i < 5; ++i) {
    ControlDesc tab;
    tab.x = kTabs[i].x;
    tab.y = 44;
    tab.width = kTabs[i].width;
    tab.height = 30;
    tab.id = kAssistantFirstTab + i;
    tab.soundId = 4;
    tab.textId = kTabs[i].label;
    // Slot 0 holds the close button, so tab i goes to slot i + 1.
    g_assistant.controls[i + 1] = Obj_GetHandle(Menu_CreateButton(main, tab, nullptr));
  }
  return main;
}

// The page is a window of its own, so closing the main window doesn't cover it and it is closed
// here separately.
QV_WEAK void Win_Assistant_Close(void* window) {
  Menu_DefaultClose(window);
  if (SceneObject* page = Win_Assistant_CurrentPage()) Menu_DefaultClose(page);
}

QV_WEAK void Win_Assistant_Register() {
  Menu_SetWindowFunctions(kAssistantMenu, &Win_Assistant_Open, &Win_Assistant_Close);
}

// Tells the main window from a page by comparing it with the stored main handle. A call with flags
// -1 only draws; other calls place a page, track presses and run the window. The null test comes
// first, since a null window would otherwise equal a main window that is gone.
QV_WEAK void CB_GA_Menu(SceneObject* window, std::int32_t flags) {
  if (window == nullptr) return;
  SceneObject* main = AssistantMain();
  const bool isMain = window == main;
  if (flags == -1) {
    if (isMain) DrawAssistantMain(window);
    return;
  }
  // A page sits on the main window's corner; its layout places its controls from there.
  if (!isMain && main != nullptr) Menu_SetPos(window, Menu_GetX(main), Menu_GetY(main));
  if (isMain) Menu_TrackPress(window);
  // Without a connection the window is made inactive and the rest of the step, including
  // Menu_RunWindow, is skipped.
  if (!Net_IsConnected()) {
    Obj_SetActive(window, 0);
    return;
  }
  // Forgets the handles once the main window is being destroyed. isMain was worked out earlier, so
  // this last step still runs with the main window's operations.
  if (isMain && ElementView(window).lifeState() == MenuWindow_Destroy) g_assistant = AssistantWindowState{};
  static const WindowOps kMainOps{.onPressed = &OnAssistantPressed, .onKey = [](SceneObject*) {}};
  static const WindowOps kPageOps{.onKey = [](SceneObject*) {}};
  Menu_RunWindow(window, flags, isMain ? kMainOps : kPageOps);
}

QV_WEAK void GameAssistant_OnCreatePage1(LayoutControl*) {}
QV_WEAK void GameAssistant_OnCreatePage2(LayoutControl*) {}
QV_WEAK void GameAssistant_OnCreatePage3(LayoutControl*) {}
QV_WEAK void GameAssistant_OnCreatePage4(LayoutControl*) {}
QV_WEAK void GameAssistant_OnCreatePage5(LayoutControl*) {}
QV_WEAK void GameAssistant_OnClickPage1(LayoutControl*) {}
QV_WEAK void GameAssistant_OnClickPage2(LayoutControl*) {}
QV_WEAK void GameAssistant_OnClickPage3(LayoutControl*) {}
QV_WEAK void GameAssistant_OnClickPage4(LayoutControl*) {}
QV_WEAK void GameAssistant_OnClickPage5(LayoutControl*) {}
