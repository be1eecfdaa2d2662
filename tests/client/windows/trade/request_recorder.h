#pragma once
// What the trade windows' tests share: the requests the client sends (through the world's
// request hook) and the dropped-message lines, recorded for the test to read, and a bag slot
// filled with an item. A fixture installs the recorders in SetUp and takes them out in TearDown.

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "client/tables/game_state.h"
#include "client/world/game_state_access.h"
#include "client/world/world_requests.h"

namespace tradetest {

using Bytes = std::vector<std::uint8_t>;

// The requests sent since the last clear: code and payload.
inline std::vector<std::pair<int, Bytes>>& Sent() {
  static std::vector<std::pair<int, Bytes>> sent;
  return sent;
}
inline std::int32_t RecordSend(int code, const void* payload, int length, int) {
  const auto* p = static_cast<const std::uint8_t*>(payload);
  Sent().push_back({code, Bytes(p, p + length)});
  return 1;
}
// The lines of dropped messages since the last clear.
inline std::vector<std::string>& Dropped() {
  static std::vector<std::string> dropped;
  return dropped;
}
inline void RecordDropped(const char* line) { Dropped().emplace_back(line); }

// Bag slot `slot` holds `count` of item `code` whose id's low word is `idLow`.
inline void PutBagItem(std::int32_t slot, std::int32_t code, std::int32_t count, std::uint32_t idLow = 0) {
  std::uint8_t* r = World_GetBagSlot(slot)->raw;
  std::memset(r, 0, sizeof(CarriedItem));
  const auto c = static_cast<std::uint16_t>(code), n = static_cast<std::uint16_t>(count);
  std::memcpy(r, &c, 2);
  std::memcpy(r + 4, &idLow, 4);
  std::memcpy(r + 12, &n, 2);
}

}  // namespace tradetest
