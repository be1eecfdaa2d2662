// Arbitrary server payloads through the learned-recipe and service-result handlers (4123, 4124,
// 4130, 4131, 4132), several messages per input. Each message is [selector byte][u16 length]
// [payload]; the lengths the handlers take are favoured so the decoders past the length check
// are reached too.

#include <cstddef>
#include <cstdint>

#include "client/windows/trade/npc_services.h"
#include "client/windows/trade/synthesis.h"
#include "tests/fuzz/handler_rows_harness.h"

namespace {

using SynthesisHandler = int (*)(const std::uint8_t*, int, int, const MessageHeader*);
struct SynthesisFuzzRow {
  SynthesisHandler handler;
  int length;
};
constexpr SynthesisFuzzRow kSynthesisFuzzRows[] = {
    {&Msg_OnCraftSlots, 80},         {&Msg_OnCraftNotice, 4},        {&Msg_OnNpcServiceResultA, 8},
    {&Msg_OnNpcServiceResultB, 8},   {&Msg_OnNpcServiceResultC, 8},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_rows::Feed(data, size, kSynthesisFuzzRows);
  return 0;
}
