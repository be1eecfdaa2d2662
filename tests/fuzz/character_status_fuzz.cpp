// Arbitrary bytes through the portrait cache's `.fac` reader and the status window's three
// record messages (4046 item placements, 4047 attributes and gauges, 4063 the whole record).
// The first byte selects: 0 the reader over the rest (a 50x60 picture asked for), else one
// message of the selected kind with the rest as its payload. Requests go to a sink.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/tables/game_state.h"
#include "client/windows/character/portraits.h"
#include "client/windows/character/status_messages.h"

namespace {
void CharacterFuzzSink(std::uint16_t, std::uint32_t, const void*, int) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    Tbl_LoadPlayersTable(nullptr);
    Win_Base_SetSendHook(&CharacterFuzzSink);
    return true;
  }();
  (void)once;
  if (size == 0) return 0;
  std::vector<std::uint8_t> rest(data + 1, data + size);
  const int length = static_cast<int>(rest.size());
  rest.resize(rest.size() + 2);  // the dispatcher's two zero bytes
  switch (data[0] % 4) {
    case 0: {
      std::vector<std::uint8_t> pixels(kPortraitBytes);
      Win_Face_DecodeFacBytes(rest.data(), static_cast<std::size_t>(length), pixels.data(), kPortraitWidth,
                              kPortraitHeight);
      break;
    }
    case 1: Win_Base_OnItemQuadUpdate(rest.data(), length, 0, nullptr); break;
    case 2: Win_Base_OnStatusUpdate(rest.data(), length, 0, nullptr); break;
    default: Win_Base_OnCharacterRecord(rest.data(), length, 0, nullptr); break;
  }
  return 0;
}
