// Arbitrary server payloads through the organisation messages: the role counts (4155), the bar's
// refresh (4156), the war list (4168), the answering side (4169), the records (4170), the state
// codes (4171) and the results (4172), several per input so that a state code meets the data an
// earlier message wrote. Each message is [selector byte][u16 length][payload]; the selector
// picks the handler. Checks that the role count never passes 80, that a block lands only at its
// exact length, and that the windows' selections stay inside their ranges.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "client/windows/character/org_war.h"
#include "client/world/game_state_access.h"
#include "engine/platform/errors.h"
#include "tests/fuzz/world_messages_harness.h"

namespace {

constexpr fuzz_world::Handler kOrgFuzzHandlers[] = {
    &Win_OrgWar_OnChoiceList, &Win_OrgWar_OnChoiceRefresh, &Win_OrgPvp_OnList, &Win_OrgPvp_OnInfo,
    &Win_OrgPvp_OnRecords,    &Win_OrgPvp_OnState,         &Win_OrgPvp_OnTable,
};

void OrgFuzzReset() {
  static const bool once = (Plat_SuppressMessageBoxes(1), true);
  (void)once;
  fuzz_world::ResetWorld();
  fuzz_world::PlaceOwnCharacter();
  Win_OrgPvp_ResetBoard();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OrgFuzzReset();
  fuzz_world::ForEachMessage(data, size, [](std::uint8_t selector, const std::uint8_t* payload, int length) {
    const OrgWarBoard before = Win_OrgPvp_Board();
    fuzz_world::Dispatch(kOrgFuzzHandlers, selector, payload, length);
    const OrgWarBoard& after = Win_OrgPvp_Board();
    const std::uint16_t* block = World_GetStateWords();
    if (block != nullptr && block[0] > 80) std::abort();
    switch (selector % 7) {
      case 2:
        if (length != kOrgWarListBytes && std::memcmp(before.slots, after.slots, sizeof before.slots) != 0) std::abort();
        break;
      case 3:
        if (length != 161 && std::memcmp(&before.info, &after.info, sizeof before.info) != 0) std::abort();
        break;
      case 4:
        if (length != kOrgWarRecordBytes && std::memcmp(before.records, after.records, sizeof before.records) != 0)
          std::abort();
        break;
      case 6:
        if (length != kOrgWarTableBytes && std::memcmp(before.history, after.history, sizeof before.history) != 0)
          std::abort();
        break;
      default:
        break;
    }
    if (after.selectedSlot < -1 || after.selectedSlot > 2 || after.selectedCell < -1 || after.selectedCell > 9)
      std::abort();
  });
  fuzz_world::EndWindows();
  return 0;
}
