// The game clock (see game_clock.h).

#include "client/world/game_clock.h"

#include <ctime>

#include "client/shell/boot_services.h"
#include "engine/platform/platform.h"

void State_SetGameTime(std::int32_t value, std::int32_t fromClock);

namespace {

constexpr std::uint32_t kAdvanceMs = 1000;

std::int64_t SystemCalendar() { return static_cast<std::int64_t>(std::time(nullptr)); }

struct GameClock {
  std::int32_t seconds = 0;
  std::uint32_t tickMark = 0;
  std::int64_t wallMark = 0;
  CalendarFn calendar = SystemCalendar;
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
  if (now - g_clock.tickMark < kAdvanceMs) return;
  g_clock.tickMark = now;
  const std::int64_t wall = g_clock.calendar();
  std::int64_t d = wall - g_clock.wallMark;
  if (d < 0) d = 0;  // a calendar set back never runs the clock backwards
  g_clock.wallMark = wall;
  // The clock is a 32-bit word: it wraps as the server's does.
  g_clock.seconds = static_cast<std::int32_t>(static_cast<std::uint32_t>(g_clock.seconds) + static_cast<std::uint32_t>(d));
  State_SetGameTime(g_clock.seconds, 0);
}

std::int32_t Win_Util_GetGameClock() { return g_clock.seconds; }

void Win_Util_SetCalendarSource(CalendarFn source) { g_clock.calendar = source != nullptr ? source : SystemCalendar; }

std::int32_t Win_Util_MsToFrames(std::int32_t ms) { return static_cast<std::int32_t>(std::int64_t(ms) * 60 / 1000); }
