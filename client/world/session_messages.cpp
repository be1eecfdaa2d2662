#include "client/world/session_messages.h"

#include <zlib.h>

#include <ctime>
#include <memory>
#include <new>

#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/net/managed.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/net/wrong_length.h"
#include "client/shell/upper_hooks.h"
#include "client/script/script_vm.h"
#include "client/tables/client_flags.h"
#include "client/tables/game_state.h"
#include "client/tables/state.h"
#include "client/world/character_creation.h"
#include "client/world/character_table.h"
#include "client/world/scene_calls.h"
#include "client/world/session_neighbours.h"
#include "engine/platform/byte_reader.h"
#include "engine/platform/platform.h"

namespace {

struct SessionState {
  std::int64_t loginDeadline = 0;
  std::uint32_t loginStartTick = 0;  // the program clock when the deadline was set
  std::int32_t loginConfirmed = 0;
  std::int32_t scriptSlot = -1;
};
SessionState g_session_messages;

constexpr std::int32_t kQuestionMenu = 75;
constexpr std::int32_t kAssistantMenu = 55;
constexpr std::int64_t kLoginReplySeconds = 20;
constexpr std::int32_t kPortraitBytes = 50 * 60 * 2;

}  // namespace

void Msg_EndSessionWithText(std::int32_t textId) {
  Net_Disconnect();
  Net_ShowConnectionLost(textId);
}

// The world's way out of a session it cannot keep (a failed server switch, a connection found
// down on a map): reason 0 shows the plain connection-lost text, 23 the time-out text, and the
// box's confirmation takes the player back to the start scene.
void Net_LoseConnection(std::int32_t reason) { Msg_EndSessionWithText(reason); }

void Msg_StartLoginTimeout() {
  g_session_messages.loginDeadline = static_cast<std::int64_t>(std::time(nullptr)) + kLoginReplySeconds;
  g_session_messages.loginStartTick = Plat_GetTicks();
}
void Msg_ClearLoginTimeout() { g_session_messages.loginDeadline = 0; }
// Measured on the program clock, so a wall clock set back or forward neither ends a login early
// nor lets it wait for ever.
std::int32_t Msg_IsLoginOverdue() {
  if (g_session_messages.loginDeadline == 0) return 0;
  return Plat_GetTicks() - g_session_messages.loginStartTick >= static_cast<std::uint32_t>(kLoginReplySeconds * 1000) ? 1 : 0;
}
std::int64_t Msg_GetLoginDeadline() { return g_session_messages.loginDeadline; }
std::int32_t Msg_LoginSwitch() { return 1; }
std::int32_t Msg_IsLoginConfirmed() { return g_session_messages.loginConfirmed; }
void Msg_SetLoginConfirmed(std::int32_t value) { g_session_messages.loginConfirmed = value; }
std::int32_t Msg_HasServerScript() { return g_session_messages.scriptSlot != -1 ? 1 : 0; }
std::int32_t Msg_GetServerScriptSlot() { return g_session_messages.scriptSlot; }

void Msg_UnloadServerScript() {
  if (g_session_messages.scriptSlot != -1) Script_UnloadFile(g_session_messages.scriptSlot);
  g_session_messages.scriptSlot = -1;
}

int Msg_OnDisconnectReason(const uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 4, false)) return 0;
  static constexpr std::int32_t kTexts[] = {10, 0, 8, 86, 90, 91, 96};
  const std::uint32_t reason = LoadLe32(payload);
  const std::int32_t text = reason < 7 ? kTexts[reason] : 0;
  Msg_EndSessionWithText(text);
  return 0;
}

int Msg_OnCaptionNotice(const uint8_t*, int, int, const MessageHeader*) {
  Win_Chat_AddFormattedLine(0x80000000u, 0, nullptr, 2, nullptr);
  Native_ShowTextBox(static_cast<std::int32_t>(0x80000002u), 180);
  return 0;
}

int Msg_OnSessionEnd(const uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 4, false)) return 0;
  const std::uint32_t result = LoadLe32(payload);
  std::int32_t text = 0;
  switch (result) {
    case 0:
      g_session_messages.loginConfirmed = 1;
      return 0;
    case 1: text = 21315; break;
    case 16: text = 21313; break;
    case 17: text = 21314; break;
    case 18: text = 21316; break;
    default: return 0;
  }
  if (Menu_Get(kQuestionMenu)) Menu_Close(kQuestionMenu);
  Net_ShowConnectionLost(text);
  App_ClearStateFlags(client_state::kWarnOnConnectionLoss);
  Net_Disconnect();
  return 0;
}

int Msg_OnSequenceReset(const uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 8, false)) return 0;
  Net_SetFrameSequences(nullptr, static_cast<std::uint16_t>(LoadLe32(payload + 4)));
  g_session_messages.loginDeadline = 0;
  return 0;
}

int Msg_OnServerStatus(const uint8_t* payload, int length, int connectionId, const MessageHeader*) {
  g_UpperHooks.onServerStatus(payload, length);
  // The reply arrives on the probe's own connection; the probe sees it closed and ends.
  Net_CloseManagedConnection(connectionId);
  return 0;
}

int Msg_OnFaceChange(const uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 10, false)) return 0;
  ByteReader r(payload, static_cast<std::size_t>(length));
  const std::uint32_t characterId = r.U32();
  const std::int16_t dataFlag = r.I16();
  const std::uint32_t value = r.U32();
  if (dataFlag == 0) return 0;
  if (value != 0) {
    // A portrait shorter than its 50 x 60 pixels is not written anywhere.
    const std::uint8_t* image = r.Span(kPortraitBytes);
    if (!image) return 0;
    Win_Face_WriteCustomPortrait(image, g_UpperHooks.loginServerId(), value, characterId);
    if (PortraitSlot* slot = Win_Face_FindPortraitSlot(0, characterId)) Win_Face_SetPortraitImage(slot, image);
  }
  // A character in view shows the new face on its plate and in the windows that read its record.
  if (SceneObject* object = World_FindCharacterObject(static_cast<std::int32_t>(characterId)))
    World_GetCharacterInfo(object)->faceId = static_cast<std::int32_t>(value);
  return 0;
}

int Msg_OnServerScript(const uint8_t* payload, int length, int, const MessageHeader*) {
  if (Net_LengthFits(payload, length, 8, false)) {
    ByteReader r(payload, static_cast<std::size_t>(length));
    const std::uint32_t packed = r.U16();
    r.Skip(2);
    const std::uint32_t unpacked = r.U32();
    const std::uint8_t* body = packed > 4 ? r.Span(packed) : nullptr;
    if (body && unpacked >= 1 && unpacked <= kServerScriptMaxBytes) {
      std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[unpacked]);
      uLongf out = unpacked;
      if (buffer && uncompress(buffer.get(), &out, body, packed) == Z_OK && out != 0) {
        // Each push replaces the script in force, so pushes cannot use up the slots.
        Msg_UnloadServerScript();
        const std::int32_t slot = Script_LoadFromMemory(buffer.get(), static_cast<std::int32_t>(out));
        if (slot >= 0) {
          g_session_messages.scriptSlot = slot;
          Script_CallFunction(0, "gsCallProcess", {0, 0, 123, 456});
        }
      }
    }
  }
  State_SetServerFlags(static_cast<std::int32_t>(State_GetServerFlags() | kServerFlagScript));
  return 0;
}

int Msg_OnServerScriptOff(const uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 4, false)) return 0;
  if (LoadLe32(payload) != 0) return 0;
  State_SetServerFlags(static_cast<std::int32_t>(State_GetServerFlags() & ~kServerFlagScript));
  if (Menu_Get(kAssistantMenu)) Menu_Close(kAssistantMenu);
  return 0;
}
