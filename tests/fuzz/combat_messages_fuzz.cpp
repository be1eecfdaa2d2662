// Arbitrary server payloads through the combat, effect, army, force, city and state-block
// handlers, several messages per input so that later messages meet the characters and blocks
// earlier ones set. Each message is [selector byte][u16 length][payload]; the selector picks the
// handler (the first selector values bring characters into view through 4018). Requests and
// scripts the handlers start go to sinks.

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "client/script/script_host.h"
#include "client/shell/client_flags.h"
#include "client/tables/game_state.h"
#include "client/world/character_table.h"
#include "client/world/combat_messages.h"
#include "client/world/player_view_standin.h"
#include "client/world/presence_messages.h"
#include "client/world/presence_neighbours.h"
#include "client/world/state_blocks.h"
#include "client/world/walk_grid.h"
#include "client/world/world_requests.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"

namespace {

std::int32_t SendSink(int, const void*, int, int) { return 1; }
void ScriptSink(const char*, const std::int32_t*, std::int32_t) {}
void SoundSink(const char*, std::uint32_t, std::int32_t, std::int32_t) {}

using Handler = int (*)(const uint8_t*, int, int, const MessageHeader*);
constexpr Handler kHandlers[] = {
    &Msg_OnIn,           &Msg_OnAttack,       &Msg_OnCast,          &Msg_OnStartMagic,    &Msg_OnHurt,
    &Msg_OnDie,          &Msg_OnUseItemEffect, &Msg_OnFaceSymbol,   &Msg_OnObjectValues,  &Msg_OnScreenText,
    &Msg_OnCooldownList, &Msg_OnCityOwner,    &Msg_OnForceTable,    &Msg_OnForceValue,    &Msg_OnForceRecord,
    &Msg_OnArmyChannels, &Msg_OnArmyData,     &Msg_OnPendingArmyBlock, &Msg_OnBlock1060,  &Msg_OnBlock1980,
    &Msg_OnTimedBlock,   &Msg_OnMapBoundBlock, &Msg_OnMapBoundEntry, &Msg_OnStateRecord208, &Msg_OnStateRecord2110,
};
constexpr std::size_t kHandlerCount = sizeof kHandlers / sizeof kHandlers[0];

std::vector<std::uint32_t>& Cells() {
  static std::vector<std::uint32_t> cells(64 * 64, 0);
  return cells;
}

void Reset() {
  static const bool once = [] {
    Tbl_LoadPlayersTable(nullptr);
    Obj_InitPool(600, nullptr, 0);
    Obj_NewDefinition(0, 0);
    Obj_CommitBaseDefinitions();
    return true;
  }();
  (void)once;
  World_ResetCharacterTable();
  Obj_ResetPool();
  State_ClearCharacterSlots();
  State_ResetGameState(0);
  World_StandinReset();
  std::fill(Cells().begin(), Cells().end(), 0);
  Path_SetGrid(Cells().data(), 64, 64);
  Path_AllocSearchBuffers();
  ClientStateFlags = 0;
  World_ResetPresenceState();
  World_ResetCombatState();
  State_ResetStateBlocks();
  Native_ResetMagicEffects();
  Msg_ResetRequestState();
  Msg_SetRequestSendHook(&SendSink);
  Msg_SetRequestScriptHook(&ScriptSink);
  Combat_SetSoundHook(&SoundSink);
  WorldCharacter own{};
  own.id = 77;
  own.x = own.y = 640;
  own.sizeCells = 1;
  if (SceneObject* o = World_CreateCharacterObject(640, 640, 77, 1, &own)) World_StandinSetPlayer(Obj_GetHandle(o), 77);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reset();
  std::size_t at = 0;
  while (at + 3 <= size) {
    const std::uint8_t selector = data[at];
    std::size_t length = static_cast<std::size_t>(data[at + 1]) | (static_cast<std::size_t>(data[at + 2]) << 8);
    at += 3;
    if (length > size - at) length = size - at;
    // The payload in a buffer of its own size, so any read beyond it is caught.
    std::vector<std::uint8_t> payload(data + at, data + at + length);
    kHandlers[selector % kHandlerCount](payload.empty() ? nullptr : payload.data(), static_cast<int>(payload.size()), 0,
                                        nullptr);
    at += length;
  }
  return 0;
}
