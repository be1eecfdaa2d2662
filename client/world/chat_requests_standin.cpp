// Least forms of the world requests and HUD helpers the chat frame calls, until the world
// message requests and the accessors land: the chat line 3043 is filled and sent whole (the
// shout-point check and the local echo of a whisper come with the requests themselves); the
// emote is not sent; durations are written as plain numbers and unit texts. Weak, so the real
// definitions replace them.

#include <cstdint>
#include <cstring>

#include "client/net/message.h"
#include "client/shell/text_tables.h"
#include "client/tables/game_state.h"
#include "client/world/safe_format.h"
#include "engine/platform/neighbour_calls.h"

namespace {
#pragma pack(push, 1)
struct MsgChannelMsg {
  std::uint32_t ownId;
  std::uint32_t ownIdAgain;
  std::uint32_t channel;
  char target[15];
  std::uint16_t length;
  char text[200];
  std::uint8_t zero;
};
#pragma pack(pop)
static_assert(sizeof(MsgChannelMsg) == 230);
static_assert(offsetof(MsgChannelMsg, target) == 12 && offsetof(MsgChannelMsg, length) == 27);
static_assert(offsetof(MsgChannelMsg, text) == 29);
constexpr int kTransportFlag = 2;
}  // namespace

QV_WEAK std::int32_t Msg_SendChatMessage(std::uint32_t channelBit, const char* text, const char* target) {
  MsgChannelMsg m{};
  if (const GameState* gs = State_GetGameState()) m.ownId = m.ownIdAgain = static_cast<std::uint32_t>(gs->own.head.id);
  m.channel = channelBit;
  Net_CopyTextField(m.target, target ? target : "", sizeof m.target);
  m.length = static_cast<std::uint16_t>(Net_CopyTextField(m.text, text ? text : "", sizeof m.text));
  return Net_SendMessage(0, 0, 3043, &m, sizeof m, kTransportFlag);
}

QV_WEAK std::int32_t Msg_SendEmote(std::int32_t) { return 0; }
