// Least forms of the world's number, time and job-name helpers the descriptions use, until the
// world's helper module lands; each follows its rule. Weak, so the real definitions replace
// them wherever they are linked.

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "engine/platform/neighbour_calls.h"

// Variant 3: the texts 5000302..5000307; any other: the job names from 20004 for job 1.
QV_WEAK std::int32_t World_GetJobTextId(std::int32_t job, std::int32_t variant) {
  if (job < 1 || job > 6) return 0;
  return variant == 3 ? 5000301 + job : 20003 + job;
}

// part / whole x 100 by unsigned division; 0 when either is 0; 100 when part reaches whole
// and no cap is off.
QV_WEAK double Win_Util_Percent(std::uint32_t part, std::uint32_t whole, std::int32_t uncapped) {
  if (part == 0 || whole == 0) return 0.0;
  if (part >= whole && uncapped == 0) return 100.0;
  return static_cast<double>(part) / static_cast<double>(whole) * 100.0;
}

// Form 0 "%d", 1 "%d.%d", 2 "%d.%02d" of a value in hundredths; destination holds 24 bytes.
QV_WEAK void Win_Util_FormatHundredths(std::int32_t value, char* destination, std::int32_t form) {
  if (destination == nullptr) return;
  const std::int32_t whole = value / 100, part = value % 100;
  if (form == 1)
    std::snprintf(destination, 24, "%d.%d", whole, part / 10);
  else if (form == 2)
    std::snprintf(destination, 24, "%d.%02d", whole, part);
  else
    std::snprintf(destination, 24, "%d", whole);
}

// The local time of seconds since 1970 (0: now); all zero when it cannot be converted.
QV_WEAK std::tm Win_Util_LocalTime(std::int64_t seconds) {
  std::time_t t = seconds == 0 ? std::time(nullptr) : static_cast<std::time_t>(seconds);
  std::tm out{};
  if (localtime_r(&t, &out) == nullptr) out = std::tm{};
  return out;
}
