// Buttons of the widget kit reporting to their window: click flow with the pressed id, the
// release-outside and leave-and-return paths, plain buttons and the disabled look.

#include "client/menu/kit/widgets.h"

#include <gtest/gtest.h>

#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "tests/support/control_frames.h"

namespace {

using qvtest::ControlFrames;

// Drives button objects frame by frame with simulated pointer input and checks both their look and
// what reaches the owning window. The fixture builds a fresh object pool with a pointer and one
// window, and each test adds buttons to that window. A button event goes to Record, which logs it
// and stores the pressed id; the window procedure later passes that id to OnPressed. Both paths
// end in the global g_seen, so it has to be cleared before each test. Input takes effect only as
// frames run, so every move, press or release is followed by Frames before the checks.
struct Seen {
  std::vector<std::int32_t> events;
  std::vector<std::int32_t> pressed;
};
Seen g_seen;

// Draw events are left out of the log so that tests can compare it exactly, but every event is
// still forwarded to Menu_StorePressedId. Without that call the window would have no id to hand to
// OnPressed.
void Record(SceneObject* b, std::int32_t event, std::int32_t id) {
  if (event != ElementEvent_Draw) g_seen.events.push_back(event);
  Menu_StorePressedId(b, event, id);
}

void OnPressed(SceneObject*, std::int32_t id) { g_seen.pressed.push_back(id); }
const WindowOps kOps{nullptr, &OnPressed, nullptr, nullptr, 0};
void WindowProc(SceneObject* w, std::int32_t flags) { Menu_RunWindow(w, flags, kOps); }

// These codes index the process table in SetUp, so their values and the table order must change
// together; slot 0 stays null.
enum : std::int32_t { kCodeWindow = 1, kCodePointer = 2, kCodeButton = 3, kCodePlain = 4 };
enum : std::int32_t { kDefWindow = 1, kDefWidgetsPointer, kDefButton, kDefPlain };

class Buttons : public ControlFrames {
 protected:
  void SetUp() override {
    ControlFrames::SetUp();
    Obj_FreePool();
    static const ObjectProcessFn table[5] = {nullptr, WindowProc, World_PointerProc, Menu_ButtonProc,
                                             Menu_PlainButtonProc};
    ASSERT_EQ(Obj_InitPool(256, table, 5), 1);
    Define(kDefWindow, 396, kCodeWindow);
    Define(kDefWidgetsPointer, 4000, kCodePointer);
    Define(kDefButton, 396, kCodeButton);
    Define(kDefPlain, 396, kCodePlain);
    Obj_CommitBaseDefinitions();
    pointer_ = Obj_Create(0, 0, kDefWidgetsPointer, 0);
    ASSERT_NE(pointer_, nullptr);
    g_seen = Seen{};
    window_ = Obj_Create(0, 0, kDefWindow, 0);
    window_->stateFlags |= kObjChainStart;
    window_->collideX2 = 300;
    window_->collideY2 = 200;
    Obj_SetActive(window_, 1);
    Menu_SetPos(window_, 100, 100);
    Menu_SetPressedCode(window_, 0, 0xFFFF);
  }
  // The position is relative to the window: with the window at (100, 100), the button starts at
  // (120, 130), and its 60 by 20 size puts the test point (130, 135) inside it.
  SceneObject* AddButton(std::int32_t id, std::int32_t frames, bool plain = false) {
    ButtonDesc d;
    d.owner = window_;
    d.definition = plain ? kDefPlain : kDefButton;
    d.x = 20;
    d.y = 30;
    d.width = 60;
    d.height = 20;
    d.id = id;
    d.shape = 10;
    d.frames = frames;
    d.callback = &Record;
    d.plain = plain;
    return Menu_AddButton(d);
  }
  SceneObject* window_ = nullptr;
};

TEST_F(Buttons, ClickDeliversPressThenClickAndHandsTheIdToTheWindow) {
  SceneObject* b = AddButton(42, 3);
  ASSERT_NE(b, nullptr);
  Frames(3);  // the window reaches its active state
  ASSERT_EQ(ElementView(window_).lifeState(), MenuWindow_Active);
  EXPECT_EQ(b->x, 120);
  EXPECT_EQ(b->y, 130);
  MoveTo(130, 135);
  Frames(2);
  // The base shape is 10, so hover is 10 + 2 = 12 and pressed, checked below, is 10 + 1 = 11.
  EXPECT_EQ(b->shapeId, 12);  // hover frame of a 3-frame sprite
  LeftDown();
  Frames(2);
  EXPECT_EQ(b->shapeId, 11);
  EXPECT_NE(ClientStateFlags & kUiBusyFlag, 0u);
  LeftUp();
  Frames(2);
  EXPECT_EQ(g_seen.events.back(), ElementEvent_Click);
  EXPECT_EQ(g_seen.events, std::vector<std::int32_t>{ElementEvent_Click});  // the window hears only the click
  EXPECT_EQ(ClientStateFlags & kUiBusyFlag, 0u);
  Frames(2);
  EXPECT_EQ(g_seen.pressed, std::vector<std::int32_t>{42});
  EXPECT_EQ(Obj_IsActive(window_), 1);
}

TEST_F(Buttons, ReleasedOutsideNeverClicksAndLeavesTheOwnerActive) {
  SceneObject* b = AddButton(7, 1);
  Frames(3);
  MoveTo(130, 135);
  Frames(2);
  LeftDown();
  Frames(2);
  EXPECT_NE(b->flags & kPressedLookFlag, 0u);  // one frame: the pressed look is a draw flag
  MoveTo(10, 10);
  Frames(2);
  EXPECT_EQ(b->flags & kPressedLookFlag, 0u);  // left while pressed: base look
  MoveTo(130, 135);
  Frames(2);
  EXPECT_NE(b->flags & kPressedLookFlag, 0u);  // back inside: pressed look again
  // The pointer leaves again before the release, so the button goes up at (10, 10), outside both
  // the button and the window.
  MoveTo(10, 10);
  Frames(2);
  LeftUp();
  Frames(2);
  Frames(2);
  EXPECT_TRUE(g_seen.events.empty());
  EXPECT_TRUE(g_seen.pressed.empty());
  EXPECT_EQ(Obj_IsActive(window_), 1);
  EXPECT_EQ(b->flags & kPressedLookFlag, 0u);
}

// With one frame there is no other shape to show, so the disabled button keeps shape 10 and gets
// the draw flag. With two frames it moves to 10 + 1 = 11, and enabling it brings back 10.
TEST_F(Buttons, DisabledLookByFrameCount) {
  SceneObject* one = AddButton(1, 1);
  SceneObject* two = AddButton(2, 2);
  Menu_EnableElement(one, 0);
  Menu_EnableElement(two, 0);
  EXPECT_EQ(one->shapeId, 10);
  EXPECT_NE(one->flags & kPressedLookFlag, 0u);
  EXPECT_EQ(two->shapeId, 11);
  Menu_EnableElement(two, 1);
  EXPECT_EQ(two->shapeId, 10);
}

TEST_F(Buttons, BuilderRefusesMissingOwner) {
  ButtonDesc d;
  // The definition is filled in so that its absence cannot explain the null result.
  d.definition = kDefButton;
  EXPECT_EQ(Menu_AddButton(d), nullptr);
}

}  // namespace

namespace {

TEST_F(Buttons, PlainButtonClickLeavesTheOwnerActive) {
  SceneObject* b = AddButton(5, 0, true);
  ASSERT_NE(b, nullptr);
  Frames(3);
  MoveTo(130, 135);
  Frames(2);
  LeftDown();
  Frames(2);
  LeftUp();
  Frames(2);
  EXPECT_EQ(g_seen.events, std::vector<std::int32_t>{ElementEvent_Click});
  EXPECT_EQ(Obj_IsActive(window_), 1);
  EXPECT_EQ(ClientStateFlags & kUiBusyFlag, 0u);
}

}  // namespace
