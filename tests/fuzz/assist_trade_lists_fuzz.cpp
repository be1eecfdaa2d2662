// Reads arbitrary bytes as an assistant trade list: the first byte picks the list (even: buy,
// odd: sell), the bytes up to the next zero are its definition text and the rest a list file laid
// over it. Every place a list answers holds its own index and an item, and no item is listed
// twice, whatever the text and the file said.
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "client/assistant/trade_lists.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  const std::int32_t which = data[0] & 1;
  const std::uint8_t* rest = data + 1;
  const std::size_t restSize = size - 1;
  const void* zero = std::memchr(rest, 0, restSize);
  const std::size_t textSize = zero != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - rest) : restSize;
  Assist_BuildTradeListFromText(which, std::string(reinterpret_cast<const char*>(rest), textSize));
  AssistTradeList& list = which == 0 ? Assist_BuyList() : Assist_SellList();
  const std::int32_t count = list.Count();
  const std::size_t fileAt = textSize < restSize ? textSize + 1 : restSize;
  const bool taken = Assist_ApplyTradeListBytes(which, rest + fileAt, restSize - fileAt);
  if (taken && (restSize - fileAt < 4 || (restSize - fileAt - 4) % 8 != 0)) __builtin_trap();
  if (list.Count() != count) __builtin_trap();
  std::set<std::uint16_t> items;
  for (std::int32_t n = -1; n <= count + 1; ++n) {
    const AssistTradeEntry* e = list.Entry(n);
    if (e == nullptr) continue;
    if (n < 1 || n > count || e->index != n || e->itemNumber == 0) __builtin_trap();
    if (!items.insert(e->itemNumber).second) __builtin_trap();
    if (which == 1 && !taken && e->value2 != 0) __builtin_trap();
  }
  return 0;
}
