// Arbitrary server payloads through the chat, notice, prompt and NPC dialogue handlers, several
// messages per input. Each message is [selector byte][u16 length][payload]; the selector picks
// the handler. Requests the handlers send go to a sink; the chat ring, the query bars and the
// question box take whatever the texts hold.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/menu/edit_groups.h"
#include "client/menu/query_bars.h"
#include "client/menu/window_elements.h"
#include "client/shell/client_flags.h"
#include "client/tables/game_state.h"
#include "client/world/character_table.h"
#include "client/world/chat_frame.h"
#include "client/world/chat_messages.h"
#include "client/world/chat_requests.h"
#include "client/world/player_view_standin.h"
#include "client/world/world_requests.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"

namespace {

std::int32_t SendSink(int, const void*, int, int) { return 1; }
void ScriptSink(const char*, const std::int32_t*, std::int32_t) {}

using Handler = int (*)(const uint8_t*, int, int, const MessageHeader*);
constexpr Handler kHandlers[] = {
    &Msg_OnChannelMsg,   &Msg_OnSpBroadcast,   &Msg_OnWorldTotal,       &Msg_OnNameTextNotice,
    &Msg_OnListNotice,   &Msg_OnNpcPrompt,     &Msg_OnInteractionAsk,   &Msg_OnQuestionBox,
    &Msg_OnNpcDialog,    &Msg_OnNpcDialogPage, &Msg_OnSystemFlagNotice, &Msg_OnSystemTextNotice,
};
constexpr std::size_t kHandlerCount = sizeof kHandlers / sizeof kHandlers[0];

void Reset() {
  static const bool once = [] {
    Tbl_LoadPlayersTable(nullptr);
    Obj_InitPool(600, nullptr, 0);
    Obj_NewDefinition(0, 0);
    Obj_CommitBaseDefinitions();
    return true;
  }();
  (void)once;
  // As a scene reset does: the windows' records go before the pool takes the windows.
  Dlg_ClearQueryBars();
  Menu_SetActiveEditGroup(nullptr);
  Menu_FreeAllUiRecords();
  World_ResetCharacterTable();
  Obj_ResetPool();
  State_ResetGameState(0);
  World_StandinReset();
  ClientStateFlags = 0;
  Msg_ResetRequestState();
  Msg_ResetChatRequests();
  Msg_ResetChatMessages();
  Msg_ResetStallPeeks();
  Msg_SetRequestSendHook(&SendSink);
  Msg_SetRequestScriptHook(&ScriptSink);
  Win_Chat_Reset();
  Win_Chat_InitChannels();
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
  // Nothing of this input outlives it (the last input's windows included).
  Dlg_ClearQueryBars();
  Menu_SetActiveEditGroup(nullptr);
  Menu_FreeAllUiRecords();
  return 0;
}
