// Arbitrary server payloads through the chat, notice, prompt and NPC dialogue handlers, several
// messages per input. Each message is [selector byte][u16 length][payload]; the selector picks
// the handler. Requests the handlers send go to a sink; the chat ring, the query bars and the
// question box take whatever the texts hold.

#include <cstddef>
#include <cstdint>

#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/query_bars.h"
#include "client/menu/kit/window_elements.h"
#include "client/tables/client_flags.h"
#include "client/world/chat_frame.h"
#include "client/world/chat_messages.h"
#include "client/world/chat_requests.h"
#include "tests/fuzz/world_messages_harness.h"


namespace {

constexpr fuzz_world::Handler kHandlers[] = {
    &Msg_OnChannelMsg,   &Msg_OnSpBroadcast,   &Msg_OnWorldTotal,       &Msg_OnNameTextNotice,
    &Msg_OnListNotice,   &Msg_OnNpcPrompt,     &Msg_OnInteractionAsk,   &Msg_OnQuestionBox,
    &Msg_OnNpcDialog,    &Msg_OnNpcDialogPage, &Msg_OnSystemFlagNotice, &Msg_OnSystemTextNotice,
};

// As a scene reset does: the windows' records go before the pool takes the windows.
void CloseWindows() {
  Dlg_ClearQueryBars();
  Menu_SetActiveEditGroup(nullptr);
  fuzz_world::EndWindows();
}

void Reset() {
  CloseWindows();
  fuzz_world::ResetWorld();
  ClientStateFlags = 0;
  Msg_ResetChatRequests();
  Msg_ResetChatMessages();
  Msg_ResetStallPeeks();
  Win_Chat_Reset();
  Win_Chat_InitChannels();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reset();
  fuzz_world::ForEachMessage(data, size, [](std::uint8_t selector, const std::uint8_t* payload, int length) {
    fuzz_world::Dispatch(kHandlers, selector, payload, length);
  });
  // Nothing of this input outlives it (the last input's windows included).
  CloseWindows();
  return 0;
}
