// Arbitrary server payloads through the NPC services' handlers that work on the game state (the
// bank store's entry, warehouse and money answers, the friend list and states, the map's city
// block), and arbitrary page-list texts through the map's page reader. Each message is
// [selector byte][u16 length][payload]; the rest of the input after a selector of 255 is a page
// list.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/menu/bank_store.h"
#include "client/menu/friend_roster.h"
#include "client/menu/world_map.h"
#include "client/tables/game_state.h"

namespace {

using Handler = int (*)(const std::uint8_t*, int, int, const MessageHeader*);
constexpr Handler kHandlers[] = {&BankStore_OnEntry, &BankStore_OnWarehouseData, &BankStore_OnResult,
                                 &FriendRoster_OnList, &FriendRoster_OnStates, &Map_OnWorldData};
constexpr std::size_t kHandlerCount = sizeof kHandlers / sizeof kHandlers[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  while (at + 3 <= size) {
    const std::uint8_t selector = data[at];
    if (selector == 255) {
      Map_ParsePages(reinterpret_cast<const char*>(data + at + 1), size - at - 1);
      break;
    }
    const std::size_t length = std::min<std::size_t>(data[at + 1] | (data[at + 2] << 8), size - at - 3);
    std::vector<std::uint8_t> payload(data + at + 3, data + at + 3 + length);
    payload.resize(payload.size() + 2);  // the dispatcher's two zero bytes
    kHandlers[selector % kHandlerCount](payload.data(), static_cast<int>(length), 0, nullptr);
    at += 3 + length;
  }
  return 0;
}
