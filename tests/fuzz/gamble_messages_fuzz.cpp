// Arbitrary server payloads through the gambling house's handlers (dice results and winners,
// the fruit machine's payout) and the announcement's, several messages per input. Each message
// is [selector byte][u8 length][payload]. Requests go to a sink.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/menu/gamble_windows.h"
#include "client/tables/game_state.h"
#include "client/world/announcement.h"

namespace {

void SendSink(std::uint32_t, std::int32_t, const void*, std::int32_t) {}

using Handler = int (*)(const std::uint8_t*, int, int, const MessageHeader*);
constexpr Handler kHandlers[] = {&DiceGame_OnResult, &DiceGame_OnWinners, &FruitGame_OnPayout,
                                 &Msg_OnAnnouncementData};
constexpr std::size_t kHandlerCount = sizeof kHandlers / sizeof kHandlers[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    Tbl_LoadPlayersTable(nullptr);
    V38::Gamble_SetSendHook(&SendSink);
    return true;
  }();
  (void)once;
  std::size_t at = 0;
  while (at + 2 <= size) {
    const std::uint8_t selector = data[at];
    const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
    std::vector<std::uint8_t> payload(data + at + 2, data + at + 2 + length);
    payload.resize(payload.size() + 2);  // the dispatcher's two zero bytes
    kHandlers[selector % kHandlerCount](payload.data(), static_cast<int>(length), 0, nullptr);
    at += 2 + length;
  }
  // The lines of whatever the announcement became are always in the text.
  Win_Announcement_BuildLines();
  return 0;
}
