// Frames of buttons, a scroll bar, list rows and an edit box being used allocate nothing.
// Counted through the global allocation functions, which the address sanitizer keeps for itself.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "tests/support/asan.h"
#include "tests/support/control_frames.h"

namespace {
// Counts calls to the replaced global operator new while simulated input drives a window of
// controls, and expects none once the controls are warmed up. The counter only grows, so the test
// compares two readings of it around the busy frames. Under the address sanitizer the replacements
// are not compiled and the test skips itself.
std::atomic<long> g_allocations{0};
}  // namespace

#ifndef QV_TEST_ASAN
void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would be mistaken for running out of memory, so at least one
  // byte is requested.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Forwards to the single-object form, so an array allocation is counted once.
void* operator new[](std::size_t n) { return operator new(n); }
// Memory comes from malloc above, so every replaced delete form must release it with free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

class ControlAllocationTest : public qvtest::ControlFrames {};

TEST_F(ControlAllocationTest, BusyFramesAllocateNothing) {
#ifdef QV_TEST_ASAN
  GTEST_SKIP() << "allocations are not counted under the address sanitizer";
#endif
  // The logs get their capacity up front; otherwise a vector growing while it records events would
  // be counted as an allocation by the controls.
  qvtest::Log().events.reserve(4096);
  qvtest::Log().editResults.reserve(4096);
  qvtest::Log().dragResults.reserve(4096);
  SceneObject* window = MakeWindow(100, 100, 400, 300);
  SceneObject* button = MakeControl(qvtest::kDefButton, window, 120, 120, 40, 20);
  SceneObject* box = MakeControl(qvtest::kDefEdit, window, 200, 150, 80, 16);
  char buffer[32] = {};
  Obj_InitEditBox(box, 1, 10, 20, buffer, 1);
  ScrollBarLayout layout;
  layout.barDefinition = qvtest::kDefBar;
  layout.thumbDefinition = qvtest::kDefThumb;
  layout.backArrowDefinition = qvtest::kDefArrow;
  layout.forwardArrowDefinition = qvtest::kDefArrow;
  layout.length = 100;
  layout.page = 10;
  layout.track = 100;
  layout.callback = qvtest::RecordEvent;
  SceneObject* bar = Obj_CreateScrollBar(window, 300, 110, &layout);
  ASSERT_NE(bar, nullptr);
  bar->collideX2 = 16;
  Frames(3);  // first frames of every object

  const long before = g_allocations.load();
  for (int round = 0; round < 20; ++round) {
    MoveTo(130, 125);
    LeftDown();
    Frames(2);
    // The pointer leaves the button while it is still held down, so the release happens at the
    // scroll bar's x position.
    MoveTo(300, 160);
    Frames(2);
    LeftUp();
    Frames(3);
    Wheel(-1);
    Frame();
    Obj_ScrollByInput(bar, 0);
    Type("ab\xA4\xA4\b");
    Frames(6);
    Key(36);
    Frame();
    Key(46);
    Frame();
  }
  EXPECT_EQ(g_allocations.load() - before, 0);
  // Input that reached no control would also allocate nothing, so these two checks prove that the
  // button received events and the bar moved off 0.
  EXPECT_FALSE(qvtest::EventsOf(button).empty());
  EXPECT_GT(Obj_GetValue(bar), 0);
}

}  // namespace
