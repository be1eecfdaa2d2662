// Arbitrary server payloads through the wawa panels' handler (4181), several messages per input.
// Each message is [selector byte][u16 length][payload]; the row's own length (three entries) is
// favoured so the entry loop is reached too. Whatever arrives, only the fourteen slot records
// change, each to the bytes of some entry.

#include <cstddef>
#include <cstdint>

#include "client/windows/trade/wawa_windows.h"
#include "tests/fuzz/handler_rows_harness.h"

namespace {

using WawaFuzzHandler = int (*)(const std::uint8_t*, int, int, const MessageHeader*);
struct WawaFuzzRow {
  WawaFuzzHandler handler;
  int length;
};
constexpr WawaFuzzRow kWawaFuzzRows[] = {{&Win_WawaItem_OnData, 2 + 3 * kWawaEntryBytes}, {&Win_WawaItem_OnData, 2}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_rows::Feed(data, size, kWawaFuzzRows);
  for (std::int32_t kind = 27; kind < 64; ++kind)
    if (Win_WawaItem_SlotRecord(kind) != nullptr) __builtin_trap();
  Win_WawaItem_ClearSlots();
  return 0;
}
