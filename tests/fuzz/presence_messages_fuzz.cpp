// Arbitrary server payloads through the presence and movement handlers, several messages per
// input so that later messages meet the characters earlier ones brought in. Each message is
// [selector byte][u16 length][payload]; the selector picks the handler, its top bit toggles
// the watch mode. Requests that the handlers send go to a sink.

#include <cstddef>
#include <cstdint>

#include "client/tables/client_flags.h"
#include "client/world/presence_messages.h"
#include "client/world/presence_neighbours.h"
#include "tests/fuzz/world_messages_harness.h"


namespace {

constexpr fuzz_world::Handler kHandlers[] = {
    &Msg_OnEnterWorld, &Msg_OnChangeMap,  &Msg_OnEnterWorldEx, &Msg_OnWalk,   &Msg_OnFixPos,
    &Msg_OnObjectStop, &Msg_OnResurrect,  &Msg_OnCrouch,       &Msg_OnIn,     &Msg_OnInList,
    &Msg_OnOut,        &Msg_OnCharacterUpdate, &Msg_OnCharacterFlags,
};

void Reset() {
  fuzz_world::ResetWorld();
  fuzz_world::ResetGrid();
  ClientStateFlags = 0;
  World_ResetPresenceState();
  fuzz_world::PlaceOwnCharacter();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reset();
  fuzz_world::ForEachMessage(data, size, [](std::uint8_t selector, const std::uint8_t* payload, int length) {
    if (selector & 0x80)
      App_SetStateFlags(client_state::kWorldMessageState);
    else
      App_ClearStateFlags(client_state::kWorldMessageState);
    fuzz_world::Dispatch(kHandlers, selector & 0x7F, payload, length);
  });
  fuzz_world::EndWindows();
  return 0;
}
