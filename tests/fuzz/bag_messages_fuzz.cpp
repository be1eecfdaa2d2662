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
constexpr std::size_t kBagFuzzRowCount = sizeof kBagFuzzRows / sizeof kBagFuzzRows[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    Tbl_LoadPlayersTable(nullptr);
    return true;
  }();
  (void)once;
  std::size_t at = 0;
  while (at + 3 <= size) {
    const BagFuzzRow& row = kBagFuzzRows[data[at] % kBagFuzzRowCount];
    // Selector bit 7: the handler's own length, the payload padded with zeros.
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
  return 0;
}
