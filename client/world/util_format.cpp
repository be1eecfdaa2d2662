// Time and number conversions (see util_format.h).

#include "client/world/util_format.h"

#include <cstdio>
#include <cstring>

#include "client/tables/text_tables.h"
#include "client/tables/safe_format.h"

namespace {
// Turns second counts, ratios and hundredths into the numbers and texts that windows show. The
// functions stand alone, except that the unit text is built on the duration split and the local
// time falls back on the pinned second below, the one piece of state kept here. Apart from the
// percentage, the arithmetic is on integers and drops remainders.
std::int64_t g_pinnedNow = 0;
}  // namespace

void Win_Util_PinNowForTest(std::int64_t seconds) { g_pinnedNow = seconds; }

std::tm Win_Util_LocalTime(std::int64_t seconds) {
  if (seconds == 0) seconds = g_pinnedNow;
  // An argument of 0 takes the pinned second, and only when that is 0 too is the wall clock read.
  const std::time_t t = seconds == 0 ? std::time(nullptr) : static_cast<std::time_t>(seconds);
  std::tm out{};
  if (localtime_r(&t, &out) == nullptr) out = std::tm{};
  return out;
}

void Win_Util_SplitDuration(std::int32_t total, std::int32_t* days, std::int32_t* hours, std::int32_t* minutes,
                            std::int32_t* seconds) {
  // 93784 seconds give 1 day, 26 - 24 = 2 hours, 1563 - 1560 = 3 minutes and 4 seconds.
  const std::int32_t d = total / 86400;
  if (days) *days = d;
  if (hours) *hours = total / 3600 - 24 * d;
  if (minutes) *minutes = total / 60 - 60 * (total / 3600);
  if (seconds) *seconds = total % 60;
}

char* Win_Util_FormatDuration(std::int32_t total, char* out, std::size_t size, std::int32_t layout) {
  if (out == nullptr || size == 0) return out;
  std::int32_t h = total / 3600, m = total / 60 % 60, s = total % 60;
  // The cap acts before the layout is chosen, so from 3600000 seconds on layout 2 shows 59:59.
  if (h >= 1000) {
    h = 999;
    m = 59;
    s = 59;
  }
  switch (layout) {
    case 0: std::snprintf(out, size, "%d:%02d:%02d", h, m, s); return out;
    case 2: std::snprintf(out, size, "%d:%02d", m, s); return out;
    case 1: {
      const int n = std::snprintf(out, size, "%3d:%02d", h, m);
      // The seconds need room behind the first terminator. 7325 seconds give "  2:02", six
      // characters, so "05" starts at out + 7.
      if (n < 0 || static_cast<std::size_t>(n) + 1 >= size) return out;
      char* second = out + n + 1;
      std::snprintf(second, size - static_cast<std::size_t>(n) - 1, "%02d", s);
      return second;
    }
    default: return out;
  }
}

void Win_Util_FormatDurationUnits(std::int32_t seconds, std::int32_t firstUnitText, char* out, std::int32_t size) {
  if (out == nullptr || size <= 0) return;
  out[0] = '\0';
  std::int32_t parts[4];
  Win_Util_SplitDuration(seconds, &parts[0], &parts[1], &parts[2], &parts[3]);
  std::size_t at = 0;
  const auto append = [&](std::int32_t value, std::int32_t text) {
    const char* unit = Text_GetName(text);
    // The offset moves on by the formatter's result, so an offset still at 0 after the loop means
    // no part was written.
    at += Text_FormatSafe(out + at, static_cast<std::size_t>(size) - at, "%d%s", {value, unit ? unit : ""});
  };
  for (std::int32_t i = 0; i < 4; ++i)
    if (parts[i] != 0) append(parts[i], firstUnitText + i);
  if (at == 0) append(0, firstUnitText + 3);
}

std::int32_t Win_Util_ScaleByRatio(std::int32_t value, std::uint32_t part, std::uint32_t whole) {
  if (part == 0 || whole == 0) return 0;
  if (part >= whole) return value;
  // The ratio is rounded down before it is applied: 300 x 1 / 3 uses 21845 and gives 99.
  const std::int64_t ratio = static_cast<std::int64_t>((static_cast<std::uint64_t>(part) << 16) / whole);
  return static_cast<std::int32_t>(static_cast<std::int64_t>(value) * ratio / 65536);
}

double Win_Util_Percent(std::uint32_t part, std::uint32_t whole, std::int32_t uncapped) {
  if (part == 0 || whole == 0) return 0.0;
  if (uncapped != 0 || part < whole) return static_cast<double>(part) / static_cast<double>(whole) * 100.0;
  return 100.0;
}

void Win_Util_FormatHundredths(std::int32_t value, char* destination, std::int32_t decimals) {
  if (destination == nullptr) return;
  // Digits are cut, not rounded: 1239 with one decimal shows 12.3.
  const std::int32_t whole = value / 100, part = value % 100;
  if (decimals == 0)
    std::snprintf(destination, 24, "%d", whole);
  else if (decimals == 1)
    std::snprintf(destination, 24, "%d.%d", whole, part / 10);
  else
    std::snprintf(destination, 24, "%d.%02d", whole, part);
}
