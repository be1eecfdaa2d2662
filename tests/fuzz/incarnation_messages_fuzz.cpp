// Arbitrary server payloads through the incarnation cards' handlers (3318, 3320, 3322), several
// messages per input. Each message is [selector byte][u16 length][payload]; the lengths the
// handlers read are favoured so the decoders past the length check are reached too, and the
// logs keep within their size however many results arrive.

#include <cstddef>
#include <cstdint>

#include "client/tables/card_table.h"
#include "client/tables/game_state.h"
#include "client/windows/trade/incarnation_cards.h"
#include "tests/fuzz/handler_rows_harness.h"

namespace {

using IncarnationHandler = int (*)(const std::uint8_t*, int, int, const MessageHeader*);
struct IncarnationFuzzRow {
  IncarnationHandler handler;
  int length;
};
constexpr IncarnationFuzzRow kIncarnationFuzzRows[] = {
    {&Win_Incarnation_OnRefineResult, 4}, {&Win_Incarnation_OnApplyResult, 4}, {&Win_Incarnation_OnSwapResult, 12}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    for (std::uint16_t n = 1; n <= 3; ++n) {
      CardCollectionRecord card;
      card.sequence = n;
      card.id = n;
      card.name = 1;
      card.rank = n * 3;
      Tbl_PutCard(&card);
    }
    return true;
  }();
  (void)once;
  fuzz_rows::Feed(data, size, kIncarnationFuzzRows);
  if (Win_Incarnation_State().swapLog.size() >= kIncarnationLogBytes ||
      Win_Incarnation_State().refineLog.size() >= kIncarnationLogBytes)
    __builtin_trap();
  return 0;
}
