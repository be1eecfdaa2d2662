// Arbitrary server payloads through the card draw's result (3316) and the faith window's
// toggle (4212), several messages per input. Each message is [selector byte][u16 length]
// [payload]; the result's 80 bytes are favoured so the decoder past the length check is reached,
// and the kept result never counts more cards than it holds.

#include <cstddef>
#include <cstdint>

#include "client/tables/card_table.h"
#include "client/windows/character/army_messages.h"
#include "client/windows/trade/mall_draw.h"
#include "tests/fuzz/handler_rows_harness.h"

namespace {

using MallDrawHandler = int (*)(const std::uint8_t*, int, int, const MessageHeader*);
struct MallDrawFuzzRow {
  MallDrawHandler handler;
  int length;
};
constexpr MallDrawFuzzRow kMallDrawFuzzRows[] = {{&MsgMallDrawResult, 80}, {&Msg_OnFaithWindowToggle, 4}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    CardCollectionRecord card;
    card.sequence = 1;
    card.id = 7;
    card.npcId = 7;
    card.name = 1;
    Tbl_PutCard(&card);
    return true;
  }();
  (void)once;
  fuzz_rows::Feed(data, size, kMallDrawFuzzRows);
  const MallDrawResult& r = Win_MallDraw_Result();
  if (r.count < 0 || r.count > kMallDrawMaxCards) __builtin_trap();
  for (std::int32_t i = 0; i < r.count; ++i)
    if (r.cards[i] == 0) __builtin_trap();
  return 0;
}
