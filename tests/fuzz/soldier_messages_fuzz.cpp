// Arbitrary server payloads through the soldier messages: the formation (4092), the AI mode
// (4093), the whole soldier list (4094), one soldier place (4095) and the two soldier notices
// (4105, 4151, printed into the chat), several per input so that
// a place meets the list an earlier message wrote. Each message is [selector byte][u16
// length][payload]; the selector picks the handler. Checks that a well-formed place lands whole
// in its record.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "client/windows/character/soldier_messages.h"
#include "client/world/game_state_access.h"
#include "engine/platform/byte_reader.h"
#include "engine/platform/errors.h"
#include "tests/fuzz/world_messages_harness.h"

namespace {

constexpr fuzz_world::Handler kSoldierFuzzHandlers[] = {
    &Win_Soldier_OnFormation,
    &Win_Soldier_OnAiMode,
    &Win_Soldier_OnSoldierBlock,
    &Win_Soldier_OnSoldierEntry,
    &Win_Soldier_OnNotice,
    &Win_Soldier_OnNoticeB,
};

void SoldierFuzzReset() {
  static const bool once = (Plat_SuppressMessageBoxes(1), true);
  (void)once;
  fuzz_world::ResetWorld();
  fuzz_world::PlaceOwnCharacter();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SoldierFuzzReset();
  fuzz_world::ForEachMessage(data, size, [](std::uint8_t selector, const std::uint8_t* payload, int length) {
    fuzz_world::Dispatch(kSoldierFuzzHandlers, selector, payload, length);
    if (selector % 6 != 3 || length != static_cast<int>(kSoldierEntryBytes)) return;
    const std::int32_t place = static_cast<std::int32_t>(LoadLe32(payload));
    if (place < 0 || place > 9) return;
    const std::uint8_t* record = World_GetSoldier(place);
    if (record == nullptr || std::memcmp(record, payload + 4, kSoldierRecordBytes) != 0) std::abort();
  });
  fuzz_world::EndWindows();
  return 0;
}
