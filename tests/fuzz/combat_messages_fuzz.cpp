// Arbitrary server payloads through the combat, effect, army, force, city and state-block
// handlers, several messages per input so that later messages meet the characters and blocks
// earlier ones set. Each message is [selector byte][u16 length][payload]; the selector picks the
// handler (the first selector values bring characters into view through 4018). Requests and
// scripts the handlers start go to sinks.

#include <cstddef>
#include <cstdint>

#include "client/script/script_host.h"
#include "client/tables/client_flags.h"
#include "client/world/combat_messages.h"
#include "client/world/presence_messages.h"
#include "client/world/presence_neighbours.h"
#include "client/world/state_blocks.h"
#include "tests/fuzz/world_messages_harness.h"


namespace {

void SoundSink(const char*, std::uint32_t, std::int32_t, std::int32_t) {}

constexpr fuzz_world::Handler kHandlers[] = {
    &Msg_OnIn,           &Msg_OnAttack,       &Msg_OnCast,          &Msg_OnStartMagic,    &Msg_OnHurt,
    &Msg_OnDie,          &Msg_OnUseItemEffect, &Msg_OnFaceSymbol,   &Msg_OnObjectValues,  &Msg_OnScreenText,
    &Msg_OnCooldownList, &Msg_OnCityOwner,    &Msg_OnForceTable,    &Msg_OnForceValue,    &Msg_OnForceRecord,
    &Msg_OnArmyChannels, &Msg_OnArmyData,     &Msg_OnPendingArmyBlock, &Msg_OnBlock1060,  &Msg_OnBlock1980,
    &Msg_OnTimedBlock,   &Msg_OnMapBoundBlock, &Msg_OnMapBoundEntry, &Msg_OnStateRecord208, &Msg_OnStateRecord2110,
};

void Reset() {
  fuzz_world::ResetWorld();
  fuzz_world::ResetGrid();
  ClientStateFlags = 0;
  World_ResetPresenceState();
  World_ResetCombatState();
  State_ResetStateBlocks();
  Native_ResetMagicEffects();
  Combat_SetSoundHook(&SoundSink);
  fuzz_world::PlaceOwnCharacter();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reset();
  fuzz_world::ForEachMessage(data, size, [](std::uint8_t selector, const std::uint8_t* payload, int length) {
    fuzz_world::Dispatch(kHandlers, selector, payload, length);
  });
  fuzz_world::EndWindows();
  return 0;
}
