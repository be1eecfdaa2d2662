#pragma once
// What the trade windows' tests share: the requests the client sends (through the world's
// request hook) and the dropped-message lines, recorded for the test to read, a bag slot
// filled with an item, and the fresh world a window test starts in (StartTradeTest in SetUp,
// StopTradeTest in TearDown).

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "client/net/wrong_length.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/world/game_state_access.h"
#include "client/world/player_view.h"
#include "client/world/world_requests.h"
#include "tests/support/hud_pool.h"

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

// Fresh game state, the HUD pool, an empty menu registry and item table, the own player 4321 with
// `bagSlots` bag slots, and the recorders cleared and installed. False when the HUD pool could
// not start.
inline bool StartTradeTest(std::int32_t bagSlots) {
  State_FreeAllForTest();
  if (!qvtest::StartHudPool(1024)) return false;
  Menu_Init();
  World_SetPlayerForTest(0, 4321);
  World_GetOwnCharacter()->bagSlots = bagSlots;
  Tbl_ClearItemTable();
  Sent().clear();
  Dropped().clear();
  Msg_SetRequestSendHook(&RecordSend);
  Net_SetWrongLengthSink(&RecordDropped);
  return true;
}

// Undoes StartTradeTest; a fixture clears its own tables and window state before calling it.
inline void StopTradeTest() {
  Msg_SetRequestSendHook(nullptr);
  Net_SetWrongLengthSink(nullptr);
  qvtest::StopHudPool();
  Menu_Init();
  Tbl_ClearItemTable();
  State_FreeAllForTest();
}

}  // namespace tradetest
