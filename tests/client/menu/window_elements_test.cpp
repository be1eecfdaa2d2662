// Window life states through the window driver, positions, sliding and the clean-up registry.

#include "client/menu/kit/window_elements.h"

#include <gtest/gtest.h>

#include <vector>

#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/menu_registry.h"
#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "tests/support/hud_pool.h"
#include "engine/resource/level_files.h"
#include "engine/objects/controls.h"

namespace {

struct ElementSeen {
  std::vector<std::int32_t> pressed;
  std::int32_t draws = 0;
  std::int32_t destroyed = 0;
};
ElementSeen g_elementSeen;

void Draw(SceneObject*) { ++g_elementSeen.draws; }
void OnElementPressed(SceneObject* w, std::int32_t id) {
  g_elementSeen.pressed.push_back(id);
  if (id == 99) Menu_Close(Menu_FindId(w));
}
void OnDestroy(SceneObject*) { ++g_elementSeen.destroyed; }

const WindowOps kElementOps{&Draw, &OnElementPressed, nullptr, &OnDestroy, 0};

void Process(SceneObject* w, std::int32_t flags) { Menu_RunWindow(w, flags, kElementOps); }

SceneObject* g_lastWindow = nullptr;
void* OpenTestWindow(void*) {
  g_lastWindow = Menu_CreateWindow(100, 50, 396, &Process);
  return g_lastWindow;
}

class WindowElements : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qvtest::StartHudPool());
    g_elementSeen = ElementSeen{};
    g_InputState = InputState{};
    ClientStateFlags = 0;
    Gfx_SetCamera(0, 0);
    Menu_SetWindowFunctions(2, &OpenTestWindow, nullptr);
    Menu_Init();
  }
  void TearDown() override {
    Menu_CloseAll();
    for (int i = 0; i < 50 && qvtest::HudLiveCount() > 0; ++i) qvtest::HudFrame();
    Menu_Init();
    Menu_FreeAllUiRecords();
    Gfx_SetCamera(0, 0);
    qvtest::StopHudPool();
  }
  static std::int32_t State(SceneObject* w) { return ElementView(w).lifeState(); }
};

TEST_F(WindowElements, LifeStatesWithoutSlideThroughTheRegistry) {
  const std::int32_t live = qvtest::HudLiveCount();
  SceneObject* w = Menu_Open(2, nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(State(w), MenuWindow_Opening);
  qvtest::HudFrame();
  EXPECT_EQ(State(w), MenuWindow_Show);
  EXPECT_EQ(g_elementSeen.draws, 0);  // the engine draws a new object from its second frame on
  qvtest::HudFrame();
  EXPECT_EQ(State(w), MenuWindow_Active);
  EXPECT_EQ(g_elementSeen.draws, 1);  // the first frame asked for the draw pass
  EXPECT_EQ(w->x, 100);
  EXPECT_EQ(w->y, 50);

  // A control's click: the pressed word holds its id and the window went inactive.
  ElementView(w).pressed() = 7;
  Obj_SetActive(w, 0);
  qvtest::HudFrame();
  EXPECT_EQ(g_elementSeen.pressed, std::vector<std::int32_t>{7});
  EXPECT_EQ(ElementView(w).pressed(), 0);
  EXPECT_EQ(Obj_IsActive(w), 1);
  EXPECT_EQ(State(w), MenuWindow_Active);

  // A close button: the window closes its own menu id.
  ElementView(w).pressed() = 99;
  Obj_SetActive(w, 0);
  qvtest::HudFrame();
  EXPECT_EQ(State(w), MenuWindow_Closing);
  EXPECT_EQ(Menu_Get(2), nullptr);
  qvtest::HudFrame();
  EXPECT_EQ(State(w), MenuWindow_Destroy);
  qvtest::HudFrame();
  EXPECT_EQ(g_elementSeen.destroyed, 1);
  EXPECT_EQ(qvtest::HudLiveCount(), live);
}

TEST_F(WindowElements, CloseKeyClosesTheActiveWindow) {
  SceneObject* w = Menu_Open(2, nullptr);
  qvtest::HudFrame();
  qvtest::HudFrame();
  g_InputState.keys = input_keys::kEsc << 16;
  qvtest::HudFrame();
  g_InputState.keys = 0;
  EXPECT_EQ(Menu_Get(2), nullptr);
  EXPECT_EQ(State(w), MenuWindow_Closing);
  g_InputState.mouse = 1u | (2u << 16);  // right button while the left is held: not a close key
  EXPECT_FALSE(Menu_IsCloseKeyPressed());
  g_InputState.mouse = 2u << 16;
  EXPECT_TRUE(Menu_IsCloseKeyPressed());
}

TEST_F(WindowElements, SlideInReachesTheTargetThenShows) {
  SceneObject* w = Menu_Open(2, nullptr);
  Menu_SetSlide(w, -300, 50, 100, 50);
  int frames = 0;
  while (State(w) == MenuWindow_Opening && frames < 200) {
    qvtest::HudFrame();
    ++frames;
  }
  EXPECT_GT(frames, 1);
  EXPECT_LT(frames, 200);
  EXPECT_EQ(Menu_GetX(w), 100);
  Menu_Close(2);
  frames = 0;
  while (State(w) == MenuWindow_Closing && frames < 200) {
    qvtest::HudFrame();
    ++frames;
  }
  EXPECT_EQ(State(w), MenuWindow_Destroy);
  EXPECT_EQ(Menu_GetX(w), -300);
}

TEST_F(WindowElements, SlideToItsOwnStartIsAsFastAsNoSlide) {
  SceneObject* w = Menu_Open(2, nullptr);
  Menu_SetSlide(w, 100, 50, 100, 50);
  qvtest::HudFrame();
  qvtest::HudFrame();
  EXPECT_EQ(State(w), MenuWindow_Active);
}

TEST_F(WindowElements, PositionWordsAreSignedHalves) {
  SceneObject o;
  Menu_SetPos(&o, -5, -300);
  EXPECT_EQ(Menu_GetX(&o), -5);
  EXPECT_EQ(Menu_GetY(&o), -300);
  Menu_SetPos(nullptr, 1, 1);
  EXPECT_EQ(Menu_GetX(nullptr), 0);
}

TEST_F(WindowElements, PressedCodeKeepsTheActiveBit) {
  SceneObject o;
  Obj_SetActive(&o, 1);
  Menu_SetPressedCode(&o, 3, 0xFFFF);
  EXPECT_EQ(static_cast<std::uint32_t>(ElementView(&o).active()), 0x8003FFFFu);
  Obj_SetActive(&o, 0);
  Menu_SetPressedCode(&o, 2, 5);
  EXPECT_EQ(static_cast<std::uint32_t>(ElementView(&o).active()), 0x00020005u);
}

TEST_F(WindowElements, UiRecordRegistryGrowsByTwentyAndReusesTheLowestSlot) {
  Menu_FreeAllUiRecords();
  int stranger = 0;
  Menu_UnregisterUiRecord(&stranger);  // never registered: nothing changes
  EXPECT_EQ(Menu_UiRecordCount(), 0);
  // Edit groups enter the registry themselves; it is made with 20 entries and never shrinks.
  std::vector<EditGroup*> groups{Menu_CreateEditGroup(0, nullptr)};
  const std::int32_t capacity = Menu_UiRecordCapacity();
  ASSERT_GE(capacity, 20);
  ASSERT_EQ(capacity % 20, 0);
  while (static_cast<std::int32_t>(groups.size()) < capacity) groups.push_back(Menu_CreateEditGroup(0, nullptr));
  EXPECT_EQ(Menu_UiRecordCapacity(), capacity);
  groups.push_back(Menu_CreateEditGroup(0, nullptr));
  EXPECT_EQ(Menu_UiRecordCapacity(), capacity + 20);
  EXPECT_EQ(Menu_UiRecordCount(), capacity + 1);
  Menu_FreeEditGroup(groups[3]);
  EXPECT_EQ(Menu_UiRecordCount(), capacity);
  Menu_FreeAllUiRecords();  // frees the rest
  EXPECT_EQ(Menu_UiRecordCount(), 0);
}

TEST_F(WindowElements, FailedCreationGivesNullAndTheRegistryStoresNothing) {
  {
    qvtest::PoolFiller full;
    EXPECT_EQ(Menu_Open(2, nullptr), nullptr);
  }
  EXPECT_EQ(Menu_Get(2), nullptr);
  EXPECT_EQ(Menu_GetCurrentGroup1(), -1);
}

}  // namespace

namespace {

std::vector<SceneObject*> g_ended;
void RecordEnd(SceneObject* w) { g_ended.push_back(w); }
// A step that takes its pop-up with it, as the status bar does.
SceneObject* g_popup = nullptr;
void EndWithPopup(SceneObject* w) {
  g_ended.push_back(w);
  if (g_popup != nullptr) Menu_DestroyWindow(g_popup);
  g_popup = nullptr;
}
void Idle(SceneObject*, std::int32_t) {}

TEST_F(WindowElements, EveryWayAWindowGoesRunsItsDestroyStepOnce) {
  g_ended.clear();
  const std::int32_t live = qvtest::HudLiveCount();
  // Its own destroy state (the ops' step, taken from the first pass).
  SceneObject* own = Menu_Open(2, nullptr);
  ASSERT_NE(own, nullptr);
  qvtest::HudFrame();
  Menu_Close(2);
  for (int i = 0; i < 5; ++i) qvtest::HudFrame();
  EXPECT_EQ(g_elementSeen.destroyed, 1);
  // A direct destroy, twice: the step runs once.
  SceneObject* direct = Menu_CreateWindow(0, 0, 396, &Idle);
  Menu_SetDestroyStep(direct, &RecordEnd);
  Menu_DestroyWindow(direct);
  Menu_DestroyWindow(direct);
  EXPECT_EQ(g_ended, std::vector<SceneObject*>{direct});
  // A scene reset: windows with a step end (and their pop-ups with them); windows without one
  // are left to the pool.
  g_ended.clear();
  SceneObject* bar = Menu_CreateWindow(0, 0, 396, &Idle);
  g_popup = Menu_CreateWindow(10, 10, 397, &Idle);
  SceneObject* plain = Menu_CreateWindow(20, 20, 396, &Idle);
  Menu_SetDestroyStep(bar, &EndWithPopup);
  Menu_SetDestroyStep(bar, &EndWithPopup);  // set twice, still one step
  SceneObject* registered = Menu_Open(2, nullptr);
  ASSERT_NE(registered, nullptr);
  qvtest::HudFrame();  // its first pass gives it the ops' step
  EXPECT_EQ(Menu_CountDestroySteps(), 2);
  const std::int32_t destroyedBefore = g_elementSeen.destroyed;
  Menu_DestroyAllWindows();
  EXPECT_EQ(g_ended, std::vector<SceneObject*>{bar});
  EXPECT_EQ(g_elementSeen.destroyed, destroyedBefore + 1);
  EXPECT_EQ(Menu_Get(2), nullptr);  // its menu slot is free again
  EXPECT_EQ(Menu_CountDestroySteps(), 0);
  EXPECT_EQ(qvtest::HudLiveCount(), live + 1);  // only the plain window is left
  EXPECT_NE(plain->stateFlags & kObjLive, 0u);
  Menu_DestroyWindow(plain);
  // A window that goes with the pool (no scene reset before it) runs its step as the pool
  // goes, and never again on the new pool at the same address.
  g_ended.clear();
  SceneObject* stale = Menu_CreateWindow(0, 0, 396, &Idle);
  Menu_SetDestroyStep(stale, &RecordEnd);
  Obj_ResetPool();
  EXPECT_EQ(g_ended, std::vector<SceneObject*>{stale});
  EXPECT_EQ(Menu_CountDestroySteps(), 0);
  g_ended.clear();
  ASSERT_TRUE(qvtest::StartHudPool());
  SceneObject* reused = Menu_CreateWindow(0, 0, 396, &Idle);
  Menu_DestroyWindow(reused);
  Menu_DestroyAllWindows();
  EXPECT_TRUE(g_ended.empty());
}

}  // namespace
