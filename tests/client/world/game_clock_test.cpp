/*
 * Drives the game clock and its countdowns with a calendar the test sets and a virtual tick count,
 * then checks the helpers that turn times and numbers into text. The clock needs both sources:
 * ticks decide when it may move, the calendar decides by how much. The formatting tests need no
 * fixture, as they work on plain values and local buffers.
 */
#include "client/world/game_clock.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "client/world/util_format.h"
#include "engine/platform/os/time.h"

namespace {

// Has static storage so that the lambda given as the calendar source can read it without capturing
// anything.
std::int64_t g_clockCalendar = 0;

class GameClock : public ::testing::Test {
 protected:
  void SetUp() override {
    Win_Util_SetCalendarSource([] { return g_clockCalendar; });
    Win_Util_ResetCountdowns();
    // The calendar is set before the clock, so that 500 is tied to calendar second 10000 and later
    // steps count from there.
    g_clockCalendar = 10000;
    Win_Util_SetGameClock(500);
  }
  void TearDown() override {
    Win_Util_ResetCountdowns();
    Win_Util_SetCalendarSource(nullptr);
  }
};

TEST_F(GameClock, AdvancesOnlyAfterASecondOfTicksAndCountsEveryTimerDown) {
  Win_Util_SetCountdown(0, 3);
  Win_Util_SetCountdown(1, 20);  // its enabling word is off: it keeps its value
  Win_Util_SetCountdown(2, 9);
  Win_Util_SetCountdown(3, 0);
  // The calendar jumps 5 seconds at once, but 400 and then 800 ms of ticks are short of a second,
  // so the clock holds at 500 until the third call.
  g_clockCalendar += 5;
  os::headless::Advance(400);
  Win_Util_TickGameClock();
  os::headless::Advance(400);
  Win_Util_TickGameClock();
  EXPECT_EQ(Win_Util_GetGameClock(), 500);  // two calls within a second of ticks: nothing
  os::headless::Advance(1000);
  Win_Util_TickGameClock();  // a 5-second stall catches up in one step
  EXPECT_EQ(Win_Util_GetGameClock(), 505);
  EXPECT_EQ(Win_Util_GetCountdown(0), 0);  // 3 - 5 stops at 0
  EXPECT_EQ(Win_Util_GetCountdown(1), 20);
  EXPECT_EQ(Win_Util_GetCountdown(2), 4);
  EXPECT_EQ(Win_Util_GetCountdown(3), 0);
  // Timer 1 runs only once it is enabled, and the time missed before is not taken off: 20 less the
  // next 2 seconds is 18.
  Win_Util_SetCountdownEnabled(1);
  g_clockCalendar += 2;
  os::headless::Advance(1000);
  Win_Util_TickGameClock();
  EXPECT_EQ(Win_Util_GetCountdown(1), 18);
  EXPECT_EQ(Win_Util_GetCountdown(2), 2);
  EXPECT_EQ(Win_Util_GetCountdown(7), 0);  // out of range reads 0
}

struct DurationCase {
  const char* name;
  std::int32_t seconds, layout;
  const char* first;
  const char* second;  // the returned text when it is not the first
};

TEST(FormatDuration, Layouts) {
  // 3909 seconds are 1 hour, 5 minutes and 9 seconds. 3600000 are 1000 hours, one over the cap, so
  // every part shows its maximum. Layout 2 leaves the hours out: 3725 is 1:02:05 and reads 2:05.
  const DurationCase cases[] = {
      {"hours minutes seconds", 3909, 0, "1:05:09", nullptr},
      {"capped at 999 hours", 3600000, 0, "999:59:59", nullptr},
      {"minutes and seconds", 3725, 2, "2:05", nullptr},
      {"hours right-aligned, seconds apart", 3909, 1, "  1:05", "09"},
      {"capped in layout 1", 3600000, 1, "999:59", "59"},
  };
  for (const DurationCase& c : cases) {
    char out[32];
    // Filled with x so that a missing terminator shows up in the comparison.
    std::memset(out, 'x', sizeof out);
    const char* r = Win_Util_FormatDuration(c.seconds, out, sizeof out, c.layout);
    EXPECT_STREQ(out, c.first) << c.name;
    EXPECT_STREQ(r, c.second ? c.second : c.first) << c.name;
    if (c.second) {
      // Layout 1 puts two strings in one buffer: the seconds start right after the terminator of
      // the hours and minutes, and the returned pointer leads to them.
      EXPECT_EQ(r, out + std::strlen(out) + 1) << c.name;
    }
  }
  char out[16] = "keep";
  EXPECT_EQ(Win_Util_FormatDuration(60, out, sizeof out, 3), out);
  EXPECT_STREQ(out, "keep");  // unknown layout writes nothing
}

TEST(FormatDuration, SplitsAndUnits) {
  std::int32_t d, h, m, s;
  // 90061 is 86400 + 3600 + 60 + 1, one of each unit.
  Win_Util_SplitDuration(90061, &d, &h, &m, &s);
  EXPECT_EQ((std::array<int, 4>{d, h, m, s}), (std::array<int, 4>{1, 1, 1, 1}));
  Win_Util_SplitDuration(7322, &d, &h, &m, &s);
  EXPECT_EQ((std::array<int, 4>{d, h, m, s}), (std::array<int, 4>{0, 2, 2, 2}));
  // Unit texts the test's text table lacks read as empty: only the numbers remain.
  char out[64];
  Win_Util_FormatDurationUnits(0, 990001, out, sizeof out);
  EXPECT_STREQ(out, "0");
  Win_Util_FormatDurationUnits(90061, 990001, out, sizeof out);
  EXPECT_STREQ(out, "1111");
  // 3605 is 1 hour, 0 minutes and 5 seconds; units that are zero are left out, so 1 and 5 remain.
  Win_Util_FormatDurationUnits(3605, 990001, out, sizeof out);
  EXPECT_STREQ(out, "15");
  Win_Util_FormatDurationUnits(90061, 990001, out, 3);
  EXPECT_STREQ(out, "11");  // bounded by the buffer
}

TEST(NumberFormats, RatiosPercentsAndHundredths) {
  struct Ratio {
    std::int32_t value;
    std::uint32_t part, whole;
    std::int32_t want;
  };
  // A part above the whole gives the full value, and a zero part or whole gives 0. Fractions are
  // dropped: 194 / 3 is 64. The last case needs a product wider than 32 bits to reach 99.
  for (const Ratio& r : {Ratio{100, 3, 2, 100}, Ratio{100, 0, 2, 0}, Ratio{100, 2, 0, 0}, Ratio{100, 1, 2, 50},
                         Ratio{194, 1, 3, 64}, Ratio{-100, 1, 4, -25}, Ratio{100, 0xFFFFFFFEu, 0xFFFFFFFFu, 99}})
    EXPECT_EQ(Win_Util_ScaleByRatio(r.value, r.part, r.whole), r.want) << r.value << " " << r.part << "/" << r.whole;

  // The last argument decides whether the result may pass 100: 3 of 2 is 100 with 0 and 150 with
  // 1. A whole of zero gives 0.
  EXPECT_DOUBLE_EQ(Win_Util_Percent(3, 2, 0), 100.0);
  EXPECT_DOUBLE_EQ(Win_Util_Percent(3, 2, 1), 150.0);
  EXPECT_DOUBLE_EQ(Win_Util_Percent(1, 4, 0), 25.0);
  EXPECT_DOUBLE_EQ(Win_Util_Percent(0, 4, 1), 0.0);
  EXPECT_DOUBLE_EQ(Win_Util_Percent(4, 0, 1), 0.0);

  struct Hundredths {
    std::int32_t value, decimals;
    const char* want;
  };
  // Digits are cut, not rounded, and more than two decimals count as two.
  for (const Hundredths& c : {Hundredths{1234, 0, "12"}, Hundredths{1234, 1, "12.3"}, Hundredths{1234, 2, "12.34"},
                              Hundredths{1205, 7, "12.05"}, Hundredths{5, 2, "0.05"}}) {
    char out[24];
    Win_Util_FormatHundredths(c.value, out, c.decimals);
    EXPECT_STREQ(out, c.want) << c.value << " " << c.decimals;
  }
  // Counted at 60 frames a second: 50 * 60 / 1000 is 3.
  EXPECT_EQ(Win_Util_MsToFrames(1000), 60);
  EXPECT_EQ(Win_Util_MsToFrames(50), 3);
}

TEST(LocalTime, ZeroIsNowAndAKnownTimeConverts) {
  // tm_year counts from 1900, so this expects the machine's clock to stand at 2020 or later.
  const std::tm now = Win_Util_LocalTime(0);
  EXPECT_GE(now.tm_year, 120);
  // 365 days after the epoch is the first moment of 1971 in UTC; a time zone west of it still
  // reads 1970, so both years pass.
  const std::tm t = Win_Util_LocalTime(86400 * 365);
  EXPECT_GE(t.tm_year, 70);
  EXPECT_LE(t.tm_year, 71);
}

}  // namespace
