// Arbitrary server payloads through the NPC shop's, the exchange cart's and the player trade's
// handlers (4028, 4030, 4210, 4034, 4035, 4036, 4037), several messages per input. Each message
// is [selector byte][u16 length][payload]; selector bit 7 gives the handler's own length (the
// payload padded with zeros) so the decoders past the length check are reached too.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/tables/game_state.h"
#include "client/windows/trade/exchange_cart.h"
#include "client/windows/trade/npc_shop.h"
#include "client/windows/trade/player_trade.h"

namespace {

using ShopTradeHandler = int (*)(const std::uint8_t*, int, int, const MessageHeader*);
struct ShopTradeFuzzRow {
  ShopTradeHandler handler;
  int length;
};
constexpr ShopTradeFuzzRow kShopTradeFuzzRows[] = {
    {&MsgShopList, 174},          {&MsgMoneyUpdate, 12},       {&MsgShopCartResult, 5768},
    {&MsgTradeAnswer, 1638},      {&MsgTradePartnerOffer, 2492}, {&MsgTradeEnd, 4},
    {&MsgTradeDone, 27612},
};
constexpr std::size_t kShopTradeFuzzRowCount = sizeof kShopTradeFuzzRows / sizeof kShopTradeFuzzRows[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    Tbl_LoadPlayersTable(nullptr);
    return true;
  }();
  (void)once;
  std::size_t at = 0;
  while (at + 3 <= size) {
    const ShopTradeFuzzRow& row = kShopTradeFuzzRows[data[at] % kShopTradeFuzzRowCount];
    std::size_t length = static_cast<std::size_t>(data[at + 1] | data[at + 2] << 8);
    const std::size_t available = size - at - 3;
    const std::size_t taken = std::min(length, available);
    std::vector<std::uint8_t> payload(data + at + 3, data + at + 3 + taken);
    if (data[at] & 0x80) {
      length = static_cast<std::size_t>(row.length);
      payload.resize(length, 0);
    } else {
      length = taken;
    }
    payload.resize(payload.size() + 2);  // the dispatcher's two zero bytes
    row.handler(payload.data(), static_cast<int>(length), 0, nullptr);
    at += 3 + taken;
  }
  Win_NpcShop_ResetState();
  Win_NpcShop_ResetCart();
  Win_Trade_ResetState();
  return 0;
}
