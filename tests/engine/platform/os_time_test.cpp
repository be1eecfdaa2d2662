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
