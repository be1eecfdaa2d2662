// The game clock (see game_clock.h).

#include "client/world/game_clock.h"

#include <ctime>

#include "client/shell/boot_services.h"
#include "client/tables/state_helpers.h"
#include "engine/platform/platform.h"

namespace {

constexpr std::uint32_t kAdvanceMs = 1000;

std::int64_t SystemCalendar() { return static_cast<std::int64_t>(std::time(nullptr)); }

struct GameClock {
  std::int32_t seconds = 0;
  std::uint32_t tickMark = 0;
  std::int64_t wallMark = 0;
  CalendarFn calendar = SystemCalendar;
  std::int32_t countdown[4] = {};
  std::int32_t secondEnabled = 0;
  std::int64_t effectEnd[kTimedEffects] = {};
  std::uint16_t countdownStage = 0;
};
GameClock g_clock;

}  // namespace

void Win_Util_SetGameClock(std::int32_t seconds) {
  g_clock.seconds = seconds;
  g_clock.tickMark = Plat_GetTicks();
  g_clock.wallMark = g_clock.calendar();
}

void Win_Util_TickGameClock() {
  const std::uint32_t now = Plat_GetTicks();
  // Unsigned subtraction stays right when the tick counter wraps: from mark 0xFFFFFF00 to now
  // 0x300 is 1024 ms, so the clock advances.
  if (now - g_clock.tickMark < kAdvanceMs) return;
  // Milliseconds beyond 1000 are dropped here without losing time, because the calendar difference
  // below decides how many seconds pass.
  g_clock.tickMark = now;
  const std::int64_t wall = g_clock.calendar();
  std::int64_t d = wall - g_clock.wallMark;
  if (d < 0) d = 0;  // a calendar set back never runs the clock backwards
  // The mark moves even when the calendar went back; left at the old time, it would hold the clock
  // still until the calendar caught up.
  g_clock.wallMark = wall;
  // The clock is a 32-bit word: it wraps as the server's does.
  g_clock.seconds = static_cast<std::int32_t>(static_cast<std::uint32_t>(g_clock.seconds) + static_cast<std::uint32_t>(d));
  // A calendar jump can exceed 32 bits, so the step given to the timers is capped instead of
  // turning negative.
  const std::int32_t step = d > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(d);
  for (std::int32_t i = 0; i < 4; ++i) {
    std::int32_t& c = g_clock.countdown[i];
    if (c == 0 || (i == 1 && g_clock.secondEnabled == 0)) continue;
    c = c < step ? 0 : c - step;  // stops at 0, never below
  }
  State_TickTimers(step);
  State_TickSoldierTimes(step);
  State_SetGameTime(g_clock.seconds, 0);
}

void Win_Util_SetCountdown(std::int32_t index, std::int32_t seconds) {
  if (index >= 0 && index < 4) g_clock.countdown[index] = seconds;
}
std::int32_t Win_Util_GetCountdown(std::int32_t index) {
  return index >= 0 && index < 4 ? g_clock.countdown[index] : 0;
}
void Win_Util_SetCountdownEnabled(std::int32_t enabled) { g_clock.secondEnabled = enabled; }
std::int32_t Win_Util_GetCountdownEnabled() { return g_clock.secondEnabled; }
// The clock and its two marks are left alone, so a reset does not lose the server's time.
void Win_Util_ResetCountdowns() {
  for (std::int32_t& c : g_clock.countdown) c = 0;
  for (std::int64_t& e : g_clock.effectEnd) e = 0;
  g_clock.secondEnabled = 0;
  g_clock.countdownStage = 0;
}

void Win_Util_SetEffectEndTime(std::int32_t index, std::int64_t endTime) {
  if (index >= 0 && index < kTimedEffects) g_clock.effectEnd[index] = endTime;
}
std::int64_t Win_Util_GetEffectEndTime(std::int32_t index) {
  return index >= 0 && index < kTimedEffects ? g_clock.effectEnd[index] : 0;
}
void Win_Util_SetCountdownStage(std::uint16_t stage) { g_clock.countdownStage = stage; }
std::uint16_t Win_Util_GetCountdownStage() { return g_clock.countdownStage; }

std::int32_t Win_Util_GetGameClock() { return g_clock.seconds; }

// The wall mark still holds the old source's time; unless Win_Util_SetGameClock runs next, a
// forward gap between the two calendars counts as passed seconds at the next advance.
void Win_Util_SetCalendarSource(CalendarFn source) { g_clock.calendar = source != nullptr ? source : SystemCalendar; }

// The product is taken in 64 bits because ms above 35791394 would overflow 32. The division
// truncates: 50 ms gives 3 frames, 16 ms gives 0.
std::int32_t Win_Util_MsToFrames(std::int32_t ms) { return static_cast<std::int32_t>(std::int64_t(ms) * 60 / 1000); }
