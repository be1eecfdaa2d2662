#pragma once
// Time and number conversions many windows share: local times, durations as clock texts or as
// days/hours/minutes/seconds with unit texts, bar lengths, percentages and values kept in
// hundredths. Pure functions of their arguments (the local time reads the C library's zone);
// main thread.

#include <cstddef>
#include <cstdint>
#include <ctime>

// The local broken-down time of `seconds` since 1970, or of now when it is 0; all zeros when
// the conversion fails.
std::tm Win_Util_LocalTime(std::int64_t seconds);

// Makes "now" of Win_Util_LocalTime(0) the given second since 1970 (0: the wall clock again), so
// that a test's dates, the screenshot's caption among them, do not follow the wall clock.
void Win_Util_PinNowForTest(std::int64_t seconds);

// days = s / 86400, hours = s / 3600 - 24 days, minutes = s / 60 - 60 (s / 3600), seconds = s mod 60.
void Win_Util_SplitDuration(std::int32_t total, std::int32_t* days, std::int32_t* hours, std::int32_t* minutes,
                            std::int32_t* seconds);

// Clock text of a duration into out[size] (size at least 16). Hours of 1000 or more show as
// 999:59:59. Layout 0 "h:mm:ss" (answers out); layout 1 "hhh:mm" with the hours right-aligned
// in blanks, then a second text "ss" right behind the first terminator (answers that second
// text); layout 2 "m:ss" without the hours (answers out). Any other layout writes nothing and
// answers out.
char* Win_Util_FormatDuration(std::int32_t total, char* out, std::size_t size, std::int32_t layout);

// Each non-zero part of the split duration as "%d%s" with the texts firstUnitText (days) ..
// firstUnitText + 3 (seconds); "0" and the seconds unit when every part is zero. out[size]
// always ends in a zero.
void Win_Util_FormatDurationUnits(std::int32_t seconds, std::int32_t firstUnitText, char* out, std::int32_t size);

// value x part / whole for bar lengths: 0 when part or whole is 0, value when part >= whole,
// else (value x floor(part x 65536 / whole)) / 65536 in 64 bits.
std::int32_t Win_Util_ScaleByRatio(std::int32_t value, std::uint32_t part, std::uint32_t whole);

// part / whole x 100: 0 when either is 0; 100 when part reaches whole unless `uncapped`.
double Win_Util_Percent(std::uint32_t part, std::uint32_t whole, std::int32_t uncapped);

// A value kept in hundredths: decimals 0 "%d", 1 "%d.%d", any other "%d.%02d".
// `destination` holds at least 24 bytes.
void Win_Util_FormatHundredths(std::int32_t value, char* destination, std::int32_t decimals);
