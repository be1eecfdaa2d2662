// Least forms of the game-state helpers the chat input needs until the helpers land: the
// recent-names list (the input history), the repeat throttle and the country colours. The
// list and the throttle follow their rules whole; the colour table answers white. Weak, so
// the real helpers replace them.

#include <array>
#include <cstdint>
#include <string>
#include <strings.h>

#include "engine/platform/neighbour_calls.h"
#include "engine/platform/platform.h"

namespace {
constexpr std::size_t kRecentNames = 20;
struct ChatHelpers {
  std::array<std::string, kRecentNames> names;
  std::size_t used = 0;
  std::uint32_t windowStart = 0;
  std::int32_t count = 0;
};
ChatHelpers& H() {
  static ChatHelpers h;
  return h;
}
}  // namespace

QV_WEAK const char* State_GetRecentName(std::int32_t n) {
  if (n == -1) return "";
  if (n < 0 || static_cast<std::size_t>(n) >= H().used) return nullptr;
  return H().names[static_cast<std::size_t>(n)].c_str();
}

QV_WEAK void State_TouchRecentName(const char* name) {
  ChatHelpers& h = H();
  const std::string text = name ? name : "";
  std::size_t found = h.used;
  for (std::size_t i = 0; i < h.used; ++i)
    if (strcasecmp(h.names[i].c_str(), text.c_str()) == 0) {
      found = i;
      break;
    }
  if (found == 0 && h.used > 0) return;
  if (found == h.used) {
    if (h.used < kRecentNames) ++h.used;
    found = h.used - 1;
  }
  for (std::size_t i = found; i > 0; --i) h.names[i] = h.names[i - 1];
  h.names[0] = text;
}

QV_WEAK std::int32_t State_AllowRepeat() {
  ChatHelpers& h = H();
  const std::uint32_t now = Plat_GetTicks();
  if (h.windowStart == 0) {
    if (now == 0) return 1;
    h.windowStart = now;
    h.count = 1;
    return 1;
  }
  if (now - h.windowStart < 3000) {
    if (h.count > 2) return 0;
    ++h.count;
    return 1;
  }
  h.windowStart = now;
  h.count = 1;
  return 1;
}

QV_WEAK std::uint16_t Tbl_GetCountryColor(std::int32_t) { return 0xFFFF; }
