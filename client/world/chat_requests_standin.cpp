// Least form of the HUD helper the chat frame calls, until the client utilities land: durations
// are written as plain numbers and unit texts. Weak, so the real definition replaces it.

#include <cstdint>
#include <cstring>

#include "client/shell/text_tables.h"
#include "client/world/safe_format.h"
#include "engine/platform/neighbour_calls.h"

// Days, hours, minutes and seconds with the unit texts that follow `firstUnitText`.
QV_WEAK void Win_Util_FormatDurationUnits(std::int32_t seconds, std::int32_t firstUnitText, char* out,
                                          std::int32_t size) {
  if (out == nullptr || size <= 0) return;
  out[0] = '\0';
  if (seconds < 0) seconds = 0;
  const std::int32_t parts[4] = {seconds / 86400, seconds / 3600 % 24, seconds / 60 % 60, seconds % 60};
  std::size_t at = 0;
  for (std::int32_t i = 0; i < 4; ++i) {
    if (parts[i] == 0 && !(i == 3 && at == 0)) continue;
    const char* unit = Text_GetName(firstUnitText + i);
    at += Text_FormatSafe(out + at, static_cast<std::size_t>(size) - at, "%d%s", {parts[i], unit ? unit : ""});
  }
}
