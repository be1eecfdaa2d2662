// Least forms of the NPC talk requests and the two NPC dialogue messages until the world message
// module has them: the talk action (3090), the talk end (3091) and the choice (3093) go out as
// the world message module sends them, and 4089 / 4090 start and restart the dialogue runner.
// Weak, so the real senders and handlers replace them wherever they are linked.

#include <cstdint>
#include <cstring>

#include "client/menu/menu_registry.h"
#include "client/menu/npc_menu.h"
#include "client/net/message.h"
#include "client/shell/client_flags.h"
#include "client/world/npc_talk.h"
#include "client/world/orders.h"
#include "client/world/player_view_standin.h"
#include "client/world/world_services.h"
#include "engine/platform/neighbour_calls.h"

namespace {
constexpr int kTransportFlag = 2;
constexpr std::uint32_t kTalkRuns = 0x100000u;
#pragma pack(push, 1)
struct MsgNpcTalkChoice {
  std::uint32_t value;
  std::uint32_t dialogueValue;  // a 16-bit value, zero-extended
};
struct MsgNpcDialog {
  std::uint32_t npcId;
  std::uint32_t talkId;
};
struct MsgNpcDialogPage {
  std::uint32_t pageSwitch;
  std::uint32_t talkId;
  std::uint32_t value;
};
#pragma pack(pop)
static_assert(sizeof(MsgNpcTalkChoice) == 8 && sizeof(MsgNpcDialog) == 8 && sizeof(MsgNpcDialogPage) == 12);

std::uint32_t Word(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
}  // namespace

QV_WEAK void Msg_SendNpcTalkAction(std::int32_t npcId) {
  const std::uint32_t id = static_cast<std::uint32_t>(npcId);
  Net_SendMessage(0, 0, 3090, &id, sizeof id, kTransportFlag);
  World_SetWalkTarget(-1, -1);
  World_SetCastOrder(0, 0, 0, 0, 0);
  World_SetAttackOrder(0);
}

QV_WEAK std::int32_t Msg_SendNpcTalkOwn(std::int32_t flags) {
  if ((flags & 1) == 0) return 0;
  const std::uint32_t id = static_cast<std::uint32_t>(World_GetPlayerId());
  Net_SendMessage(0, 0, 3091, &id, sizeof id, kTransportFlag);
  if (Menu_Get(MenuId_NpcDialogue) != nullptr || Menu_GetInstance(MenuId_NpcDialogue) != nullptr)
    ClientStateFlags &= ~kTalkRuns;
  Menu_CloseNpcMenu();
  return 1;
}

QV_WEAK void Msg_SendNpcTalkValues(std::int32_t value, std::int32_t dialogueValue) {
  MsgNpcTalkChoice m{static_cast<std::uint32_t>(value), static_cast<std::uint16_t>(dialogueValue)};
  Net_SendMessage(0, 0, 3093, &m, sizeof m, kTransportFlag);
}

QV_WEAK int Msg_OnNpcDialog(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (payload == nullptr || length < static_cast<int>(sizeof(MsgNpcDialog))) return 0;
  World_SetNpcTalk(static_cast<std::int32_t>(Word(payload)), static_cast<std::int32_t>(Word(payload + 4)));
  return 1;
}

QV_WEAK int Msg_OnNpcDialogPage(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (payload == nullptr || length < static_cast<int>(sizeof(MsgNpcDialogPage))) return 0;
  if (Word(payload) != 0)
    World_SetNpcTalkPage(static_cast<std::int32_t>(Word(payload + 4)), static_cast<std::int32_t>(Word(payload + 8)));
  else
    World_SetNpcTalkPage(0, 0);
  return 1;
}
