// Least forms of world-scene services (chat lines, GM requests) until the
// world scene lands. Weak, so the real definitions replace them wherever they are linked.

#include <cstdint>
#include <cstring>
#include <string>

#include "client/world/session_services_standin.h"
#include "engine/platform/platform.h"
#include "engine/resource/file_layer.h"

#define QV_STANDIN __attribute__((weak))

std::vector<GmCommandRecord>& World_StandinGmLog() {
  static std::vector<GmCommandRecord> log;
  return log;
}

QV_STANDIN std::int32_t Msg_SendGmCommand(std::int32_t command, std::int32_t a, std::int32_t b, std::int32_t c,
                                          std::int32_t d, const char* text) {
  if (command < 0 || command > 43) return 0;
  World_StandinGmLog().push_back({command, a, b, c, d, text ? text : "", false});
  return 1;
}

QV_STANDIN std::int32_t Msg_SendGmText(std::int32_t kind, const char* text) {
  std::string t = text ? text : "";
  if (t.size() > 200) t.resize(200);
  World_StandinGmLog().push_back({kind & 0xFFFF, 0, 0, 0, 0, t, true});
  return 1;
}
