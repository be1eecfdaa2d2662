// Least forms of world-scene services (data-file helpers) until the
// world scene lands. Weak, so the real definitions replace them wherever they are linked.

#include <cstdint>
#include <cstring>
#include <string>

#include "client/world/session_services_standin.h"
#include "engine/platform/platform.h"
#include "engine/resource/file_layer.h"

#define QV_STANDIN __attribute__((weak))

// Size of a loose or archived file; -1 when it cannot be opened.
QV_STANDIN std::int32_t Win_Util_GetFileSize(const char* name) {
  PackFileHandle h = Pak_OpenFile(name, 0);
  if (h < 0) return -1;
  const std::uint32_t size = Pak_GetFileSize(h);
  Pak_CloseFile(h);
  return size > 0x7FFFFFFFu ? -1 : static_cast<std::int32_t>(size);
}

// The start directory joined with the path when that file exists, else the archive form.
QV_STANDIN const char* Win_Util_ResolveDataPath(const char* relative) {
  static std::string resolved;
  const std::string rel = relative ? relative : "";
  const std::string disk = std::string(Plat_GetStartDir()) + rel;
  PlatHandle h = Plat_CreateFile(disk.c_str(), 0);
  if (h != kPlatInvalidHandle) {
    Plat_CloseFile(h);
    resolved = disk;
  } else {
    resolved = "@:\\" + rel;
  }
  return resolved.c_str();
}

// Copies the text cut into lines of at most `cells` single-width cells, "#" between lines.
QV_STANDIN std::int32_t Win_Util_WrapText(const char* text, char* out, std::int32_t outSize, std::int32_t cells) {
  if (out == nullptr || outSize <= 0) return 0;
  std::int32_t at = 0, column = 0;
  for (const char* p = text ? text : ""; *p && at < outSize - 3;) {
    const auto c = static_cast<unsigned char>(*p);
    const std::int32_t width = (c >= 0x81 && c <= 0xFE && p[1] != '\0') ? 2 : 1;
    if (*p == '#') {
      column = 0;
    } else if (column + width > cells) {
      out[at++] = '#';
      column = 0;
      continue;
    }
    for (std::int32_t i = 0; i < width && at < outSize - 1; ++i) out[at++] = *p++;
    if (c != '#') column += width;
  }
  out[at] = '\0';
  return at;
}
