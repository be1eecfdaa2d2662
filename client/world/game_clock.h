#pragma once
// The game clock: the server's time in whole seconds as last received, advanced by calendar
// seconds. The own character's object ticks it every frame; it moves at most once per 1000 ms
// of ticks and then by every calendar second that passed, so a stalled frame loop catches up
// in one step. Each advance counts the game state's timers down by the same seconds and hands the clock to State_SetGameTime, which derives the game's
// hour, minute and second from it. Main thread only; process-wide.

#include <cstdint>

// clock := seconds; both marks taken now. At boot and whenever the server's time arrives.
void Win_Util_SetGameClock(std::int32_t seconds);
// Per frame: advances the clock by the calendar seconds since the last advance (never back).
void Win_Util_TickGameClock();
std::int32_t Win_Util_GetGameClock();

// The game state's four second countdowns the clock counts down at each advance (each stops
// at 0); the second only while its enabling word is non-zero. The server's messages set them;
// the system menu's event-time page shows the second as a remaining duration. `index` 0..3;
// others are ignored (0 when read).
// Countdown 0 is the remaining time the overlays show, 1 the event-time page's, 2 the question
// box's (message 4198).
inline constexpr std::int32_t kQuestionCountdown = 2;
void Win_Util_SetCountdown(std::int32_t index, std::int32_t seconds);
std::int32_t Win_Util_GetCountdown(std::int32_t index);
void Win_Util_SetCountdownEnabled(std::int32_t enabled);
std::int32_t Win_Util_GetCountdownEnabled();
// Every countdown 0 and the second disabled (the world's reset).
void Win_Util_ResetCountdowns();

// The end times (seconds since 1970) of the game state's thirteen timed effects that the
// system menu's event-time page lists, in its row order (index 0..12; 0 none), and the stage
// whose entry the second countdown limits. Set by the server's messages.
inline constexpr std::int32_t kTimedEffects = 13;
void Win_Util_SetEffectEndTime(std::int32_t index, std::int64_t endTime);
std::int64_t Win_Util_GetEffectEndTime(std::int32_t index);
void Win_Util_SetCountdownStage(std::uint16_t stage);
std::uint16_t Win_Util_GetCountdownStage();

// Frames of a duration at the game's 60 frames a second (ms x 60 / 1000).
std::int32_t Win_Util_MsToFrames(std::int32_t ms);

// Where the clock reads the calendar (seconds); tests install a scripted one, null restores
// the system calendar.
using CalendarFn = std::int64_t (*)();
void Win_Util_SetCalendarSource(CalendarFn source);
