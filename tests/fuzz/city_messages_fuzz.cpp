// Arbitrary server payloads through the city messages: the city data (4147), the owner notice
// (4148), the tax notice (4149) and the officer list refresh (4137), several per input so that a
// notice meets the data an earlier message wrote. Each message is [selector byte][u16
// length][payload]; the selector picks the handler. Checks that a well-formed 4147 lands whole
// in the entry its city names and that a tax notice's rate is stored as its low byte.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "client/tables/state_helpers.h"
#include "client/windows/character/city_windows.h"
#include "engine/platform/byte_reader.h"
#include "engine/platform/errors.h"
#include "tests/fuzz/world_messages_harness.h"

namespace {

constexpr fuzz_world::Handler kCityFuzzHandlers[] = {
    &Msg_OnCityData,
    &Msg_OnCityOwnerNotice,
    &Msg_OnCityTaxNotice,
    &Msg_OnOfficerListRefresh,
};

void CityFuzzReset() {
  static const bool once = (Plat_SuppressMessageBoxes(1), true);
  (void)once;
  fuzz_world::ResetWorld();
  fuzz_world::PlaceOwnCharacter();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CityFuzzReset();
  fuzz_world::ForEachMessage(data, size, [](std::uint8_t selector, const std::uint8_t* payload, int length) {
    fuzz_world::Dispatch(kCityFuzzHandlers, selector, payload, length);
    const std::size_t which = selector % 4;
    if (which == 0 && length == 48) {
      const std::int32_t city = static_cast<std::int32_t>(LoadLe32(payload));
      const std::uint8_t* entry = State_GetCityEntry(city);
      if (entry != nullptr && std::memcmp(entry, payload + 4, 12) != 0) std::abort();
      const std::uint8_t* holder = State_GetCityHolder(city);
      if (holder != nullptr && std::memcmp(holder, payload + 16, 32) != 0) std::abort();
    }
    if (which == 2 && length == 8) {
      const std::uint8_t* holder = State_GetCityHolder(static_cast<std::int32_t>(LoadLe32(payload)));
      if (holder != nullptr && holder[6] != payload[4]) std::abort();
    }
  });
  fuzz_world::EndWindows();
  return 0;
}
