// Least stand-ins for the problem-report and text-table services until those land; the
// definitions are weak, so the real ones replace them wherever they are linked.

#include <cstdint>
#include <cstdio>

#include "engine/platform/errors.h"

__attribute__((weak)) std::int32_t Text_ShowMessageById(std::int32_t id, std::uint32_t style) {
  char text[64];
  std::snprintf(text, sizeof text, "Message ID = %d", static_cast<int>(id));
  return Plat_MessageBox(text, "Problem report", style == 0 ? mb::kIconWarning : style);
}

// Music file names by track: MUSIC\<track>.OGG until the music text table exists.
__attribute__((weak)) const char* Text_GetMusic(std::int32_t id) {
  static char name[32];
  std::snprintf(name, sizeof name, "MUSIC\\%d.OGG", static_cast<int>(id));
  return name;
}
