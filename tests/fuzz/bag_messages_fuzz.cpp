// Arbitrary server payloads through the bag's, the bank's and the Alt-key grid's handlers
// (4029, 4068, 4096, 4080, 4082, 4203, 4079, 4097), several messages per input. Each message is
// [selector byte][u16 length][payload]; the lengths the handlers take are favoured so the
// decoders past the length check are reached too.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/tables/game_state.h"
#include "client/windows/trade/bag_window.h"
#include "client/windows/trade/bank_window.h"
#include "tests/fuzz/handler_rows_harness.h"

namespace {

using BagHandler = int (*)(const std::uint8_t*, int, int, const MessageHeader*);
struct BagFuzzRow {
  BagHandler handler;
  int length;
};
constexpr BagFuzzRow kBagFuzzRows[] = {
    {&Win_Bag_OnItemPairUpdate, 292}, {&Win_Bag_OnBagDataUpdate, 27600}, {&Win_Bag_OnSGetItem, 142},
    {&Win_Bag_OnItemUsed, 142},       {&MsgMagicLearnedNotice, 4},       {&MsgStoreDataUpdate, 28708},
    {&MsgItemSlotUpdate, 154},        {&MsgAltKeyTable, 8},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    Tbl_LoadPlayersTable(nullptr);
    return true;
  }();
  (void)once;
  fuzz_rows::Feed(data, size, kBagFuzzRows);
  return 0;
}
