// Arbitrary server payloads through the eight gates' and the stage time list's handlers (3291,
// 3297, 3299, 3300), several messages per input. Each message is [selector byte][u16 length]
// [payload]; the lengths the handlers take are favoured so the decoders past the length check
// are reached too. The timer's requests go to a recorder that keeps nothing.

#include <cstddef>
#include <cstdint>

#include "client/tables/game_state.h"
#include "client/windows/trade/eight_gates.h"
#include "client/world/world_requests.h"
#include "tests/fuzz/handler_rows_harness.h"

namespace {

using GateHandler = int (*)(const std::uint8_t*, int, int, const MessageHeader*);
struct GateFuzzRow {
  GateHandler handler;
  int length;
};
constexpr GateFuzzRow kGateFuzzRows[] = {
    {&Win_StageTimes_OnData, 400}, {&Win_EightGates_OnState, 16}, {&Win_EightGates_OnResult, 16},
    {&Win_EightGates_OnTimer, 5},
};

std::int32_t DropGateRequest(int, const void*, int, int) { return 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    Tbl_LoadPlayersTable(nullptr);
    Msg_SetRequestSendHook(&DropGateRequest);
    return true;
  }();
  (void)once;
  fuzz_rows::Feed(data, size, kGateFuzzRows);
  return 0;
}
