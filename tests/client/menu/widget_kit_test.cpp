// The widget kit on real engine objects: the gallery window built by the window driver, with
// clicks, hover, wheel, keys and focus order delivered through the pointer object frame by frame;
// cells, check boxes, labels, scroll bars, the pop-up list and edit frames reporting to their
// window; records freed with the window.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/popup_list.h"
#include "client/menu/kit/small_controls.h"
#include "client/menu/widget_gallery.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_driver.h"
#include "client/net/session.h"
#include "client/tables/text_layout.h"
#include "engine/draw/draw.h"
#include "engine/resource/level_files.h"
#include "engine/objects/edit_boxes.h"
#include "tests/support/control_frames.h"
#include "tests/support/hud_pool.h"
#include "tests/support/test_env.h"
#include "tests/support/sound_fixtures.h"
#include "engine/platform/os/dialog.h"
#include "engine/platform/platform.h"
#include "engine/sound/sound.h"
#include "engine/resource/shape_bank.h"
#include "tools/shapewriter/shape_writer.h"

namespace {

// Runs controls the way a player would: the pointer object carries moves, presses, keys and wheel
// notches to a window, and the test reads what the window was told. The gallery tests share one
// ready-made window whose state G() exposes; the others open small probe windows whose bodies
// record their callbacks. Input needs frames between its steps, since a control is first marked by
// the pointer and takes the press a frame later. Interface records, the active edit group, the
// connection and the event trace are global, so fixture or test puts them back.
constexpr std::int32_t kGx = 212, kGy = 134;  // the gallery's default place
constexpr std::int32_t kDefWidgetKitPointer = 50;

class WidgetKit : public qvtest::ControlFrames {
 protected:
  void SetUp() override {
    ControlFrames::SetUp();
    // Replaces the base fixture's pool with a larger one, so the pointer definition has to be made
    // again by hand. It is committed before the pointer object is created from it.
    Obj_FreePool();
    ASSERT_TRUE(qvtest::StartHudPool(2048));
    SceneObject* p = Obj_NewDefinition(kDefWidgetKitPointer, 0);
    p->plane = 4000;
    p->processCode = 1;  // the world's pointer object
    p->shapeId = -1;
    Obj_CommitBaseDefinitions();
    pointer_ = Obj_Create(0, 0, kDefWidgetKitPointer, 0);
    ASSERT_NE(pointer_, nullptr);
    Gfx_SetCamera(0, 0);
    Menu_Init();
    Menu_SetActiveEditGroup(nullptr);
    // The level to return to: tests that close a window compare the record count with this, not
    // with 0.
    baseRecords_ = Menu_UiRecordCount();
  }
  void TearDown() override {
    Menu_Init();
    Menu_FreeAllUiRecords();
    Menu_SetActiveEditGroup(nullptr);
    // The pop-up list tests change the connection state, which would otherwise carry over into the
    // next test.
    Net_Disconnect();
    ControlFrames::TearDown();
  }
  void OpenGallery() {
    ASSERT_NE(Menu_OpenWidgetGallery(), nullptr);
    // Input sent before the window is active would be lost, so opening ends with a check of the
    // life state.
    Frames(3);
    ASSERT_EQ(ElementView(Menu_GetWidgetGallery()).lifeState(), MenuWindow_Active);
  }
  // Two frames after the move let the pointer mark the control, two more let it take the press,
  // and three after the release let the window handle the click.
  void Click(std::int32_t x, std::int32_t y) {
    MoveTo(x, y);
    Frames(2);
    LeftDown();
    Frames(2);
    LeftUp();
    Frames(3);
  }
  static WidgetGalleryState& G() { return *Menu_GetWidgetGalleryState(); }
  // Walks the object chain from the window on; the first cell met is slot 0 of the grid.
  static SceneObject* FirstCell() {
    for (SceneObject* c = Menu_GetWidgetGallery(); c != nullptr; c = c->next)
      if (Obj_GetKindTag(c) == ElementKind_ListCell) return c;
    return nullptr;
  }
  static std::int32_t CellX(std::int32_t slot) { return kGx + 302 + (slot % 4) * 33 + 16; }
  static std::int32_t CellY(std::int32_t slot) { return kGy + 102 + (slot / 4) * 33 + 16; }
  // Finds a window the test has no pointer to by its process function. The live flag is checked
  // because a slot can still hold the remains of an ended object.
  static SceneObject* FindByProcess(void (*process)(SceneObject*, std::int32_t)) {
    for (std::int32_t i = 0; i < Obj_GetMaximum(); ++i) {
      SceneObject* o = Obj_GetSlot(i);
      if (o != nullptr && (o->stateFlags & kObjLive) && o->callback == process) return o;
    }
    return nullptr;
  }
  // Asks the active edit group which of the gallery's three boxes has the keyboard; 0 means none
  // of them.
  static std::int32_t Focused() {
    EditGroup* g = Menu_GetActiveEditGroup();
    for (std::int32_t id : {kGalleryName, kGalleryPassword, kGalleryFramed})
      if (SceneObject* b = Menu_FindGroupEdit(g, id); b && Obj_EditHasFocus(b)) return id;
    return 0;
  }
  void Tab(bool shift) {
    // Key 16 is Shift. It stays down until the frames that handle the tab have run, since the
    // direction is read there and not when the key is sent.
    if (shift) Plat_OnKeyDown(0, 16);
    Type("\t");
    Frames(2);
    if (shift) Plat_OnKeyUp(0, 16);
    Frames(1);
  }
  std::int32_t baseRecords_ = 0;
};

TEST_F(WidgetKit, ClicksReachTheWindowAsPressedIds) {
  struct Case {
    const char* what;
    std::int32_t x, y;
    std::int32_t pressed;  // id handed to the window
    std::int32_t checkBits;
  };
  // The order matters. The second click on the check box takes back the first, and the label comes
  // last so that its unchanged id is still that of the check box.
  const Case cases[] = {
      {"animated button", kGx + 80, kGy + 62, kGalleryButton, 0},
      {"plain button", kGx + 220, kGy + 62, kGalleryPlain, 0},
      {"check box on", kGx + 28, kGy + 98, kGalleryCheck, 1},
      {"check box off", kGx + 28, kGy + 98, kGalleryCheck, 0},
      {"label takes nothing", kGx + 300, kGy + 26, kGalleryCheck, 0},
  };
  OpenGallery();
  std::int32_t presses = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Click(c.x, c.y);
    if (c.pressed != G().lastPressed || std::string(c.what) != "label takes nothing") ++presses;
    EXPECT_EQ(G().lastPressed, c.pressed);
    EXPECT_EQ(G().checkBits, c.checkBits);
    EXPECT_EQ(Obj_IsActive(Menu_GetWidgetGallery()), 1);
    // Both must be cleared once the click is handled, so that the next case starts from a window
    // that takes input.
    EXPECT_EQ(ElementView(Menu_GetWidgetGallery()).pressed(), 0);
    EXPECT_EQ(ClientStateFlags & kUiBusyFlag, 0u);
  }
  // Two buttons and two clicks on the check box; the label adds none.
  EXPECT_EQ(G().presses, 4);
}

TEST_F(WidgetKit, ButtonEventsInOrder) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::int32_t, std::int32_t>> path;  // pointer stops; (-1, -1) releases
    std::vector<std::int32_t> events;
  };
  const Case cases[] = {
      {"click", {{40, 40}, {-1, -1}}, {ElementEvent_Press, ElementEvent_Click}},
      {"released outside", {{40, 40}, {400, 400}, {-1, -1}},
       {ElementEvent_Press, ElementEvent_OutsidePressed, ElementEvent_ReleasedOutside}},
      {"out and back", {{40, 40}, {400, 400}, {40, 40}, {-1, -1}},
       {ElementEvent_Press, ElementEvent_OutsidePressed, ElementEvent_BackInside, ElementEvent_Click}},
  };
  static std::vector<std::int32_t> seen;
  // Hover events are left out of the record: how many arrive depends on the number of frames,
  // while the press sequence does not.
  Menu_SetElementEventTrace([](SceneObject*, std::int32_t e) {
    if (e != ElementEvent_Over && e != ElementEvent_Enter && e != ElementEvent_Enter2 && e != ElementEvent_Leave)
      seen.push_back(e);
  });
  struct Probe : MenuWindowBody {};
  const WindowLayout layout{.x = 100, .y = 100, .width = 200, .height = 100};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject* w = Menu_OpenWindow<Probe>(layout);
    ASSERT_NE(w, nullptr);
    WindowRef ref(w, Menu_GetWindowBody(w));
    ref.Add({.x = 20, .y = 20, .width = 60, .height = 40, .id = 9});
    seen.clear();
    Frames(3);
    MoveTo(100 + c.path[0].first, 100 + c.path[0].second);
    Frames(2);
    LeftDown();
    Frames(2);
    for (std::size_t i = 1; i < c.path.size(); ++i) {
      // A negative x is the marker for letting the button go; other stops move the pointer with
      // the button still down.
      if (c.path[i].first < 0) {
        LeftUp();
      } else {
        MoveTo(100 + c.path[i].first, 100 + c.path[i].second);
      }
      Frames(2);
    }
    EXPECT_EQ(seen, c.events);
    ref.Close();
    Frames(3);
    // Takes the pointer off the spot where the next case puts its button, so that case does not
    // begin with a hover.
    MoveTo(0, 0);
    Frames(1);
  }
  // The trace is global and would go on recording events in later tests.
  Menu_SetElementEventTrace(nullptr);
}

TEST_F(WidgetKit, CellsReportRowValuesAndTheWheelScrollsByLines) {
  OpenGallery();
  Click(CellX(5), CellY(5));
  EXPECT_EQ(G().lastCell, 5);
  EXPECT_EQ(G().lastPressed, 0);  // a cell is no pressed id
  EXPECT_EQ(Obj_IsActive(Menu_GetWidgetGallery()), 1);
  // Hover marks the cell in the owner's pressed-child code; one notch moves a line of 4.
  MoveTo(CellX(0), CellY(0));
  Frames(2);
  // The top bit is masked off. What is left holds the list id in the high 16 bits and the slot in
  // the low 16, here slot 0.
  const auto code = static_cast<std::uint32_t>(ElementView(Menu_GetWidgetGallery()).active()) & 0x7FFFFFFFu;
  EXPECT_EQ(code, (static_cast<std::uint32_t>(kGalleryGridList) << 16) | 0u);
  Wheel(-1);
  Frames(2);
  EXPECT_EQ(G().gridPosition, 4);
  Click(CellX(0), CellY(0));
  EXPECT_EQ(G().lastCell, 4);
  // Past the end: 30 rows in lines of 4 end at position 20, where slots 10 and 11 hold no row.
  for (int i = 0; i < 6; ++i) {
    Wheel(-1);
    Frames(2);
  }
  // Eight lines of which three are visible leave five to scroll: 5 * 4 = 20. Without the limit,
  // six more notches from position 4 would give 28.
  EXPECT_EQ(G().gridPosition, 20);
  Click(CellX(11), CellY(11));
  // Slot 11 would be row 31 of 30, so the click reports nothing and the earlier value stays.
  EXPECT_EQ(G().lastCell, 4);
  EXPECT_EQ(Menu_GetCellRow(FirstCell()), 20);
  // The wheel works over a cell that shows a row: one step of a line per wheel event.
  MoveTo(CellX(0), CellY(0));
  Frames(2);
  Wheel(1);
  Frames(2);
  EXPECT_EQ(G().gridPosition, 16);
}

TEST_F(WidgetKit, DisabledRowSwallowsThePressAndValuesReplaceRows) {
  OpenGallery();
  ListOptionRecord* r = Menu_GetCellList(FirstCell());
  ASSERT_NE(r, nullptr);
  auto* values = new std::int32_t[30];
  // The empty parentheses zero the array, so row 2 is the single disabled one.
  auto* disabled = new std::uint8_t[30]();
  for (int i = 0; i < 30; ++i) values[i] = 100 + i;
  disabled[2] = 1;
  Menu_SetListRows(r, 30, values, disabled, nullptr);
  Click(CellX(2), CellY(2));
  // Still the starting value: the press on the disabled row is dropped, and the busy flag is not
  // left set by it.
  EXPECT_EQ(G().lastCell, -1);
  EXPECT_EQ(ClientStateFlags & kUiBusyFlag, 0u);
  Click(CellX(3), CellY(3));
  // With a value array the cell reports values[3], which is 103, instead of the row number 3.
  EXPECT_EQ(G().lastCell, 103);
}

TEST_F(WidgetKit, TabAndShiftTabWalkTheWindowsEditGroup) {
  OpenGallery();
  EXPECT_EQ(Focused(), kGalleryName);
  // The group is a ring: a tab from the last box returns to the name, and Shift and Tab from the
  // name goes back to the framed box.
  const std::int32_t forward[] = {kGalleryPassword, kGalleryFramed, kGalleryName};
  for (std::int32_t want : forward) {
    Tab(false);
    EXPECT_EQ(Focused(), want);
  }
  Tab(true);
  EXPECT_EQ(Focused(), kGalleryFramed);
  Tab(true);
  EXPECT_EQ(Focused(), kGalleryPassword);
  // The characters go to the focused box alone, and the password is stored as typed whatever the
  // box shows.
  Type("ab");
  Frames(4);
  EXPECT_STREQ(G().password, "ab");
  EXPECT_STREQ(G().name, "");
}

// The shell reopens the status bar and hands its edit group the keyboard: a driven window
// answers the group of its edit boxes, any other object none.
TEST_F(WidgetKit, AWindowsEditGroupIsTheOneItsBoxesShare) {
  OpenGallery();
  SceneObject* w = Menu_GetWidgetGallery();
  EditGroup* group = Menu_GetEditGroup(w);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(Menu_GetEditGroupOf(Menu_FindGroupEdit(group, kGalleryName)), group);
  // The pointer is a live object but not a driven window, so it has no group, the same answer as
  // for null.
  EXPECT_EQ(Menu_GetEditGroup(pointer_), nullptr);
  EXPECT_EQ(Menu_GetEditGroup(nullptr), nullptr);
}

TEST_F(WidgetKit, EditFrameClickFocusesItsBox) {
  OpenGallery();
  ASSERT_EQ(Focused(), kGalleryName);
  // The name box has the focus beforehand, so the change can come from this click alone.
  Click(kGx + 22, kGy + 200);  // inside the frame, beside its box
  EXPECT_EQ(Focused(), kGalleryFramed);
}

TEST_F(WidgetKit, PopupListPicksARowAndCloses) {
  // A status message without data marks the client as connected. The list stays inactive without a
  // connection, so this has to come before it is opened.
  ASSERT_EQ(Net_OnConnectionStatus(nullptr, 0, 0, nullptr), 0);
  ASSERT_EQ(Net_IsConnected(), 1);
  OpenGallery();
  Click(kGx + 360, kGy + 62);
  SceneObject* list = FindByProcess(&Menu_PopupListProc);
  ASSERT_NE(list, nullptr);
  Frames(2);
  EXPECT_EQ(ElementView(list).lifeState(), MenuWindow_Active);
  // The list starts at 76 in the gallery; 5 for its edge, two rows of 19 and half a row reach the
  // middle of row 2, counted from 0.
  Click(kGx + 360, kGy + 76 + 5 + 2 * 19 + 9);
  EXPECT_EQ(G().popupRow, 2);
  Frames(3);
  EXPECT_EQ(FindByProcess(&Menu_PopupListProc), nullptr);
}

TEST_F(WidgetKit, PopupListClosesByItself) {
  struct Case {
    const char* what;
    bool connected;
    std::int32_t ownerMenu;
    bool clickOutside;
    bool closes;
  };
  // Owner 10 is a menu that is not open, and -1 means no owner to watch. The last case has both
  // reasons to close, yet stays because it takes no action while unconnected.
  const Case cases[] = {
      {"owner menu not open", true, 10, false, true},
      {"button down outside", true, -1, true, true},
      {"stays while nothing happens", true, -1, false, false},
      {"no connection: inactive, stays", false, 10, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.connected)
      Net_OnConnectionStatus(nullptr, 0, 0, nullptr);
    else
      Net_OnConnectionStatus(reinterpret_cast<const std::uint8_t*>("x"), 1, 0, nullptr);
    SceneObject* list = Menu_ShowPopupList(100, 100, 120, 18, 3, nullptr, nullptr, nullptr, c.ownerMenu);
    ASSERT_NE(list, nullptr);
    // The list may end itself during the frames below. The handle then resolves to null, while the
    // bare pointer could no longer be used.
    const ObjectHandle h = Obj_GetHandle(list);
    Frames(3);
    if (c.clickOutside) Click(600, 600);
    Frames(4);
    EXPECT_EQ(Obj_FromHandle(h) == nullptr, c.closes);
    if (!c.connected) {
      EXPECT_EQ(Obj_IsActive(list), 0);
    }
    // Lists that were meant to stay are removed here, or they would still be there for the next
    // case.
    if (SceneObject* left = Obj_FromHandle(h)) Menu_DestroyWindow(left);
  }
}

TEST_F(WidgetKit, CloseKeyClosesTheWindowAndFreesItsRecords) {
  // Counted before the gallery opens, so the later comparison catches any control left behind by
  // the close.
  const std::int32_t live = Obj_GetCount();
  OpenGallery();
  EXPECT_GT(Menu_UiRecordCount(), baseRecords_);
  // Key 27 is Escape. It is held for one frame so that the window sees it pressed.
  Plat_OnKeyDown(0, 27);
  Frames(1);
  Plat_OnKeyUp(0, 27);
  Frames(3);
  EXPECT_EQ(Menu_GetWidgetGallery(), nullptr);
  EXPECT_EQ(Menu_UiRecordCount(), baseRecords_);
  EXPECT_EQ(Obj_GetCount(), live);
  EXPECT_EQ(Menu_GetActiveEditGroup(), nullptr);
}

TEST_F(WidgetKit, SceneResetFreesWindowRecordsBeforeThePoolGoes) {
  OpenGallery();
  // Pulls the records away while the window is still open, as a scene reset does; the count goes
  // to 0, not to the level at set-up.
  Menu_FreeAllUiRecords();
  EXPECT_EQ(Menu_UiRecordCount(), 0);
  EXPECT_EQ(Menu_GetWidgetGalleryState(), nullptr);
  Frames(2);  // a window left without its record ends itself
  EXPECT_EQ(Menu_GetWidgetGallery(), nullptr);
}

TEST_F(WidgetKit, GridMeasuresAndScrollBarDefinitionsByPlane) {
  SceneObject* w = Menu_CreateWindow(0, 0, 396, nullptr);
  ASSERT_NE(w, nullptr);
  std::int32_t width = 0, height = 0, position = 0;
  ListOptionRecord* r = Menu_AddCellGrid(w, 1, &position, 10, 10, 4, 3, 10, 3, 32, 32,
                                         [](SceneObject*, std::int32_t, std::int32_t) {}, nullptr, &width, &height);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(width, 151);
  EXPECT_EQ(height, 102);
  // Cells are made for the visible 4 by 3 places and not for the 10 rows, so two of them have no
  // row.
  EXPECT_EQ(r->cellsCreated, 12);
  EXPECT_EQ(Menu_GetListId(r), 3);
  SceneObject *first = nullptr, *last = nullptr;
  Menu_GetGridCells(r, &first, &last);
  ASSERT_NE(last, nullptr);
  // First and last cell are three columns and two lines apart, at 33 for each.
  EXPECT_EQ(Menu_GetX(last) - Menu_GetX(first), 3 * 33);
  EXPECT_EQ(Menu_GetY(last) - Menu_GetY(first), 2 * 33);
  Menu_DestroyWindow(w);

  struct Case {
    std::int32_t plane;
    bool vertical;
    std::int32_t definition;
  };
  // The plane decides which definition a bar is made from, with separate sets for vertical and
  // horizontal bars; 396 gives 120 for one and 131 for the other.
  const Case cases[] = {{397, true, 140}, {394, true, 124}, {396, true, 120}, {395, true, 120},
                        {399, false, 144}, {300, false, 135}, {396, false, 131}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plane);
    SceneObject* owner = Menu_CreateWindow(0, 0, c.plane, nullptr);
    std::int32_t pos = 3;
    SceneObject* bar = c.vertical ? Menu_AddScrollBar(owner, 1, 20, 5, &pos, 100, 0, 16, 0, 0)
                                  : Menu_AddHScrollBar(owner, 1, 20, 5, &pos, 100, 0, 16, 0, 0);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->definition, c.definition);
    EXPECT_EQ(Obj_GetValue(bar), 3);
    Obj_SetScroll(bar, -1, 9, 0, 0, 1);
    // The bar writes its position straight into the caller's variable. That variable must outlive
    // the bar, which is why the owner is destroyed before pos goes out of scope.
    EXPECT_EQ(pos, 9);
    Menu_DestroyWindow(owner);
  }
}

TEST_F(WidgetKit, LabelsTakeTheirTextsSizeAndNoInput) {
  SceneObject* w = Menu_CreateWindow(0, 0, 396, nullptr);
  TextLabelRecord t;
  t.owner = w;
  t.text = "abc";
  t.font = 1;
  std::int32_t width = -1;
  t.outWidth = &width;
  SceneObject* label = Menu_AddTextLabel(t);
  ASSERT_NE(label, nullptr);
  // The width is handed back through outWidth, so a caller can place the next control beside the
  // text.
  EXPECT_EQ(width, Text_MeasureWidth("abc", 1, 0));
  EXPECT_EQ(label->collideY2 - label->collideY1, 16);
  EXPECT_EQ(Obj_IsActive(label), 0);
  t.text = "";
  // An empty text or a missing owner gives no label at all, rather than one of no size.
  EXPECT_EQ(Menu_AddTextLabel(t), nullptr);
  t.owner = nullptr;
  t.text = "x";
  EXPECT_EQ(Menu_AddTextLabel(t), nullptr);
  Menu_DestroyWindow(w);
}

TEST_F(WidgetKit, CallbackObjectsByPlaneRunTheirCallback) {
  struct Case {
    std::int32_t plane, definition;
  };
  // The pairs sit on both sides of each change: 392 and 393, 394 and 395, 396 and 397. The object
  // keeps the plane asked for, whichever definition it comes from.
  const Case cases[] = {{100, 104}, {392, 104}, {393, 107}, {394, 107}, {395, 108}, {396, 108}, {397, 109}, {399, 109}};
  static std::vector<std::int32_t> calls;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plane);
    calls.clear();
    SceneObject* o = Hud_CreateObject(5, 6, nullptr, c.plane, [](SceneObject*, std::int32_t f) { calls.push_back(f); });
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->definition, c.definition);
    EXPECT_EQ(o->plane, c.plane);
    EXPECT_EQ(o->processCode, kHudCallbackProcessCode);
    Frames(1);
    ASSERT_FALSE(calls.empty());
    // The first call carries the first-frame flag, which lets a callback set itself up once.
    EXPECT_NE(static_cast<std::uint32_t>(calls[0]) & kObjFirstFrame, 0u);
    const ObjectHandle h = Hud_GetHandle(o);
    Hud_DestroyObject(o);
    EXPECT_EQ(Hud_FromHandle(h), nullptr);
  }
}

TEST_F(WidgetKit, CellsPastTheRowCountDrawNothingAndIgnoreTheMouse) {
  struct Grid : MenuWindowBody {
    std::vector<std::int32_t> drawn;
    std::vector<std::int32_t> clicked;
    void Build(WindowRef& w) override {
      w.Add({.x = 10, .y = 10, .width = 32, .height = 32, .kind = ControlKind::CellGrid, .listId = 2, .columns = 4,
             .rows = 3, .rowCount = 10});
    }
    void DrawCell(WindowRef&, SceneObject*, std::int32_t listId, std::int32_t value) override {
      if (listId == 2) drawn.push_back(value);
    }
    void OnCell(WindowRef&, std::int32_t, std::int32_t value, std::int32_t) override { clicked.push_back(value); }
  };
  SceneObject* w = Menu_OpenWindow<Grid>(WindowLayout{.x = 0, .y = 0, .width = 200, .height = 150});
  ASSERT_NE(w, nullptr);
  Frames(3);
  auto& body = *static_cast<Grid*>(Menu_GetWindowBody(w));
  // Forgets what was drawn while the window opened, so that the next frame is measured alone.
  body.drawn.clear();
  Frames(1);
  EXPECT_EQ(body.drawn, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  const std::int32_t x = 12 + 3 * 33 + 16, y = 12 + 2 * 33 + 16;  // slot 11
  Click(x, y);
  EXPECT_TRUE(body.clicked.empty());
  Click(x - 33, y - 33);  // slot 6
  EXPECT_EQ(body.clicked, std::vector<std::int32_t>{6});
}

TEST_F(WidgetKit, GalleryDrawsEveryControlOnTheScreen) {
  qvtest::TempDir dir;
  std::filesystem::create_directories(dir.path() / "DATA");
  ASSERT_TRUE(shapewriter::WriteFile((dir.path() / "DATA" / "SHAPENAME.TBL").string(),
                                     shapewriter::EncodeNameTable({"Shape\\Unused.SHP"})));
  // The bank is built from a name table written for this test, so the drawing does not depend on
  // installed game files.
  ASSERT_EQ(Shape_InitBank(dir.str().c_str(), (dir.str() + "\\DATA\\SHAPENAME.TBL").c_str(), 1 << 20, 0), 1);
  ASSERT_EQ(Gfx_InitDrawList(0, 1 << 22), 1);
  ASSERT_EQ(Gfx_SetDrawListScreenSize(1024, 768), 1);
  OpenGallery();
  std::vector<std::uint16_t> pixels(1024 * 768, 0);
  // The last argument is the length of a line in bytes, two for each 16-bit pixel.
  ASSERT_EQ(Obj_DrawPlanes(kMaxPlane, pixels.data(), 1024 * 2), 1);
  auto at = [&](std::int32_t x, std::int32_t y) { return pixels[static_cast<std::size_t>(y) * 1024 + x]; };
  struct Spot {
    const char* what;
    std::int32_t x, y;
    std::uint16_t colour;
  };
  // One pixel inside each control is enough to show that it was drawn in its place. A cell covers
  // offsets 0 to 31, so offset 32 is the line between two cells.
  const Spot spots[] = {
      {"animated button face", kGx + 21, kGy + 51, 0xCE59},
      {"plain button face", kGx + 161, kGy + 51, 0xCE59},
      {"check box edge", kGx + 20, kGy + 90, 0x8410},
      {"edit box ground", kGx + 19, kGy + 129, 0xE71C},
      {"grid cell face", kGx + 303, kGy + 103, 0xCE59},
      {"grid line between cells", kGx + 302 + 32, kGy + 110, 0x8410},
      {"horizontal bar thumb", kGx + 36 + 1, kGy + 265, 0x8410},
  };
  for (const Spot& s : spots) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(at(s.x, s.y), s.colour);
  }
  // The focused box's caret blinks over its ground; the password box shows no caret.
  std::vector<std::uint16_t> seen;
  // Forty frames are enough to see the caret both shown and hidden. One fixed pixel is followed,
  // and the two searches below ask for the ground colour and for some other colour.
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    ASSERT_EQ(Obj_DrawPlanes(kMaxPlane, pixels.data(), 1024 * 2), 1);
    seen.push_back(at(kGx + 21, kGy + 135));
    EXPECT_EQ(at(kGx + 21, kGy + 165), 0xE71C);
  }
  EXPECT_NE(std::find(seen.begin(), seen.end(), 0xE71C), seen.end());
  EXPECT_NE(std::find_if(seen.begin(), seen.end(), [](std::uint16_t p) { return p != 0xE71C; }), seen.end());
  Gfx_FreeDrawList();
  Shape_FreeBank();
}

TEST_F(WidgetKit, DriverRunsTheLifeStatesAndFreesTheBodyWithTheWindow) {
  // Static because a local struct cannot use the function's ordinary variables, and because the
  // body is gone when the count is read. Both are reset for repeated runs.
  static std::int32_t destroyed = 0;
  static std::vector<std::int32_t> pressed;
  struct Probe : MenuWindowBody {
    ~Probe() override { ++destroyed; }
    void OnPressed(WindowRef& w, std::int32_t id) override {
      pressed.push_back(id);
      if (id == 2) w.Close();
    }
  };
  destroyed = 0;
  pressed.clear();
  constexpr ControlDesc kButtons[] = {{.x = 10, .y = 10, .width = 40, .height = 20, .id = 1},
                                      {.x = 60, .y = 10, .width = 40, .height = 20, .id = 2}};
  const WindowLayout layout{.x = 300, .y = 200, .width = 120, .height = 60, .slide = true, .slideFromX = 300,
                        .slideFromY = -100, .controls = kButtons};
  SceneObject* w = Menu_OpenWindow<Probe>(layout);
  ASSERT_NE(w, nullptr);
  const std::int32_t records = Menu_UiRecordCount();
  EXPECT_GT(records, baseRecords_);
  // Notes a state when it changes, not on each frame, so the expected list does not depend on how
  // long the slide takes. The limit of 60 frames turns a window that hangs into a failure instead
  // of an endless loop.
  std::vector<std::int32_t> states;
  for (int i = 0; i < 60 && ElementView(w).lifeState() != MenuWindow_Active; ++i) {
    Frames(1);
    if (states.empty() || states.back() != ElementView(w).lifeState()) states.push_back(ElementView(w).lifeState());
  }
  EXPECT_EQ(states, (std::vector<std::int32_t>{MenuWindow_Opening, MenuWindow_Show, MenuWindow_Active}));
  // The slide starts at y = -100 and has to end exactly on the layout's place.
  EXPECT_EQ(Menu_GetX(w), 300);
  EXPECT_EQ(Menu_GetY(w), 200);
  Click(300 + 30, 200 + 20);
  EXPECT_EQ(pressed, std::vector<std::int32_t>{1});
  Click(300 + 80, 200 + 20);
  EXPECT_EQ(pressed, (std::vector<std::int32_t>{1, 2}));
  // Button 2 has asked for the close, but the window lives on while it slides out, so a handle can
  // still be taken here to see when it ends.
  const ObjectHandle h = Obj_GetHandle(w);
  for (int i = 0; i < 60 && Obj_FromHandle(h) != nullptr; ++i) Frames(1);  // slides back out
  EXPECT_EQ(Obj_FromHandle(h), nullptr);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(Menu_UiRecordCount(), baseRecords_);
}

TEST_F(WidgetKit, PressingAButtonPlaysItsClickSound) {
  qvtest::TempDir dir;
  dir.Write("WAV/CLICK.WAV", qvtest::MakeWave({}, qvtest::Pcm16Bytes(qvtest::TestSignal(2, 4410))));
  Plat_InitDirectories();
  os::headless::SetBoxEcho(false);
  Snd_Startup(qvtest::GamePath(dir.path(), true).c_str(), "WAV\\");
  ASSERT_EQ(Snd_IsSoundOn(), 1);
  Snd_SetEffectVolume(250);
  const std::int32_t click = Snd_FindEffect("WAV\\CLICK.WAV");
  ASSERT_GT(click, 0);
  auto playing = [click] {
    for (std::int32_t i = 0; i < Snd_GetEffectChannelCount(); ++i) {
      const EffectChannel* c = Snd_GetEffectChannel(i);
      // A channel's key is the effect's number plus one, so the sound is looked for as click + 1.
      if (c != nullptr && c->buffer != nullptr && c->effectKey == click + 1) return true;
    }
    return false;
  };
  struct Probe : MenuWindowBody {};
  SceneObject* w = Menu_OpenWindow<Probe>(WindowLayout{.x = 100, .y = 100, .width = 300, .height = 200});
  ASSERT_NE(w, nullptr);
  WindowRef ref(w, Menu_GetWindowBody(w));
  ref.Add({.x = 10, .y = 10, .width = 40, .height = 20, .id = 1, .sound = click});
  ref.Add({.x = 60, .y = 10, .width = 40, .height = 20, .id = 2});  // no sound
  Frames(3);
  // The silent button goes first: nothing may play yet, so a sound found later must come from the
  // other one.
  Click(180, 120);
  EXPECT_FALSE(playing());
  static std::vector<std::int32_t> events;
  events.clear();
  Menu_SetElementEventTrace([](SceneObject*, std::int32_t e) { events.push_back(e); });
  MoveTo(120, 120);
  Frames(2);
  // The button is held and not released until the checks are done, which shows that the press
  // starts the sound and not the completed click.
  LeftDown();
  Frames(2);  // the pointer marks the button, which takes the press the frame after
  Menu_SetElementEventTrace(nullptr);
  // Makes sure the press arrived, so that a failure on the next line points at the sound and not
  // at the input.
  EXPECT_NE(std::find(events.begin(), events.end(), ElementEvent_Press), events.end());
  EXPECT_TRUE(playing());
  LeftUp();
  Frames(2);
  Snd_Shutdown();
}


// A window keeps the place it is given while it fits the screen; one whose picture or close
// button would reach past the right or bottom edge opens just far enough in for the mouse to
// reach it, also when its opener places it again (as the bag is, beside the alchemy recipes).
TEST_F(WidgetKit, DrivenWindowComesInsideTheScreenOnlyWhereItWouldNotFit) {
  ASSERT_EQ(Gfx_InitDrawList(0, 1 << 22), 1);
  ASSERT_EQ(Gfx_SetDrawListScreenSize(1024, 768), 1);
  struct Probe : MenuWindowBody {};
  struct Case {
    const char* what;
    std::int32_t x, y, width, height, closeX;
    std::int32_t wantX, wantY;
  };
  // A window partly outside is pulled in, one wholly outside is left: -15 becomes 0, but -1000
  // with a width of 400 stays. The button at 994 ends at 45 + 994 + 20 = 1059, so x becomes 10. A
  // width of 1100 cannot fit, and the left edge wins.
  const Case cases[] = {
      {"fits: the place stays", 518, 45, 460, 490, 428, 518, 45},
      {"close button at x 994 of a window at 45", 45, 45, 980, 700, 994, 1024 - 994 - 20, 45},
      {"picture past the right edge", 600, 45, 460, 490, 428, 1024 - 460, 45},
      {"past the bottom edge", 100, 400, 300, 500, 258, 100, 768 - 500},
      {"wider than the screen: the left edge stays on it", 200, 0, 1100, 300, 258, 0, 0},
      {"parked off the screen to hide it: left there", 2045, 45, 400, 500, 258, 2045, 45},
      {"partly past the left edge (the stall view at -15)", -15, 45, 530, 520, 500, 0, 45},
      {"partly above the top", 100, -20, 300, 300, 258, 100, 0},
      {"parked past the left edge to hide it: left there", -1000, -1000, 400, 500, 258, -1000, -1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ControlDesc close[] = {{.x = c.closeX, .y = 35, .width = 20, .height = 20, .id = 4}};
    SceneObject* w = Menu_OpenWindow<Probe>(
        WindowLayout{.x = c.x, .y = c.y, .width = c.width, .height = c.height, .controls = close});
    ASSERT_NE(w, nullptr);
    Frames(3);
    EXPECT_EQ(Menu_GetX(w), c.wantX);
    EXPECT_EQ(Menu_GetY(w), c.wantY);
    Menu_DestroyWindow(w);
    Frames(1);
  }
  // Placed again by its opener before its first frame (the bag beside the alchemy recipes):
  // brought in as it opens. Once open, a place the player drags it to is the drag's business.
  const ControlDesc close[] = {{.x = 428, .y = 35, .width = 20, .height = 20, .id = 4}};
  SceneObject* w = Menu_OpenWindow<Probe>(WindowLayout{.x = 518, .y = 45, .width = 460, .height = 490, .controls = close});
  ASSERT_NE(w, nullptr);
  Menu_SetPos(w, 600, 45);
  Frames(3);
  // The picture sets the limit here: it ends 460 from the left edge and the close button already
  // at 448, so x is 564.
  EXPECT_EQ(Menu_GetX(w), 1024 - 460);
  EXPECT_LE(w->x + 428 + 20, 1024);
  Menu_SetPos(w, 700, 45);
  Frames(2);
  // 700 + 460 passes the right edge, yet the place stays: the correction belongs to opening and is
  // not repeated in later frames.
  EXPECT_EQ(Menu_GetX(w), 700);
  Menu_DestroyWindow(w);
  Frames(1);
  Gfx_FreeDrawList();
}

}  // namespace
