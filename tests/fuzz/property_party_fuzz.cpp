// Arbitrary server payloads through the property-update, vitals and party handlers, several
// messages per input so that later ones meet the party and values earlier ones set. Each
// message is [selector byte][u16 length][payload]; the selector picks the handler. Requests the
// handlers send (the invitation's answer, walk steps) go to a sink. Checks that the party
// block keeps its used slots first and its leader name terminated.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/tables/game_state.h"
#include "client/world/character_creation.h"
#include "client/world/character_table.h"
#include "client/world/party_messages.h"
#include "client/world/player_view_standin.h"
#include "client/world/property_messages.h"
#include "client/world/walk_grid.h"
#include "client/world/world_requests.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/errors.h"

namespace {

std::int32_t SendSink(int, const void*, int, int) { return 1; }
void ScriptSink(const char*, const std::int32_t*, std::int32_t) {}

using Handler = int (*)(const uint8_t*, int, int, const MessageHeader*);
constexpr Handler kHandlers[] = {
    &Msg_OnPropertyList,    &Msg_OnOwnStats,         &Msg_OnHpMp,           &Msg_OnGainNotice,
    &Msg_OnEnergy,          &Msg_OnPartyJoin,        &Msg_OnPartyInvite,    &Msg_OnPartyMemberAdd,
    &Msg_OnPartyMemberLeave, &Msg_OnPartyMemberInfo, &Msg_OnPartyMemberPos, &Msg_OnPartyMemberState,
    &Msg_OnPartyList,       &Msg_OnPartyOption,
};
constexpr std::size_t kHandlerCount = sizeof kHandlers / sizeof kHandlers[0];

std::vector<std::uint32_t>& Cells() {
  static std::vector<std::uint32_t> cells(64 * 64, 0);
  return cells;
}

void Reset() {
  static const bool once = [] {
    Plat_SuppressMessageBoxes(1);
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
  Msg_ResetRequestState();
  Msg_SetRequestSendHook(&SendSink);
  Msg_SetRequestScriptHook(&ScriptSink);
  Msg_ResetPropertyValues();
  Msg_ResetPartyMessages();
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
    kHandlers[selector % kHandlerCount](payload.empty() ? nullptr : payload.data(), static_cast<int>(payload.size()),
                                        0, nullptr);
    at += length;
  }
  const GameState* gs = State_GetGameState();
  if (gs != nullptr) {
    const std::int32_t used = Party_UsedSlots();
    for (std::int32_t i = used; i < 10; ++i)
      if (std::memcmp(gs->party[i], "\0\0\0\0", 4) != 0) std::abort();
    if (strnlen(gs->partyLeaderName, sizeof gs->partyLeaderName) == sizeof gs->partyLeaderName) std::abort();
  }
  return 0;
}
