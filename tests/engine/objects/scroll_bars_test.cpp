/*
 * Drives scroll bars with simulated mouse, wheel and key input and checks their layout, positions
 * and reported events. A bar is a chain of four objects, in the order bar, thumb, back arrow,
 * forward arrow, which the tests reach through next. The fixture supplies a window and a bar whose
 * callback logs events and whose result slot receives the position. Input takes effect when a
 * frame or an input update runs, so a test sets the pointer or button first, then runs frames and
 * reads the value and the log.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/objects/controls.h"
#include "engine/objects/hit_rects.h"
#include "tests/support/control_frames.h"

namespace {

using qvtest::ControlFrames;
using qvtest::EventsOf;
using qvtest::Log;

class ScrollBarTest : public ControlFrames {
 protected:
  void SetUp() override {
    ControlFrames::SetUp();
    window_ = MakeWindow(100, 100, 300, 300);
  }
  // A vertical bar at (10, 20) in the window: 16-pixel arrows, a 100-pixel track.
  SceneObject* MakeBar(int32_t length, int32_t page, int32_t step = 1) {
    ScrollBarLayout layout;
    layout.barDefinition = qvtest::kDefBar;
    layout.thumbDefinition = qvtest::kDefThumb;
    layout.backArrowDefinition = qvtest::kDefArrow;
    layout.forwardArrowDefinition = qvtest::kDefArrow;
    layout.arrowPitch = 16;
    layout.length = length;
    layout.page = page;
    layout.track = 100;
    layout.step = step;
    layout.callback = qvtest::RecordEvent;
    layout.resultSlot = &slot_;
    SceneObject* bar = Obj_CreateScrollBar(window_, 10, 20, &layout);
    if (!bar) return nullptr;
    // The test shapes have no size: give the parts the width of a 16-pixel arrow image.
    bar->collideX2 = 16;
    // Counting from the bar, the second next is the back arrow and the third the forward arrow.
    for (SceneObject* arrow : {bar->next->next, bar->next->next->next}) {
      arrow->collideX2 = 16;
      arrow->collideY2 = 16;
    }
    return bar;
  }
  // Scrolls by wheel or key this frame the way a window does.
  int32_t ScrollFrame(SceneObject* bar, int32_t lines) {
    // The frame comes first so that the wheel or key input is there for Obj_ScrollByInput to use.
    Frame();
    return Obj_ScrollByInput(bar, lines);
  }
  SceneObject* window_ = nullptr;
  // Starts at -1, which is no valid position, so the 0 written on creation can be told from an
  // untouched slot.
  int32_t slot_ = -1;
};

TEST_F(ScrollBarTest, CreationLaysOutTheFourParts) {
  SceneObject* bar = MakeBar(100, 10);
  ASSERT_NE(bar, nullptr);
  SceneObject* thumb = bar->next;
  SceneObject* back = thumb->next;
  SceneObject* forward = back->next;
  EXPECT_EQ(Obj_GetParent(bar), window_);
  EXPECT_EQ(Obj_GetParent(thumb), bar);
  EXPECT_EQ(Obj_GetParent(forward), bar);
  // Obj_OffsetY takes the vertical part out of the packed offsets in data[6]. The back arrow sits
  // at 0, the thumb one arrow pitch of 16 further on.
  EXPECT_EQ(Obj_OffsetY(back->data[6]), 0);
  EXPECT_EQ(Obj_OffsetY(thumb->data[6]), 16);
  EXPECT_EQ(Obj_OffsetY(forward->data[6]), 16 + 100 + 16);  // the test arrows are 0 high
  // The bar's own box covers just the track, from 16 to 16 + 100, and leaves the arrows to their
  // own objects.
  EXPECT_EQ(bar->collideY1, 16);
  EXPECT_EQ(bar->collideY2, 116);
  EXPECT_EQ(back->data[5], 0);
  EXPECT_EQ(forward->data[5], 1);
  EXPECT_EQ(thumb->data[4], 9);  // shown length: page / length of the track, truncated
  EXPECT_EQ(slot_, 0);
  Frames(2);  // the window's first frame is not drawn, nor is its bar
  // The window's (100, 100) plus the bar's (10, 20) gives the place on screen.
  EXPECT_EQ(bar->x, 110);
  EXPECT_EQ(bar->y, 120);
  EXPECT_EQ(forward->y, 120 + 132);
}

TEST_F(ScrollBarTest, HorizontalBarRunsAlongX) {
  ScrollBarLayout layout;
  layout.barDefinition = qvtest::kDefBar;
  layout.thumbDefinition = qvtest::kDefThumb;
  layout.backArrowDefinition = qvtest::kDefArrow;
  layout.forwardArrowDefinition = qvtest::kDefArrow;
  layout.arrowPitch = 16;
  layout.length = 100;
  layout.page = 10;
  layout.position = 50;
  layout.track = 100;
  layout.callback = qvtest::RecordEvent;
  SceneObject* bar = Obj_CreateScrollBarH(window_, 10, 20, &layout);
  ASSERT_NE(bar, nullptr);
  SceneObject* thumb = bar->next;
  SceneObject* forward = thumb->next->next;
  EXPECT_EQ(bar->data[5], 0);
  // data[5] tells the arrows apart: 0 and 1 on a vertical bar, 2 and 3 on a horizontal one.
  EXPECT_EQ(thumb->next->data[5], 2);
  EXPECT_EQ(forward->data[5], 3);
  EXPECT_EQ(bar->collideX1, 16);
  EXPECT_EQ(bar->collideX2, 116);
  EXPECT_EQ(Obj_OffsetX(forward->data[6]), 132);
  EXPECT_EQ(Obj_OffsetY(forward->data[6]), 0);
  EXPECT_EQ(Obj_OffsetX(thumb->data[7]), 50);  // the thumb's place within the track
  EXPECT_EQ(Obj_OffsetY(thumb->data[7]), 0);
  Frames(2);
  EXPECT_EQ(bar->x, 110);
  EXPECT_EQ(bar->y, 120);
  // 110 for the bar, 16 for the back arrow and 50 for the thumb's place in the track.
  EXPECT_EQ(thumb->x, 110 + 16 + 50);
  EXPECT_EQ(thumb->clipX2 - thumb->clipX1, 9);  // clipped to the shown length
}

TEST_F(ScrollBarTest, CreationFailureLeavesNothingBehind) {
  const int32_t before = Obj_GetCount();
  ScrollBarLayout layout;
  layout.barDefinition = qvtest::kDefBar;
  layout.thumbDefinition = qvtest::kDefThumb;
  layout.backArrowDefinition = qvtest::kDefArrow;
  layout.forwardArrowDefinition = 8999;  // no such template
  // Only the forward arrow's template is missing, so parts already made have to be destroyed again
  // for the count to match.
  EXPECT_EQ(Obj_CreateScrollBar(window_, 0, 0, &layout), nullptr);
  EXPECT_EQ(Obj_GetCount(), before);
}

TEST_F(ScrollBarTest, SetScrollRoundsTheLengthToStepsAndClampsThePosition) {
  SceneObject* bar = MakeBar(10, 4, 3);
  // Length 10 rounds up to 12, the next multiple of step 3. Less the page of 4 that leaves 8 as
  // the last position, and 100 is clamped to it.
  EXPECT_EQ(Obj_SetScroll(bar, 10, 100, 4, 3, 0), 8);  // effective length 12
  // -1 and the zeros keep length, page and step. 7 is not a multiple of 3 and still stands, so
  // this call rounds the length but not the position.
  EXPECT_EQ(Obj_SetScroll(bar, -1, 7, 0, 0, 0), 7);    // the stored numbers are kept
  EXPECT_EQ(slot_, 7);
  EXPECT_EQ(Obj_SetScroll(bar, 2, 0x7FFFFFFF, 0, 1, 0), 0);  // the page covers everything
  Log() = qvtest::ControlLog{};
  // The final 1 asks for the event. Position 20 is within the room of 50 - 10 = 40.
  Obj_SetScroll(bar, 50, 20, 10, 1, 1);
  EXPECT_EQ(EventsOf(bar), (std::vector<int32_t>{kBarSet}));
  Obj_RefreshScroll(bar);
  EXPECT_EQ(EventsOf(bar), (std::vector<int32_t>{kBarSet, kBarSet}));
}

TEST_F(ScrollBarTest, BarWhoseContentFitsIsNeitherDrawnNorHandled) {
  SceneObject* bar = MakeBar(5, 10);
  SceneObject* forward = bar->next->next->next;
  Frames(3);
  MoveTo(115, 120 + 132 + 4);
  LeftDown();
  Frames(3);
  // Neither part has a hit rectangle, so the press on the forward arrow's place reaches nothing
  // and no event follows.
  EXPECT_EQ(Obj_FindHitRect(bar), nullptr);
  EXPECT_EQ(Obj_FindHitRect(forward), nullptr);
  EXPECT_TRUE(EventsOf(bar).empty());
  Obj_SetScrollAlwaysVisible(bar);
  Frame();
  EXPECT_NE(Obj_FindHitRect(bar), nullptr);
  EXPECT_NE(Obj_FindHitRect(forward), nullptr);
}

TEST_F(ScrollBarTest, HeldArrowStepsAtOnceThenEverySixFramesAfterThirty) {
  SceneObject* bar = MakeBar(100, 10);
  Frame();
  MoveTo(115, 120 + 132 + 4);  // on the forward arrow
  Frame();
  LeftDown();
  std::vector<int> steps;
  for (int frame = 0; frame < 60; ++frame) {
    // A step shows as growth of the log within one frame, so steps collects the frame numbers at
    // which the bar moved.
    const size_t before = EventsOf(bar).size();
    Frame();
    if (EventsOf(bar).size() > before) steps.push_back(frame);
  }
  ASSERT_GE(steps.size(), 3u);
  EXPECT_EQ(steps[1] - steps[0], 36);  // 30 frames of delay, then one interval
  EXPECT_EQ(steps[2] - steps[1], 6);
  for (int32_t e : EventsOf(bar)) EXPECT_EQ(e, kBarSteppedForward);
  EXPECT_EQ(Obj_GetValue(bar), static_cast<int32_t>(steps.size()));
  EXPECT_NE(ClientStateFlags & client_state::kMouseHeld, 0u);
  LeftUp();
  Frames(3);
  EXPECT_EQ(ClientStateFlags & client_state::kMouseHeld, 0u);
  EXPECT_EQ(Obj_ScrollArrowHeld(bar), 0);
}

// One input and the state expected after it. The top bit of lines turns key handling on. For the
// wheel, lines is the number of rows per notch, and 0 gives three.
struct ScrollCase {
  const char* name;
  int32_t wheel;   // notches (forward positive), 0 for a key
  uint32_t key;    // virtual key
  int32_t lines;
  int32_t position;
  int32_t event;
};

TEST_F(ScrollBarTest, WheelAndKeysScrollToTheLimitsAndNotPast) {
  SceneObject* bar = MakeBar(20, 10);  // room 10
  // The cases share one bar and run in order, each from where the last one ended: 3, then 3 + 6 =
  // 9, then 12 clamped to the room of 10. An event is reported even if the position cannot move,
  // as with Up at the top.
  const ScrollCase cases[] = {
      {"wheel back", -1, 0, 0, 3, kBarSteppedForward},
      {"wheel back two notches", -2, 0, 0, 9, kBarSteppedForward},
      {"wheel back at the end", -1, 0, 0, 10, kBarSteppedForward},
      {"once more", -3, 0, 0, 10, kBarSteppedForward},
      {"wheel forward, 2 rows a notch", 1, 0, 2, 8, kBarSteppedBack},
      {"Home", 0, 36, static_cast<int32_t>(0x80000000u), 0, kBarSet},
      {"Up at the top", 0, 38, static_cast<int32_t>(0x80000001u), 0, kBarSteppedBack},
      {"Page Down", 0, 34, static_cast<int32_t>(0x80000000u), 10, kBarPagedForward},
      {"Page Down at the end", 0, 34, static_cast<int32_t>(0x80000000u), 10, kBarPagedForward},
      {"Page Up", 0, 33, static_cast<int32_t>(0x80000000u), 0, kBarPagedBack},
      {"End", 0, 35, static_cast<int32_t>(0x80000000u), 10, kBarSet},
      {"Down at the end", 0, 40, static_cast<int32_t>(0x80000004u), 10, kBarSteppedForward},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.name);
    Log() = qvtest::ControlLog{};
    if (c.wheel) Wheel(c.wheel);
    if (c.key) Key(c.key);
    ScrollFrame(bar, c.lines);
    EXPECT_EQ(Obj_GetValue(bar), c.position);
    EXPECT_EQ(slot_, c.position);
    EXPECT_EQ(EventsOf(bar), std::vector<int32_t>{c.event});
  }
  // Keys are ignored unless asked for.
  Log() = qvtest::ControlLog{};
  Key(36);
  // 3 lacks the top bit, so Home is ignored and the answer is 0.
  EXPECT_EQ(ScrollFrame(bar, 3), 0);
  EXPECT_EQ(Obj_GetValue(bar), 10);
  EXPECT_TRUE(EventsOf(bar).empty());
}

TEST_F(ScrollBarTest, ScrollByInputWithoutRoomAnswersTheNegativeRoom) {
  SceneObject* bar = MakeBar(4, 10);
  Wheel(-1);
  // Length 4 less page 10 gives -6, which tells the caller that there is nothing to scroll.
  EXPECT_EQ(ScrollFrame(bar, 0), -6);
  EXPECT_EQ(Obj_GetValue(bar), 0);
  EXPECT_EQ(Obj_ScrollByInput(nullptr, 0), 0);
}

TEST_F(ScrollBarTest, DraggingTheThumbSetsThePositionFromThePointer) {
  SceneObject* bar = MakeBar(100, 10);
  Frame();
  MoveTo(115, 136 + 4);  // on the thumb (track from y 136, thumb 9 long)
  Frame();
  LeftDown();
  Frames(2);
  EXPECT_EQ(EventsOf(bar), (std::vector<int32_t>{kBarThumbGrabbed}));
  // The thumb was gripped 4 pixels below its top and keeps that grip, so it moves 50 pixels; with
  // 100 rows on a 100-pixel track that is position 50.
  MoveTo(115, 136 + 4 + 50);
  Frame();
  EXPECT_EQ(Obj_GetValue(bar), 50);
  EXPECT_EQ(Obj_OffsetY(bar->next->data[7]), 50);
  MoveTo(115, 400);  // far below: the last position
  Frame();
  // Length 100 less page 10 gives 90, however far down the pointer goes.
  EXPECT_EQ(Obj_GetValue(bar), 90);
  LeftUp();
  Frame();
  EXPECT_EQ(EventsOf(bar).back(), kBarThumbReleased);
  EXPECT_EQ(bar->data[0], 0);
}

TEST_F(ScrollBarTest, DraggingABarWithStepsLandsOnWholeSteps) {
  SceneObject* bar = MakeBar(100, 10, 5);
  Frame();
  MoveTo(115, 136 + 4);
  Frame();
  LeftDown();
  Frames(2);
  for (int32_t dy : {7, 23, 41, 66}) {
    MoveTo(115, 136 + 4 + dy);
    Frame();
    EXPECT_EQ(Obj_GetValue(bar) % 5, 0) << dy;
    // The value may be rounded either way but stays within one step of the pointer's distance: for
    // 23 both 20 and 25 pass.
    EXPECT_NEAR(Obj_GetValue(bar), dy, 5) << dy;
  }
  LeftUp();
  Frame();
}

TEST_F(ScrollBarTest, ClickOnTheTrackPagesAndHoldingPagesOnWhileBeyondTheThumb) {
  SceneObject* bar = MakeBar(100, 10);
  Frame();
  // 60 pixels into the track is well past the thumb, which covers the first 9, so this presses the
  // track itself.
  MoveTo(110, 136 + 60);
  Frame();
  LeftDown();
  Frames(2);
  EXPECT_EQ(Obj_GetValue(bar), 10);
  EXPECT_EQ(EventsOf(bar), (std::vector<int32_t>{kBarPagedForward}));
  EXPECT_NE(ClientStateFlags & client_state::kMouseHeld, 0u);
  Frames(60);  // repeats while the pointer is still beyond the thumb, then stops
  EXPECT_GT(Obj_GetValue(bar), 10);
  // One row is one pixel here, so the thumb reaches the pointer at 60 and paging must not go
  // beyond it.
  EXPECT_LE(Obj_GetValue(bar), 60);
  LeftUp();
  Frame();
  EXPECT_EQ(bar->data[0], 0);
  EXPECT_EQ(ClientStateFlags & client_state::kMouseHeld, 0u);
}

// Held paging goes on only while the pointer stays on the bar: off it the bar waits, back on
// it paging resumes.
TEST_F(ScrollBarTest, HeldPagingWaitsWhileThePointerIsOffTheBar) {
  SceneObject* bar = MakeBar(100, 10);
  Frame();
  MoveTo(110, 136 + 60);
  Frame();
  LeftDown();
  Frames(2);
  ASSERT_EQ(Obj_GetValue(bar), 10);
  MoveTo(200, 136 + 60);  // beside the bar, still below its thumb
  // The test above shows repeats within 60 frames, so a value still at 10 means that paging is
  // waiting, not merely slow.
  Frames(60);
  EXPECT_EQ(Obj_GetValue(bar), 10);
  EXPECT_NE(ClientStateFlags & client_state::kMouseHeld, 0u);
  MoveTo(110, 136 + 60);
  Frames(12);
  EXPECT_GT(Obj_GetValue(bar), 10);
  LeftUp();
  Frame();
}

TEST_F(ScrollBarTest, WheelOverAListMovesTheBarOneStepAndRefreshesTheRow) {
  SceneObject* bar = MakeBar(100, 10);
  SceneObject* row = MakeControl(qvtest::kDefButton, window_, 0, 0, 10, 10);
  int32_t count = 100;
  Obj_SetControlData(row, 0, 0, 0, &slot_, 0, &count);
  row->stateFlags |= kObjChainStart;
  Wheel(-1);
  // Takes in the wheel movement without running a whole frame.
  App_UpdateInput();
  // Row events go through the callback passed here and bar events through the bar's own. Both land
  // in one log, and EventsOf separates them by object.
  EXPECT_EQ(Obj_ListWheelScroll(row, 0, bar, qvtest::RecordEvent), 1);
  EXPECT_EQ(Obj_GetValue(bar), 3);  // page 10 holds more than three steps of 1
  EXPECT_EQ(EventsOf(bar), (std::vector<int32_t>{kBarSteppedForward}));
  EXPECT_EQ(EventsOf(row), (std::vector<int32_t>{kRowContentChanged, kRowRefreshHover}));
}

}  // namespace
