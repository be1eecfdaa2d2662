/*
 * Drives buttons, a draggable window and list rows with scripted pointer and wheel input, and
 * compares what they report with exact expected lists. In the button tests, calls such as MoveTo
 * and LeftDown supply the input, Frames lets the controls act on it, and the events land in the
 * shared Log(), from which EventsOf picks those of one object. The log and the control's state
 * outlive a single step, so the table-driven mouse tests reset both between cases. A middle group
 * checks packed words, counters and callback handles directly, without running frames. The last
 * group chains five rows and a closing button and checks row lookups and wheel scrolling on that
 * chain.
 */
#include "engine/objects/controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/resource/level_files.h"
#include "tests/support/control_frames.h"
#include "tests/support/test_env.h"
#include "tools/levelwriter/level_writer.h"

namespace {

using qvtest::ControlFrames;
using qvtest::EventsOf;
using qvtest::Log;

// Events without the every-frame "still over" event 9.
std::vector<int32_t> Significant(const SceneObject* o) {
  std::vector<int32_t> e = EventsOf(o);
  // std::remove only shifts the kept events forward, so the erase must cut off the leftover tail.
  // Their order survives, which the exact vector comparisons rely on.
  e.erase(std::remove(e.begin(), e.end(), kEvtStayOver), e.end());
  return e;
}

// The button covers x 120 to 160 and y 120 to 140 inside a window reaching to 300. So (130, 125)
// is on the button, (250, 250) is on the window but off the button, and (10, 10) is off both.
class ButtonTest : public ControlFrames {
 protected:
  void SetUp() override {
    ControlFrames::SetUp();
    window_ = MakeWindow(100, 100, 200, 200);
    button_ = MakeControl(qvtest::kDefButton, window_, 120, 120, 40, 20);
  }
  SceneObject* window_ = nullptr;
  SceneObject* button_ = nullptr;
};

// One scripted step of input followed by a number of frames.
struct Step {
  // x and y matter for kMove alone; the other kinds act wherever the pointer already is. The
  // default of two frames is just enough for a click to be reported after a release, and the steps
  // that use three also catch the renewed enter event.
  enum Kind { kMove, kLeftDown, kLeftUp, kRightDown, kRightUp } kind;
  int32_t x = 0, y = 0;
  int frames = 2;
};

// rightMode goes into the upper half of name word 4. The expected events leave out kEvtStayOver,
// so they don't depend on how many frames a step runs.
struct ButtonCase {
  const char* name;
  int32_t rightMode;
  std::vector<Step> steps;
  std::vector<int32_t> events;
};

// A release ends the capture and the hover with it, so a pointer still over the control enters
// it again on the next frame.
TEST_F(ButtonTest, ScriptedMouseGivesTheEventsInOrder) {
  // The point (161, 141) lies one pixel beyond the button's right and bottom edges, yet the drag
  // there gives no dragged-out event and the release still clicks. With right mode 2, press and
  // drag events are held back, but the capture still exists, since a release over the button gives
  // kEvtRightClick.
  const ButtonCase cases[] = {
      {"click", 0,
       {{Step::kMove, 130, 125}, {Step::kLeftDown}, {Step::kLeftUp, 0, 0, 3}, {Step::kMove, 10, 10}},
       {kEvtEnter, kEvtPress, kEvtClick, kEvtEnter, kEvtLeave}},
      {"drag out, back in, out and release outside", 0,
       {{Step::kMove, 130, 125},
        {Step::kLeftDown},
        {Step::kMove, 250, 250},
        {Step::kMove, 130, 125},
        {Step::kMove, 250, 250},
        {Step::kLeftUp, 0, 0, 3}},
       {kEvtEnter, kEvtPress, kEvtDraggedOut, kEvtBackOver, kEvtDraggedOut, kEvtReleasedOutside}},
      {"just outside the rectangle still counts as inside", 0,
       {{Step::kMove, 130, 125}, {Step::kLeftDown}, {Step::kMove, 161, 141}, {Step::kLeftUp, 0, 0, 3}},
       {kEvtEnter, kEvtPress, kEvtClick}},
      {"right press with mode 0 captures nothing", 0,
       {{Step::kMove, 130, 125}, {Step::kRightDown}, {Step::kRightUp, 0, 0, 3}},
       {kEvtEnter, kEvtEnter}},
      {"right press with mode 1 works like a press", 1,
       {{Step::kMove, 130, 125}, {Step::kRightDown}, {Step::kMove, 250, 250}, {Step::kMove, 130, 125},
        {Step::kRightUp, 0, 0, 3}},
       {kEvtEnter, kEvtPress, kEvtDraggedOut, kEvtBackOver, kEvtRightClick, kEvtEnter}},
      {"right press with mode 2 is silent but still clicks", 2,
       {{Step::kMove, 130, 125}, {Step::kRightDown}, {Step::kMove, 250, 250}, {Step::kMove, 130, 125},
        {Step::kRightUp, 0, 0, 3}},
       {kEvtEnter, kEvtRightClick, kEvtEnter}},
      {"right release outside with mode 2 says nothing", 2,
       {{Step::kMove, 130, 125}, {Step::kRightDown}, {Step::kMove, 250, 250}, {Step::kRightUp, 0, 0, 3}},
       {kEvtEnter}},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one button, so the state of the previous case has to go first. A null
    // callback lets the release happen without logging events.
    Obj_ReleaseInput(button_, nullptr);
    // The shift puts the mode above bit 15 and zeroes the low half, where the capture bits live:
    // mode 2 gives 0x20000.
    Obj_SetNameWord(button_, 4, c.rightMode << 16);
    MoveTo(0, 0);
    // These frames let the button notice that the pointer has left. The log is cleared only
    // afterwards, so a late leave event can't slip into the next case.
    Frames(3);
    Log() = qvtest::ControlLog{};
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case Step::kMove: MoveTo(s.x, s.y); break;
        case Step::kLeftDown: LeftDown(); break;
        case Step::kLeftUp: LeftUp(); break;
        case Step::kRightDown: RightDown(); break;
        case Step::kRightUp: RightUp(); break;
      }
      Frames(s.frames);
    }
    EXPECT_EQ(Significant(button_), c.events);
    // The mask looks at the four low bits and ignores the right-button mode, which stays in the
    // upper half.
    EXPECT_EQ(Obj_GetNameWord(button_, 4) & 0xF, 0) << "capture left behind";
  }
}

// Move and press come before the first frame, so the button sees both at once and reports just the
// press. After the release, the first frame adds nothing and the second brings the click.
TEST_F(ButtonTest, ClickIsReportedTheSecondFrameAfterTheRelease) {
  MoveTo(130, 125);
  LeftDown();
  Frames(3);
  ASSERT_EQ(Significant(button_), (std::vector<int32_t>{kEvtPress}));  // the press wins over entering
  LeftUp();
  Frame();
  EXPECT_EQ(Significant(button_).size(), 1u) << "the release is acted on one frame later";
  Frame();
  EXPECT_EQ(Significant(button_).back(), kEvtClick);
}

TEST_F(ButtonTest, PressAndReleaseWithinOneFrameStillClicks) {
  // The pointer object saw the button go down, but it is already up again.
  button_->stateFlags |= kCtlLeftDown | kCtlPointerOver;
  // The flags are set by hand and no button is held, so the press event must come from the
  // left-down flag alone. The release is then noticed on a later frame, which is why three are
  // run.
  Frames(3);
  EXPECT_EQ(Significant(button_), (std::vector<int32_t>{kEvtPress, kEvtClick}));
}

// A tap: the press and the release both reach the message pump before the next frame.
TEST_F(ButtonTest, ATapWithinOneFrameClicks) {
  MoveTo(130, 125);
  Frames(2);
  LeftDown();
  LeftUp();
  Frames(4);
  EXPECT_EQ(Significant(button_), (std::vector<int32_t>{kEvtEnter, kEvtPress, kEvtClick}));
}

// Bit 0 of name word 4 is the capture. Once the window is inactive, a single frame clears that bit
// and the pressed and hover flags without an event, so the later release finds nothing to finish
// and the log still holds just the press.
TEST_F(ButtonTest, InactiveParentDropsTheCaptureSilently) {
  MoveTo(130, 125);
  LeftDown();
  Frames(3);
  ASSERT_NE(Obj_GetNameWord(button_, 4) & 1, 0);
  Obj_SetActive(window_, 0);
  Frame();
  EXPECT_EQ(Obj_GetNameWord(button_, 4) & 1, 0);
  EXPECT_EQ(button_->stateFlags & (kCtlPressed | kCtlHover), 0u);
  LeftUp();
  Frames(3);
  EXPECT_EQ(Significant(button_), (std::vector<int32_t>{kEvtPress}));
  EXPECT_EQ(Obj_IsActive(button_), 0);
  // An object without a parent chain to ask counts as active, so null answers 1, while the button
  // answers 0 because its window is inactive.
  EXPECT_EQ(Obj_IsActive(nullptr), 1);
}

// The pointer is over the button, yet the flags are read from the window: a control hands its
// pointer state up, so that the window knows a child has the input.
TEST_F(ButtonTest, MouseBitsReachTheParent) {
  MoveTo(130, 125);
  Frames(2);
  EXPECT_NE(window_->stateFlags & kCtlChildInput, 0u);
  EXPECT_NE(window_->stateFlags & kCtlPointerOver, 0u);
}

TEST_F(ButtonTest, ReleaseInputWithCallbackSendsLeaveDragOutAndRelease) {
  button_->stateFlags |= kCtlHover | kCtlPressed | kCtlLeftHeld;
  // 0x2000F is mode 2 in the upper half with all four low bits set. The release clears bits 0, 2
  // and 3 and keeps bit 1, which leaves 0x20002.
  Obj_SetNameWord(button_, 4, 0x2000F);
  Obj_ReleaseInput(button_, qvtest::RecordEvent);
  EXPECT_EQ(EventsOf(button_), (std::vector<int32_t>{kEvtLeave, kEvtDraggedOut, kEvtReleasedOutside}));
  EXPECT_EQ(button_->stateFlags & 0x03860F00u, 0u);
  EXPECT_EQ(Obj_GetNameWord(button_, 4), 0x20002);  // the right-button mode and drag bit stay
}

// The button takes over both the flag and the colour when a frame runs, not when the window is
// changed. Dropping the flag on the window therefore needs another frame before the button loses
// it.
TEST_F(ButtonTest, ButtonFollowsTheParentsTranslucency) {
  window_->flags |= kDrawLevel;
  window_->colour = 9;
  Frame();
  EXPECT_NE(button_->flags & kDrawLevel, 0u);
  EXPECT_EQ(button_->colour, 9u);
  window_->flags &= ~kDrawLevel;
  Frame();
  EXPECT_EQ(button_->flags & kDrawLevel, 0u);
}

// The pointer is a world point (screen plus camera); the offset word is the window's screen
// position, so the camera comes off again. Window at world (100, 100), press at screen
// (150, 250), drag to (160, 270).
TEST_F(ButtonTest, WindowDragFollowsThePointerLessTheGrabOffsetAndTheCamera) {
  struct Case {
    const char* name;
    int32_t cameraX, cameraY;
    int32_t wantX, wantY;
  };
  const qvtest::TempDir dir;
  levelwriter::Level level;
  std::string error;
  ASSERT_TRUE(levelwriter::ParseDescription("tilesize 64\ntile 0 solid 1\nworld 40 30\n", &level, &error)) << error;
  const std::string stem = (dir.path() / "LEVEL001").string();
  ASSERT_TRUE(levelwriter::WriteLevel(level, stem, &error)) << error;
  ASSERT_EQ(Gfx_LoadWorldMap((stem + ".wrd").c_str()), 0);
  // With the camera at the origin the grab offset is (150, 250) - (100, 100) = (50, 150), and
  // (160, 270) less that is (110, 120). With the camera at (100, 50) the pointer goes from world
  // (250, 300) to (260, 320), the grab offset is (150, 200), and (110, 120) less the camera is
  // (10, 70).
  for (const Case& c : {Case{"camera at the origin", 0, 0, 110, 120}, Case{"camera moved", 100, 50, 10, 70}}) {
    SCOPED_TRACE(c.name);
    Log() = qvtest::ControlLog{};
    window_->data[6] = 0;
    Gfx_SetCamera(c.cameraX, c.cameraY);
    // The expected offsets hold only if the camera really took the requested position, so that is
    // settled before any dragging.
    ASSERT_EQ(Gfx_GetCameraX(), c.cameraX);
    ASSERT_EQ(Gfx_GetCameraY(), c.cameraY);
    MoveTo(150, 250);  // on the window, away from the button
    LeftDown();
    Frames(2);
    MoveTo(160, 270);
    Frame();
    EXPECT_EQ(Obj_OffsetX(window_->data[6]), c.wantX);
    EXPECT_EQ(Obj_OffsetY(window_->data[6]), c.wantY);
    LeftUp();
    Frame();
    // Four frames run in a case, but exactly three results are expected, in this order.
    EXPECT_EQ(Log().dragResults, (std::vector<int32_t>{1, 2, 3}));
  }
  // Camera and level are global and would otherwise carry over into later tests.
  Gfx_SetCamera(0, 0);
  Gfx_FreeLevel();
}

TEST_F(ButtonTest, ItemButtonsPastTheListDoNothing) {
  int32_t first = 5, count = 6;
  Obj_SetControlData(button_, 1, 0, 0, &first, 0, &count);
  EXPECT_EQ(Obj_GetItemIndex(button_), -1);  // 1 + 5 is not below 6
  MoveTo(130, 125);
  // The pointer is on the button, so a valid item would report an enter event; with index -1
  // nothing is sent.
  Obj_ProcessItemButton(button_, qvtest::RecordEvent);
  EXPECT_TRUE(EventsOf(button_).empty());
  // The control holds the address of first, not its value, so assigning the local is enough: 1 + 4
  // = 5 is below 6 and becomes a valid index.
  first = 4;
  EXPECT_EQ(Obj_GetItemIndex(button_), 5);
}

// ---- plain helpers ----

TEST(ControlWordsTest, FitHitRectWithoutShapeUsesTheSizeOrOne) {
  // Shape ids 0 and -1 both mean no shape here. A size of 0 becomes 1 on its own axis, so width 30
  // with height 0 gives a rectangle ending at (30, 1).
  struct Case {
    int32_t shape, w, h, x2, y2;
  } cases[] = {{0, 0, 0, 1, 1}, {-1, 30, 0, 30, 1}, {0, 12, 7, 12, 7}};
  for (const Case& c : cases) {
    SceneObject o;
    o.shapeId = c.shape;
    // The corner starts at 99 to prove that the call writes zeros instead of relying on a fresh
    // object.
    o.collideX1 = o.collideY1 = 99;
    Obj_FitHitRectToShape(&o, c.w, c.h);
    EXPECT_EQ(o.collideX1, 0);
    EXPECT_EQ(o.collideY1, 0);
    EXPECT_EQ(o.collideX2, c.x2);
    EXPECT_EQ(o.collideY2, c.y2);
  }
}

TEST(ControlWordsTest, IdHalvesAndControlData) {
  SceneObject o;
  int32_t base = 3, count = 9;
  Obj_SetControlData(&o, 0x00070002, 44, 0x1234, &base, 5, &count);
  EXPECT_EQ(Obj_GetIdLow(&o), 2u);
  EXPECT_EQ(Obj_GetIdHigh(&o), 7u);
  // Only the low 16 bits of the argument fit: 0x12345 becomes 0x2345, and the low half 0x0002 is
  // left alone.
  Obj_SetIdHigh(&o, 0x12345);
  EXPECT_EQ(Obj_GetControlId(&o), 0x23450002);
  EXPECT_EQ(Obj_GetOwnerWord(&o), 44);
  EXPECT_EQ(Obj_GetAuxWord(&o), 0x1234u);
  EXPECT_EQ(Obj_GetListCount(&o), 9);
  // While a count pointer is set, its target wins (9). Without one, the fixed count given to
  // Obj_SetControlData applies (5).
  Obj_SetCountPointer(&o, nullptr);
  EXPECT_EQ(Obj_GetListCount(&o), 5);
  Obj_SetKindTag(&o, 77);
  EXPECT_EQ(Obj_GetKindTag(&o), 77);
}

// A counter made with (3, 3) answers 1 for three calls, then 0 for three, and starts over. The
// halving request shortens just the zero phase, 3 / 2 = 1 call, which gives the 1, 1, 1, 0
// pattern.
TEST(ControlWordsTest, CountersAlternatePhasesAndHalveOnRequest) {
  std::vector<int32_t> plain, halved;
  int32_t a = Obj_MakeCounter(3, 3), b = Obj_MakeCounter(3, 3);
  for (int i = 0; i < 8; ++i) {
    plain.push_back(Obj_StepCounter(&a, 0));
    halved.push_back(Obj_StepCounter(&b, 1));
  }
  EXPECT_EQ(plain, (std::vector<int32_t>{1, 1, 1, 0, 0, 0, 1, 1}));
  EXPECT_EQ(halved, (std::vector<int32_t>{1, 1, 1, 0, 1, 1, 1, 0}));
  Obj_ResetCounter(&a);
  EXPECT_EQ(a, Obj_MakeCounter(3, 3));
}

// The direction comes from the packed value, not from the sign of the step. In the first case the
// value moves on calls 2, 4 and 6; the last move, 6 + 3 = 9, is cut to the bound 7 and the result
// turns to 1. A frame count of 0 moves on each call, as 1 does.
TEST(ControlWordsTest, AStepValueMovesEveryNFramesUntilItsBound) {
  struct Case {
    const char* name;
    int32_t start;
    bool down;
    int32_t step, frames, bound;
    std::vector<int32_t> values;  // after each call
    std::vector<int32_t> results;
  } const cases[] = {
      {"up by 3 every 2nd frame, stops at 7", 0, false, 3, 2, 7, {0, 3, 3, 6, 6, 7, 7}, {0, 0, 0, 0, 0, 1, 1}},
      {"down every frame, past zero", 2, true, 2, 1, -3, {0, -2, -3, -3}, {0, 0, 1, 1}},
      {"a negative step still moves its way", 5, true, -4, 0, 0, {1, 0}, {0, 1}},
      {"already at the bound", 9, false, 1, 1, 9, {9}, {1}},
      {"beyond the bound in its direction stays", 12, false, 1, 1, 9, {12}, {1}},
      {"a step that would overflow stops at the bound", -30000, false, INT32_MIN, 1, 30000, {30000}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t packed = Obj_MakeStepValue(c.start, c.down);
    std::vector<int32_t> values, results;
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      results.push_back(Obj_StepValueToward(&packed, c.step, c.frames, c.bound));
      values.push_back(Obj_StepValueOf(packed));
      EXPECT_EQ(static_cast<uint32_t>(packed) >> 31, c.down ? 1u : 0u) << "the direction bit stays";
    }
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(results, c.results);
  }
  EXPECT_EQ(Obj_StepValueToward(nullptr, 1, 1, 1), 0);
}

// Handles are never 0 for a real function, so 0 can stand for no callback. A handle that was not
// given out also resolves to null.
TEST(ControlWordsTest, CallbackHandlesAreStable) {
  const uint32_t h = Obj_CallbackHandle(qvtest::RecordEvent);
  EXPECT_NE(h, 0u);
  EXPECT_EQ(Obj_CallbackHandle(qvtest::RecordEvent), h);
  EXPECT_EQ(Obj_CallbackFromHandle(h), qvtest::RecordEvent);
  EXPECT_EQ(Obj_CallbackFromHandle(0), nullptr);
  EXPECT_EQ(Obj_CallbackFromHandle(0xFFFFFFFFu), nullptr);
}

// ---- list rows ----

class ListTest : public ControlFrames {
 protected:
  // Rows have ids 0 to 4 and share the addresses of first_ and count_, so a test can scroll or
  // shorten the whole list by assigning those members. The first row must carry the chain-start
  // flag, and the others are appended one after another. The plain button at the end is there to
  // show whether a lookup stops in time.
  void SetUp() override {
    ControlFrames::SetUp();
    window_ = MakeWindow(0, 0, 100, 100);
    for (int32_t i = 0; i < 5; ++i) {
      rows_[i] = MakeControl(qvtest::kDefButton, window_, 0, 20 * i, 100, 20);
      Obj_SetControlData(rows_[i], i, 0, 0, &first_, 0, &count_);
      if (i == 0) rows_[i]->stateFlags |= kObjChainStart;
      else Obj_AddToChain(rows_[i - 1], rows_[i]);
    }
    closer_ = MakeControl(qvtest::kDefButton, window_, 0, 0, 10, 10);
    Obj_SetControlData(closer_, 99, 0, 0, nullptr, kPlainButton, nullptr);
    Obj_AddToChain(rows_[4], closer_);
  }
  SceneObject* window_ = nullptr;
  SceneObject* rows_[5] = {};
  SceneObject* closer_ = nullptr;
  int32_t first_ = 0, count_ = 5;
};

// The third argument is a distance, and its top bit picks what happens when the walk runs out.
// Forward from 3 by 3, the flagged call stays on row 4 and the plain one wraps to row 0. Backward
// from 1 by 2, the flagged call gives null and the plain one wraps to row 4.
TEST_F(ListTest, RowLookupsStopAtTheCountAndAtPlainButtons) {
  EXPECT_EQ(Obj_ListFindRow(rows_[0], 3), rows_[3]);
  EXPECT_EQ(Obj_ListFindRow(rows_[0], 7), nullptr);
  EXPECT_EQ(Obj_ListRowAfter(rows_[0], 1, 2), rows_[3]);
  EXPECT_EQ(Obj_ListRowAfter(rows_[0], 3, static_cast<int32_t>(0x80000003u)), rows_[4]);  // flagged: last reached
  EXPECT_EQ(Obj_ListRowAfter(rows_[0], 3, 3), rows_[0]);                                  // unflagged: the first
  EXPECT_EQ(Obj_ListRowBefore(rows_[0], 3, 2), rows_[1]);
  EXPECT_EQ(Obj_ListRowBefore(rows_[0], 1, static_cast<int32_t>(0x80000002u)), nullptr);
  EXPECT_EQ(Obj_ListRowBefore(rows_[0], 1, 2), rows_[4]);
  EXPECT_EQ(Obj_ListLastRow(rows_[0], 0), rows_[4]);
  // A second argument of 1 lets the search run on over plain buttons, so it ends at the closing
  // button.
  EXPECT_EQ(Obj_ListLastRow(rows_[4], 1), closer_);
  count_ = 3;
  EXPECT_EQ(Obj_ListLastRow(rows_[0], 0), rows_[2]);
  EXPECT_EQ(Obj_ListFindRow(rows_[0], 4), nullptr);  // past as many steps as the count
  // With first_ at 1 and a count of 3, row 1 maps to item 2, while row 2 would be item 3 and is
  // past the end.
  first_ = 1;
  EXPECT_EQ(Obj_GetItemIndex(rows_[1]), 2);
  EXPECT_EQ(Obj_GetItemIndex(rows_[2]), -1);
}

// Row 1 is the hovered one. Two notches down lead to row 1 + 2 = 3, which gets both events. Three
// notches up would be row -2, so no row is found and the call answers 0.
TEST_F(ListTest, WheelWithoutBarGivesTheRowNotchesAwayItsEvents) {
  Wheel(-2);
  // No frame runs in this test, so the input has to be updated by hand before the wheel notches
  // can be read.
  App_UpdateInput();
  EXPECT_EQ(Obj_ListWheelScroll(rows_[0], 1, nullptr, qvtest::RecordEvent), 1);
  EXPECT_EQ(EventsOf(rows_[3]), (std::vector<int32_t>{kRowContentChanged, kRowRefreshHover}));
  Log() = qvtest::ControlLog{};
  // Running past the top yields no row; under keyboard navigation the hovered row refreshes.
  Wheel(3);
  App_UpdateInput();
  ClientStateFlags |= client_state::kKeyboardNavigation;
  EXPECT_EQ(Obj_ListWheelScroll(rows_[0], 1, nullptr, qvtest::RecordEvent), 0);
  EXPECT_EQ(EventsOf(rows_[1]), (std::vector<int32_t>{kRowRefreshHover}));
  EXPECT_EQ(Log().events.size(), 1u);
}

}  // namespace
