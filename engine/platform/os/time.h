#pragma once
// One tick clock for the whole program: GetTickCount semantics (milliseconds, wrapping
// u32). The SDL2 backend reads CLOCK_MONOTONIC; the headless backend runs a virtual clock
// that only moves when the program sleeps or a test advances it, so pacing, fades,
// time-outs and streaming are testable without sleeping.

#include <cstdint>

namespace os {

uint32_t TickMs();
// Sleep. Headless: the virtual clock moves forward by `ms` at once.
void SleepMs(uint32_t ms);
// Waits until TickMs() has reached `tick` (wrap-aware, at most 2^31 ms ahead).
// Real clock: sleeps to about a millisecond before, then spins. Headless: jumps.
void WaitUntil(uint32_t tick);

// Wall-clock time for file dates and captions.
struct CivilTime {
  int year, month, day, hour, minute, second, weekday;  // month 1..12, weekday 0 = Sunday
};
CivilTime LocalNow();

namespace headless {
// Virtual clock control (tests, tools). Advance moves the clock forward; SetTick sets it,
// e.g. just below 2^32 to test wrap-around.
void SetTick(uint32_t tick);
void Advance(uint32_t ms);
// An alarm on the virtual clock: once the clock reaches `at`, every move of it calls `ring` (on
// the thread that moved it) until the alarm is set again or cleared. The worker sleeps use it to
// wake when their time has come rather than looking at the clock again and again.
void SetClockAlarm(uint32_t at, void (*ring)());
void ClearClockAlarm();
}  // namespace headless

}  // namespace os
