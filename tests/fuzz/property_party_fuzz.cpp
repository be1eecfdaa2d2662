// Arbitrary server payloads through the property-update, vitals and party handlers, several
// messages per input so that later ones meet the party and values earlier ones set. Each
// message is [selector byte][u16 length][payload]; the selector picks the handler. Requests the
// handlers send (the invitation's answer, walk steps) go to a sink. Checks that the party
// block keeps its used slots first and its leader name terminated.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "client/world/character_creation.h"
#include "client/world/party_messages.h"
#include "client/world/property_messages.h"
#include "engine/platform/errors.h"
#include "tests/fuzz/world_messages_harness.h"


namespace {

constexpr fuzz_world::Handler kHandlers[] = {
    &Msg_OnPropertyList,    &Msg_OnOwnStats,         &Msg_OnHpMp,           &Msg_OnGainNotice,
    &Msg_OnEnergy,          &Msg_OnPartyJoin,        &Msg_OnPartyInvite,    &Msg_OnPartyMemberAdd,
    &Msg_OnPartyMemberLeave, &Msg_OnPartyMemberInfo, &Msg_OnPartyMemberPos, &Msg_OnPartyMemberState,
    &Msg_OnPartyList,       &Msg_OnPartyOption,
};

void Reset() {
  static const bool once = (Plat_SuppressMessageBoxes(1), true);
  (void)once;
  fuzz_world::ResetWorld();
  fuzz_world::ResetGrid();
  Msg_ResetPropertyValues();
  Msg_ResetPartyMessages();
  fuzz_world::PlaceOwnCharacter();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reset();
  fuzz_world::ForEachMessage(data, size, [](std::uint8_t selector, const std::uint8_t* payload, int length) {
    fuzz_world::Dispatch(kHandlers, selector, payload, length);
  });
  const GameState* gs = State_GetGameState();
  if (gs != nullptr) {
    const std::int32_t used = Party_UsedSlots();
    for (std::int32_t i = used; i < 10; ++i)
      if (std::memcmp(gs->party[i], "\0\0\0\0", 4) != 0) std::abort();
    if (strnlen(gs->partyLeaderName, sizeof gs->partyLeaderName) == sizeof gs->partyLeaderName) std::abort();
  }
  fuzz_world::EndWindows();
  return 0;
}
