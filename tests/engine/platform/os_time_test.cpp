#include <gtest/gtest.h>

#include "engine/platform/os/backend.h"
#include "engine/platform/os/time.h"

TEST(OsTime, VirtualClockMovesOnlyWhenToldAndWraps) {
  ASSERT_TRUE(os::IsHeadless());
  os::headless::SetTick(0xFFFFFFF0u);
  EXPECT_EQ(os::TickMs(), 0xFFFFFFF0u);
  os::SleepMs(0x20);
  EXPECT_EQ(os::TickMs(), 0x10u);
  os::WaitUntil(0x30);
  EXPECT_EQ(os::TickMs(), 0x30u);
  os::WaitUntil(0x20);  // already past: no change
  EXPECT_EQ(os::TickMs(), 0x30u);
}

namespace {
int g_rings = 0;
void Ring() { ++g_rings; }
}  // namespace

// The alarm rings on every move of the virtual clock that leaves it at or past its time, whatever
// moved it, across the wrap, and no more once it is cleared or set again further on.
TEST(OsTime, ClockAlarmRingsOnceItsTimeHasCome) {
  ASSERT_TRUE(os::IsHeadless());
  struct Step {
    const char* what;
    void (*move)();
    int rings;  // in all, after the move
  };
  const Step steps[] = {
      {"short of it", [] { os::SleepMs(9); }, 0},
      {"no move", [] { os::WaitUntil(0xFFFFFFE0u); }, 0},
      {"onto it", [] { os::headless::Advance(1); }, 1},
      {"past it, over the wrap", [] { os::WaitUntil(0x10); }, 2},
      {"set further", [] { os::headless::SetTick(0x20); }, 3},
      {"set again, later", [] { os::headless::SetClockAlarm(0x100, &Ring); }, 3},
      {"short of the new time", [] { os::SleepMs(0xDF); }, 3},
      {"onto the new time", [] { os::SleepMs(1); }, 4},
      {"cleared", [] { os::headless::ClearClockAlarm(); }, 4},
      {"moved after the clear", [] { os::headless::Advance(5); }, 4},
  };
  g_rings = 0;
  os::headless::SetTick(0xFFFFFFF0u - 10);
  os::headless::SetClockAlarm(0xFFFFFFF0u, &Ring);
  for (const Step& s : steps) {
    s.move();
    EXPECT_EQ(g_rings, s.rings) << s.what;
  }
  os::headless::ClearClockAlarm();
}
