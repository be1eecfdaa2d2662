// The V38 window family on real engine objects: the message map and its dispatch, the bridge's
// life states, closing trees, the arena that deletes windows at a scene start, the timer queue,
// the framed bases and tabs, and the list with its scroll bar.

#include <gtest/gtest.h>

#include <vector>

#include "client/menu/kit/framed_menus.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/v38_list.h"
#include "client/menu/kit/v38_window.h"
#include "client/menu/kit/window_elements.h"
#include "engine/draw/draw.h"
#include "engine/resource/level_files.h"
#include "tests/support/control_frames.h"
#include "tests/support/hud_pool.h"

namespace {

// Drives V38 windows with simulated frames and pointer input, then reads what their handlers
// recorded. A test opens a window either directly with V38::Open or with OpenAs, which goes
// through the menu registry under kMenu; the two ways differ in how the window is closed and
// forgotten. Tests run a few frames before they click, because a window must first reach its
// active state. The small window classes are probes that count clicks, closes or destructions.
// Counts needed after a window is gone live in statics, and each test that reads one starts from
// zero.
constexpr std::int32_t kDefV38WindowPointer = 50;
constexpr std::int32_t kMenu = 8;

std::int32_t g_destroyed = 0;

// A window with two buttons: one mapped (its clicks counted), one not.
class TwoButtons : public V38::MenuMsgMapping {
 public:
  // Counted outside the object, since a closed window can no longer be asked.
  ~TwoButtons() override { ++g_destroyed; }
  std::int32_t OnCreate() override {
    SetSize(200, 100);
    mapped = AddButton({.x = 10, .y = 10, .width = 40, .height = 20, .id = 1});
    unmapped = AddButton({.x = 60, .y = 10, .width = 40, .height = 20, .id = 2});
    // The handler is tied to the first button here. The second is built the same way but left
    // unregistered, so a click on it has no handler to run.
    RegisterChild(mapped, Click(&TwoButtons::OnMapped));
    return 1;
  }
  std::int32_t OnMapped(std::uint32_t) {
    ++clicks;
    return 1;
  }
  SceneObject* mapped = nullptr;
  SceneObject* unmapped = nullptr;
  std::int32_t clicks = 0;
};

class Framed : public V38::SmallBaseMenu {
 public:
  std::int32_t OnCreate() override {
    SetSize(320, 400);
    return BuildFrame();
  }
  // Counts how often closing reaches the window's own hook; the tests expect one call per click on
  // the close button.
  std::int32_t OnClose() override {
    ++closes;
    return 1;
  }
  static inline std::int32_t closes = 0;
};

// Adds nothing: the base class builds the frame and both tabs itself.
class Tabs : public V38::SmallBaseMenuTab {};

struct Row : V38::MenuListItem {
  // -1 stands for an empty cell; the test data starts at 100, so the two cannot be confused.
  std::int32_t value = -1;
  std::int32_t OnCreate() override {
    SetSize(56, 36);
    return 1;
  }
  // The data arrives as a pointer to the array's pointer, so it is dereferenced once before the
  // index picks the entry.
  void SetEntry(const void* const* data, std::int32_t index) override {
    value = static_cast<const std::int32_t*>(*data)[index];
  }
  void ClearEntry() override { value = -1; }
};

class V38Windows : public qvtest::ControlFrames {
 protected:
  void SetUp() override {
    ControlFrames::SetUp();
    ASSERT_TRUE(qvtest::StartHudPoolWithPointer(1024, kDefV38WindowPointer));
    Gfx_SetCamera(0, 0);
    Menu_Init();
    g_destroyed = 0;
  }
  // Deletes the tracked windows before the base fixture is taken down, so no window is carried
  // into the next test.
  void TearDown() override {
    Menu_Init();
    Menu_FreeAllTracked();
    ControlFrames::TearDown();
  }
  template <class W>
  W* OpenAs() {
    // The lambda captures nothing and so converts to the plain function pointer the registry
    // wants; W is fixed by the template. The cast below is sound because this opener has just
    // created a W.
    Menu_SetWindowFunctions(kMenu, [](void*) -> void* { return V38::Open<W>(100, 100); }, &Menu_CloseV38Window);
    Menu_Open(kMenu, nullptr);
    return static_cast<W*>(V38::FindWindow(Menu_GetInstance(kMenu)));
  }
  static std::int32_t LifeState(const V38::MenuWindow* w) { return ElementView(w->object()).lifeState(); }
  // The collision box is relative to the object, so its midpoint is added to the object's position
  // to get a point to click.
  static std::int32_t CentreX(const SceneObject* o) { return o->x + (o->collideX1 + o->collideX2) / 2; }
  static std::int32_t CentreY(const SceneObject* o) { return o->y + (o->collideY1 + o->collideY2) / 2; }
};

TEST_F(V38Windows, TheMessageMapHandsOutIndexesFromOneAndGrowsWhenFull) {
  auto* w = V38::Open<V38::MenuMsgMapping>(0, 0);
  ASSERT_NE(w, nullptr);
  std::vector<std::int32_t> indexes;
  for (int i = 0; i < 10; ++i) {
    SceneObject* b = w->AddButton({.width = 10, .height = 10, .id = i + 1});
    // Nine controls are registered at this point. Indexes start at 1, so index 10 does not fit a
    // map of ten entries numbered from 0; storing it is what raises the capacity to 22.
    if (i == 9) {
      EXPECT_EQ(w->MapCapacity(), 10);
    }
    // A control registered without a handler still takes an index.
    indexes.push_back(w->RegisterChild(b, nullptr));
  }
  EXPECT_EQ(indexes.front(), 1);
  EXPECT_EQ(indexes.back(), 10);
  EXPECT_EQ(w->MapCapacity(), 22);
  EXPECT_EQ(V38::MenuMsgMapping::MapIndexOf(w->controls()[9]), 10);
}

TEST_F(V38Windows, AClickReachesItsMappedHandlerOnceAndAnUnmappedControlDoesNothing) {
  TwoButtons* w = OpenAs<TwoButtons>();
  ASSERT_NE(w, nullptr);
  Frames(3);
  ASSERT_EQ(LifeState(w), MenuWindow_Active);
  // The unmapped button goes first, while the count is still 0, so a click delivered to the wrong
  // handler would show.
  ClickAt(CentreX(w->unmapped), CentreY(w->unmapped));
  EXPECT_EQ(w->clicks, 0);
  ClickAt(CentreX(w->mapped), CentreY(w->mapped));
  EXPECT_EQ(w->clicks, 1);
  // The window keeps taking input after a click.
  EXPECT_TRUE(w->IsActive());
  ClickAt(CentreX(w->mapped), CentreY(w->mapped));
  EXPECT_EQ(w->clicks, 2);
}

TEST_F(V38Windows, ClosingAParentTakesItsChildrenWithoutSlideOut) {
  auto* parent = V38::Open<V38::MenuMsgMapping>(50, 50);
  auto* child = V38::Make<TwoButtons>();
  // Attached before it is shown, so that Show can place it against the parent: 50 + 10 gives the
  // 60 checked below.
  child->Attach(parent);
  ASSERT_EQ(child->Show(10, 10), 1);
  EXPECT_EQ(child->plane, parent->plane);
  EXPECT_EQ(parent->GetChildWindow(0), child);
  Frames(3);
  // The child sits relative to its parent.
  EXPECT_EQ(child->object()->x, 60);
  parent->Close();
  // Two frames are enough because nothing slides out. The destructor count covers the child alone,
  // as the parent is not a TwoButtons; CountWindows covers both.
  Frames(2);
  EXPECT_EQ(V38::CountWindows(), 0);
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_EQ(Obj_GetCount(), 1);  // the pointer alone
}

TEST_F(V38Windows, TheSceneStartDeletesEveryWindowWithItsDestructorAndItsObjectForgetsIt) {
  TwoButtons* w = OpenAs<TwoButtons>();
  ASSERT_NE(w, nullptr);
  // Taken now because the window is deleted below while its scene object lives on until the next
  // frame.
  SceneObject* o = w->object();
  Frames(2);
  Menu_ResetAll();
  Menu_FreeAllTracked();
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_EQ(V38::CountWindows(), 0);
  EXPECT_EQ(V38::MenuWindow::FromObject(o), nullptr);
  // A bridge that still runs finds no window and takes its object away.
  Frames(1);
  EXPECT_EQ(Obj_GetCount(), 1);
}

TEST_F(V38Windows, ADraggableWindowFollowsAPressAndDragAndAFixedOneStays) {
  for (const bool draggable : {false, true}) {
    auto* w = V38::Open<V38::MenuMsgMapping>(100, 100);
    w->SetSize(200, 100);
    w->draggable = draggable ? 1 : 0;
    Frames(3);
    // A point on the bare body, 50 right of and below the window's corner, so the press takes hold
    // of the window and not a control.
    MoveTo(150, 150);
    Frames(2);
    LeftDown();
    Frames(2);
    MoveTo(190, 170);
    Frames(3);
    LeftUp();
    Frames(2);
    EXPECT_EQ(w->GetX() != 100, draggable) << draggable;
    w->Close();
    Frames(2);
  }
}

// The window driver's rule holds for the V38 classes too: a window whose frame or close button
// would reach past the right or bottom edge of the screen opens moved in just enough; one that
// fits keeps its place, and one parked off the screen to hide it stays there.
TEST_F(V38Windows, AWindowComesInsideTheScreenOnlyWhereItWouldNotFit) {
  // The draw list supplies the 1024 by 768 screen size that the placing is measured against.
  ASSERT_EQ(Gfx_InitDrawList(0, 1 << 22), 1);
  ASSERT_EQ(Gfx_SetDrawListScreenSize(1024, 768), 1);
  struct Case {
    const char* what;
    std::int32_t x, y, width, height, closeX;
    std::int32_t wantX, wantY;
  };
  // In the second case the frame ends at 1000 and fits, but the button ends at 600 + 420 + 20 =
  // 1040, so x becomes 1024 - 440 = 584. In the third, 400 + 500 passes 768 and y becomes 268. The
  // last starts beyond the right edge and is left alone.
  const Case cases[] = {
      {"fits: the place stays", 518, 45, 460, 490, 428, 518, 45},
      {"close button past the right edge", 600, 45, 400, 300, 420, 1024 - 440, 45},
      {"past the bottom edge", 100, 400, 300, 500, 258, 100, 768 - 500},
      {"parked off the screen to hide it: left there", 2045, 45, 400, 500, 258, 2045, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* w = V38::Open<V38::MenuMsgMapping>(c.x, c.y);
    ASSERT_NE(w, nullptr);
    w->SetSize(c.width, c.height);
    // Size and button are set after Open but before the first frame, so the place has to be
    // corrected once frames run, not inside Open.
    w->AddButton({.x = c.closeX, .y = 35, .width = 20, .height = 20, .id = 4});
    Frames(3);
    EXPECT_EQ(w->GetX(), c.wantX);
    EXPECT_EQ(w->GetY(), c.wantY);
    w->Close();
    Frames(3);
  }
  Gfx_FreeDrawList();
}

TEST_F(V38Windows, TimerHandlesOfAReusedEntryDifferAndDueEntriesRunOnce) {
  // Static so that the callback can reach it without a capture; cleared because it keeps its
  // content between runs.
  static std::vector<std::intptr_t> calls;
  calls.clear();
  V38::TimerQueue q;
  q.Init(0);
  const auto record = [](std::intptr_t a, std::intptr_t) { calls.push_back(a); };
  const std::uint32_t first = q.Add(2, record, 1, 0);
  q.Tick();
  // Run returns how many entries still wait: 1 after the first of two ticks, and 0 once the entry
  // has fired.
  EXPECT_EQ(q.Run(), 1);
  q.Tick();
  EXPECT_EQ(q.Run(), 0);
  EXPECT_EQ(calls, std::vector<std::intptr_t>{1});
  // A delay of 0 is due at once, without a tick. The low 16 bits of a handle name the entry and
  // repeat here; the high 16 bits differ, so the old handle does not match the new timer.
  const std::uint32_t second = q.Add(0, record, 2, 0);
  EXPECT_EQ(first & 0xFFFF, second & 0xFFFF);
  EXPECT_NE(first >> 16, second >> 16);
  q.Run();
  EXPECT_EQ(calls, (std::vector<std::intptr_t>{1, 2}));
}

TEST_F(V38Windows, ANarrowFrameClosesThroughTheRegistryAfterItsOwnCloseRanOnce) {
  Framed::closes = 0;
  Framed* w = OpenAs<Framed>();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->closeButton, nullptr);
  // Measured from the window's corner, not the screen: the window itself stands at 100.
  EXPECT_EQ(Menu_GetX(w->closeButton), 262);
  EXPECT_EQ(Menu_GetY(w->closeButton), 35);
  EXPECT_EQ(w->title.x, 50);
  Frames(3);
  ClickAt(CentreX(w->closeButton), CentreY(w->closeButton));
  EXPECT_EQ(Framed::closes, 1);
  // The registry must forget the window as well, or it would keep pointing at a deleted one.
  EXPECT_EQ(Menu_GetInstance(kMenu), nullptr);
  EXPECT_EQ(V38::CountWindows(), 0);
}

TEST_F(V38Windows, ClickingTheSelectedTabChangesNothingAndTheOtherTabMovesTheSelection) {
  Tabs* w = OpenAs<Tabs>();
  ASSERT_NE(w, nullptr);
  Frames(3);
  EXPECT_EQ(w->IsRightTab(), 0);
  const std::int32_t tabY = w->leftTab->y + 15;
  ClickAt(w->leftTab->x + 60, tabY);
  EXPECT_EQ(w->IsRightTab(), 0);
  ClickAt(w->rightTab->x + 170, tabY);
  EXPECT_EQ(w->IsRightTab(), 1);
  ClickAt(w->leftTab->x + 60, tabY);
  EXPECT_EQ(w->IsRightTab(), 0);
  // Exactly one tab is lit, whichever way the selection went.
  EXPECT_NE(V38::MenuMsgMapping::IsOn(w->leftTab), V38::MenuMsgMapping::IsOn(w->rightTab));
}

class ListWindow : public V38::MenuMsgMapping {
 public:
  // Made together with the window but not shown until OnCreate, since the parent must exist before
  // the list is attached.
  V38::MenuList* list = V38::Make<V38::MenuList>();
  std::vector<std::int32_t> data;
  std::vector<std::int32_t> rowsClicked;
  std::int32_t OnCreate() override {
    SetSize(300, 300);
    // Cells stand 60 by 40 apart in 3 columns and 4 lines, twelve in all; a Row of 56 by 36 leaves
    // a gap of 4.
    list->SetLayout(&V38::MakeRow<Row>, nullptr, nullptr, nullptr, 0, 0, 60, 40, 3, 4);
    list->Attach(this);
    list->Show(0, 0);
    RegisterChildWindow(list, Click(&ListWindow::OnRow));
    for (int i = 0; i < 60; ++i) data.push_back(100 + i);
    return 1;
  }
  std::int32_t OnRow(std::uint32_t) {
    // The value of the event is the entry's index in the data, not the number stored there.
    rowsClicked.push_back(event().value);
    return 1;
  }
  std::vector<std::int32_t> Shown() const {
    std::vector<std::int32_t> out;
    for (const V38::MenuListItem* r : list->rows()) out.push_back(static_cast<const Row*>(r)->value);
    return out;
  }
};

TEST_F(V38Windows, AListOfTenEntriesFillsTenCellsAndClearsTheLastTwo) {
  ListWindow* w = OpenAs<ListWindow>();
  ASSERT_NE(w, nullptr);
  w->list->SetRows(w->data.data(), 10, 0);
  Frames(3);
  EXPECT_EQ(w->Shown(), (std::vector<std::int32_t>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109, -1, -1}));
  // A cell without an entry carries row index -2 as well as the cleared value.
  EXPECT_EQ(w->list->rows()[10]->rowIndex, -2);
  const V38::MenuVScrlBar* bar = w->list->bar();
  // Arrows of 16 (the fallback size): 4 x 40 - 32 for the content, the same for the track.
  EXPECT_EQ(bar->content, 128);
  EXPECT_EQ(bar->track, 128);
  // A content no longer than the track: nothing to scroll, the thumb as long as the track.
  EXPECT_EQ(w->list->bar()->thumbButton->collideY2, 128);
  // Ten entries need four lines, exactly what is visible, so the step must leave the position at
  // 0.
  w->list->ScrollDown();
  EXPECT_EQ(bar->position, 0);
}

TEST_F(V38Windows, ScrollingOneStepMovesEveryEntryUpOneGridRowAndAClickNamesTheEntry) {
  ListWindow* w = OpenAs<ListWindow>();
  ASSERT_NE(w, nullptr);
  w->list->SetRows(w->data.data(), 60, 0);
  Frames(3);
  // One step is one line of 3 entries, so the twelve cells now show entries 3 to 14, with values
  // 103 to 114.
  w->list->ScrollDown();
  Frames(1);
  EXPECT_EQ(w->Shown().front(), 103);
  EXPECT_EQ(w->Shown().back(), 114);
  // Cell 4 shows entry 3 + 4 = 7 after the step, and the click must report 7, not 4 or 107.
  SceneObject* cell = w->list->rows()[4]->object();
  ClickAt(CentreX(cell), CentreY(cell));
  EXPECT_EQ(w->rowsClicked, std::vector<std::int32_t>{7});
}

TEST_F(V38Windows, AWheelNotchMovesThreeStepsAndAHeldArrowOnePlusOneEachFrameAfterThirty) {
  ListWindow* w = OpenAs<ListWindow>();
  ASSERT_NE(w, nullptr);
  w->list->SetRows(w->data.data(), 60, 0);
  Frames(3);
  V38::MenuVScrlBar* bar = w->list->bar();
  MoveTo(130, 130);
  Frames(2);
  Wheel(-1);
  Frames(1);
  EXPECT_EQ(bar->position, 3 * 40);
  // Held: the arrow is pressed from the frame after the button goes down on it.
  MoveTo(CentreX(bar->downButton), CentreY(bar->downButton));
  Frames(2);
  LeftDown();
  Frames(1);
  const std::int32_t before = bar->position;
  Frames(40);
  LeftUp();
  Frames(2);
  // One step when the press is taken, thirty frames of waiting, then one step in each of the nine
  // frames left of the forty: ten lines of 40. The 20 lines of data are long enough not to stop it
  // early.
  EXPECT_EQ(bar->position - before, 10 * 40);
}

TEST(MenuDrawHelpers, DigitsRunRightToLeftSevenPixelsApart) {
  EXPECT_EQ(Menu_DrawDigits(-1, 100, 0, 0, 0), 100);     // one digit: 0
  // Returns the x of the leftmost digit: four digits put three gaps of 7 between 100 and 79.
  EXPECT_EQ(Menu_DrawDigits(-1, 100, 0, 0, 1205), 79);   // 5 at 100 ... 1 at 79
  EXPECT_EQ(Menu_DrawDigits(-1, 100, 0, 0, -4), 100);    // below 0 reads as 0
}

TEST(MenuDrawHelpers, MissingMissionsGiveTextZero) {
  // With no such mission present the lookups answer 0, also for a step number as high as 33.
  EXPECT_EQ(Menu_MissionTextId(5), 0);
  EXPECT_EQ(Menu_MissionStepTextId(5, 33), 0);
  EXPECT_EQ(Menu_MissionStepValue2(5, 2), 0);
}

}  // namespace

namespace {

TEST_F(V38Windows, AHugeExtentKeepsTheBarsLengthsSound) {
  ListWindow* w = OpenAs<ListWindow>();
  ASSERT_NE(w, nullptr);
  // The largest 32-bit extent: adding even one line to it would overflow and turn the content
  // length negative. The bar must still see more content than track and scroll by one line.
  w->list->SetRows(w->data.data(), 60, 0x7FFFFFFF);
  Frames(2);
  const V38::MenuVScrlBar* bar = w->list->bar();
  EXPECT_GT(bar->content, bar->track);
  w->list->ScrollDown();
  Frames(1);
  // Rows past the data are filler cells.
  EXPECT_EQ(w->Shown().front(), 103);
}

}  // namespace

namespace {

TEST_F(V38Windows, AFrameOpenedOutsideTheRegistryClosesItselfFromItsButton) {
  Framed::closes = 0;
  // Opened without the registry, so there is no instance to close through and the button has to
  // end the window itself.
  Framed* w = V38::Open<Framed>(100, 100);
  ASSERT_NE(w, nullptr);
  Frames(3);
  ClickAt(CentreX(w->closeButton), CentreY(w->closeButton));
  EXPECT_EQ(Framed::closes, 1);
  EXPECT_EQ(V38::CountWindows(), 0);
  Menu_CloseV38Window(nullptr);
  Menu_CloseV38Window(&Framed::closes);  // not a window: ignored
}

}  // namespace
