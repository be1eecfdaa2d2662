// Arbitrary server payloads through the stall messages' handlers (4102, 4103, 4104, 4106) and
// the mall's storage (4166) and quotas (3262), several messages per input, in every stall state (the first byte picks it). Each message is
// [selector byte][u16 length][payload]; the lengths the handlers take are favoured so the
// decoders past the length check are reached too.

#include <cstddef>
#include <cstdint>

#include "client/windows/trade/mall_state.h"
#include "client/windows/trade/stall.h"
#include "tests/fuzz/handler_rows_harness.h"

namespace {

using StallHandler = int (*)(const std::uint8_t*, int, int, const MessageHeader*);
struct StallFuzzRow {
  StallHandler handler;
  int length;
};
constexpr StallFuzzRow kStallFuzzRows[] = {
    {&MsgStallData, 5156}, {&MsgStallClosed, 4}, {&MsgStallEntries, 542}, {&MsgObjectEmote, 33},
    {&MsgMallStorage, 14 + 23 * 15}, {&MsgMallQuotas, 6 + 8 * 4}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Win_Stall_ResetState();
  if (size > 0) {
    Win_Stall_SetMode(data[0] & 1);
    if (data[0] & 2) Win_Stall_SetVisitState();
    ++data;
    --size;
  }
  fuzz_rows::Feed(data, size, kStallFuzzRows);
  return 0;
}
