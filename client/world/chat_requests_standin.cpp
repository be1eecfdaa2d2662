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

// Days, hours, minutes and seconds with the unit texts that follow `firstUnitText`.
QV_WEAK void Win_Util_FormatDurationUnits(std::int32_t seconds, std::int32_t firstUnitText, char* out,
                                          std::int32_t size) {
  if (out == nullptr || size <= 0) return;
  out[0] = '\0';
  if (seconds < 0) seconds = 0;
  const std::int32_t parts[4] = {seconds / 86400, seconds / 3600 % 24, seconds / 60 % 60, seconds % 60};
  std::size_t at = 0;
  for (std::int32_t i = 0; i < 4; ++i) {
    if (parts[i] == 0 && !(i == 3 && at == 0)) continue;
    const char* unit = Text_GetName(firstUnitText + i);
    at += Text_FormatSafe(out + at, static_cast<std::size_t>(size) - at, "%d%s", {parts[i], unit ? unit : ""});
  }
}
