// Arbitrary server payloads through the seventeen army messages (4108-4120, 4141, 4164, 4204,
// 4212), several per input so that members, posts and the record meet what earlier messages
// wrote. Each message is [selector byte][u16 length][payload]; the selector picks the handler.
// Checks that a join never takes the member count past 50 and that the army list never grows the name
// cache by more than 250 entries a message.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "client/menu/army_cache.h"
#include "client/menu/kit/query_bars.h"
#include "client/windows/character/army_data.h"
#include "client/windows/character/army_messages.h"
#include "client/world/game_state_access.h"
#include "engine/platform/errors.h"
#include "tests/fuzz/world_messages_harness.h"

namespace {

constexpr fuzz_world::Handler kArmyFuzzHandlers[] = {
    &Msg_OnArmyMembers,      &Msg_OnArmyListPage,      &Msg_OnArmyBoardPost,   &Msg_OnArmyDisbanded,
    &Msg_OnArmyMemberJoined, &Msg_OnArmyContribution,  &Msg_OnArmyMemberLeft,  &Msg_OnArmyMemberExpelled,
    &Msg_OnArmyOfficerSet,   &Msg_OnArmyMemberStatus,  &Msg_OnArmyRecord,      &Msg_OnArmyBoardPosts,
    &Msg_OnArmyInvite,       &Msg_OnArmyList,          &Msg_OnArmyQuestion,    &Msg_OnArmyStatB,
    &Msg_OnFaithWindowToggle,
};
constexpr std::size_t kArmyFuzzCount = sizeof kArmyFuzzHandlers / sizeof kArmyFuzzHandlers[0];

void ArmyFuzzReset() {
  static const bool once = (Plat_SuppressMessageBoxes(1), true);
  (void)once;
  fuzz_world::ResetWorld();
  fuzz_world::PlaceOwnCharacter();
  Dlg_ClearQueryBars();
  Win_Army_ResetData();
  Menu_ClearArmyCache();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ArmyFuzzReset();
  fuzz_world::ForEachMessage(data, size, [](std::uint8_t selector, const std::uint8_t* payload, int length) {
    const std::int32_t cached = Menu_CountArmyEntries();
    const std::int32_t members = World_GetArmyMemberCount();
    const std::size_t which = selector % kArmyFuzzCount;
    kArmyFuzzHandlers[which](payload, length, 0, nullptr);
    // A join adds one member at most and never passes 50 (only the whole record sets any count).
    if (which == 4 && World_GetArmyMemberCount() != members &&
        (World_GetArmyMemberCount() != members + 1 || World_GetArmyMemberCount() > 50))
      std::abort();
    if (Menu_CountArmyEntries() - cached > kArmyCacheListMax) std::abort();
    std::int32_t rows[50];
    if (Win_Army_SortMembers(3, rows, 0) > 50) std::abort();
  });
  fuzz_world::EndWindows();
  return 0;
}
