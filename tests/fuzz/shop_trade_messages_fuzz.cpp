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
#include "tests/fuzz/handler_rows_harness.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    Tbl_LoadPlayersTable(nullptr);
    return true;
  }();
  (void)once;
  fuzz_rows::Feed(data, size, kShopTradeFuzzRows);
  Win_NpcShop_ResetState();
  Win_NpcShop_ResetCart();
  Win_Trade_ResetState();
  return 0;
}
