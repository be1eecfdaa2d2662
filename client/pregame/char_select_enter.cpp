// Character select's enter-the-world chain (see char_select.h): the polled requests that fill
// the game state with the character's records, the move to the game server named by 2043, and
// the scene request for the character's map.

#include <cstddef>
#include <cstring>

#include "client/shell/upper_hooks.h"
#include "client/net/dispatch.h"
#include "client/net/message.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/pregame/char_select.h"
#include "client/pregame/char_select_internal.h"
#include "client/pregame/char_select_neighbours.h"
#include "client/pregame/pregame_messages.h"
#include "client/script/script_vm.h"
#include "client/shell/saved_settings.h"
#include "client/tables/game_state.h"
#include "client/world/world.h"
#include "engine/platform/platform.h"

namespace charsel {

namespace {

// Byte offsets into the block StateBytes() returns, one for each part a reply fills. The army data
// needs three: the first piece, 1654 bytes at 98882, ends at 100536, far short of 114336, while
// the 456 bytes at 114336 end exactly where the channels begin, at 114792.
constexpr std::int32_t kStateOffset = 122840, kSkillsOffset = 10499, kBagOffset = 16054, kStoreOffset = 43654;
constexpr std::int32_t kMissionsOffset = 93222, kArmyBlockOffset = 98882, kArmyRecordsOffset = 114336;
constexpr std::int32_t kArmyChannelsOffset = 114792, kForceOffset = 115651, kWarOffset = 115659;
constexpr std::int32_t kOwnStageOffset = 2511;

// Asks for the game server's address, which comes back as 2043. The password is taken from the
// shared 21-byte buffer, and both the buffer and the encoded message are wiped, the message only
// after Request has read it. A second call therefore needs the buffer filled again.
void SendSecondPasswordRequest() {
  char* buffer = CharSel_GetSecPassBuffer();
  auto m = pregame::EncodeGameServerRequest(CharSel_GetSelectedCharId(), buffer);
  pregame::WipeSecret(buffer, 21);
  Request(2042, 2043, &m, sizeof m);
  pregame::WipeSecret(&m, sizeof m);
}

// Polls the reply of a chain step; answers its bytes once a reply of exactly `bytes` came.
const std::uint8_t* ChainReply(SceneObject* window, std::int32_t code, std::int32_t bytes, std::int32_t timeout,
                               std::int32_t onTimeout) {
  const std::uint8_t* data;
  std::int32_t length;
  // Data and length are set only when Poll answers 1, so the test below checks r before it looks
  // at length.
  const std::int32_t r = Poll(code, &data, &length, timeout);
  if (r == -1) {
    // The step moves here, so callers just break on null: it covers a timeout, a reply still
    // awaited and a reply of the wrong length, and the last two leave the step unchanged.
    Step(window) = onTimeout;
    return nullptr;
  }
  if (r != 1 || length != bytes) return nullptr;
  return data;
}

}  // namespace

// Runs one step per update and never blocks. Each case stores its reply, sends the next request
// and sets the step that polls for it, so only one request of the chain is outstanding and a case
// that breaks early is simply tried again on the next update.
void EnterChain(SceneObject* window, std::int32_t step) {
  const std::uint8_t* d = nullptr;
  switch (step) {
    case CharSel_Enter:
      RequestById(2028, 2033);
      Step(window) = CharSel_WaitRecord;
      break;
    case CharSel_WaitRecord:
      if (!(d = ChainReply(window, 2033, pregame::kCharacterRecordBytes, kReplyTimeout, CharSel_TimedOut))) break;
      State_SetOwnCharacter(d, pregame::kCharacterRecordBytes);
      // The hook's name buffer must hold at least 64 bytes. RecordName yields at most 15 bytes and
      // a terminator, so the 16 copied bytes always end the text. With no buffer the profile load
      // is skipped, but the window title is still set.
      if (char* name = g_UpperHooks.assistCharacterName()) {
        char chosen[16];
        RecordName(d, chosen);
        std::memset(name, 0, 64);
        std::memcpy(name, chosen, sizeof chosen);
        g_UpperHooks.assistLoadProfile(name);
      }
      g_UpperHooks.assistSetWindowTitle();
      RequestById(2241, 2242);
      Step(window) = CharSel_WaitState;
      break;
    case CharSel_WaitState:
      if (!(d = ChainReply(window, 2242, pregame::kStateDataBytes, kReplyTimeout, CharSel_TimedOut))) break;
      PutState(kStateOffset, d, pregame::kStateDataBytes);
      RequestById(2022, 2029);
      Step(window) = CharSel_WaitSkills;
      break;
    case CharSel_WaitSkills:
      if (!(d = ChainReply(window, 2029, pregame::kSkillDataBytes, kReplyTimeout, CharSel_TimedOut))) break;
      PutState(kSkillsOffset, d, pregame::kSkillDataBytes);
      RequestById(2023, 2030);
      Step(window) = CharSel_WaitBag;
      break;
    case CharSel_WaitBag:
      if (!(d = ChainReply(window, 2030, pregame::kBagDataBytes, kReplyTimeout, CharSel_TimedOut))) break;
      PutState(kBagOffset, d, pregame::kBagDataBytes);
      RequestById(2024, 2031);
      Step(window) = CharSel_WaitStore;
      break;
    case CharSel_WaitStore:
      if (!(d = ChainReply(window, 2031, pregame::kStoreDataBytes, kReplyTimeout, CharSel_TimedOut))) break;
      PutState(kStoreOffset, d, pregame::kStoreDataBytes);
      RequestById(2026, 2034);
      Step(window) = CharSel_WaitMissions;
      break;
    case CharSel_WaitMissions:
      if (!(d = ChainReply(window, 2034, pregame::kMissionDataBytes, kReplyTimeout, CharSel_TimedOut))) break;
      PutState(kMissionsOffset, d, pregame::kMissionDataBytes);
      // A character whose army value is 0 skips the 2117 request and goes straight to the address;
      // otherwise the army data is fetched first and WaitExtra sends the password request.
      if (Rd32(StateBytes() + offsetof(GameState, own), charrec::kArmyValue) == 0) {
        SendSecondPasswordRequest();
        Step(window) = CharSel_WaitAddress;
      } else {
        RequestById(2117, 2118);
        Step(window) = CharSel_WaitExtra;
      }
      break;
    case CharSel_WaitExtra:
      if (!(d = ChainReply(window, 2118, pregame::kExtraDataBytes, kReplyTimeout, CharSel_TimedOut))) break;
      // One reply carries three pieces back to back, at bytes 0, 1654 and 2110, 2460 bytes in all.
      PutState(kArmyBlockOffset, d, 1654);
      PutState(kArmyRecordsOffset, d + 1654, 456);
      PutState(kArmyChannelsOffset, d + 1654 + 456, 350);
      // Sets bit 0 in the flags of the player's own army entry and keeps the other bits; without
      // an entry nothing is marked.
      if (std::uint8_t* member = World_FindArmyMember(static_cast<std::int32_t>(CharSel_GetSelectedCharId())))
        Wr32(member, 26, Rd32(member, 26) | 1u);
      SendSecondPasswordRequest();
      Step(window) = CharSel_WaitAddress;
      break;
    case CharSel_WaitAddress: {
      if (!(d = ChainReply(window, 2043, 36, kReplyTimeout, CharSel_TimedOut))) break;
      pregame::GameServerAddress address;
      pregame::DecodeGameServerAddress(d, 36, &address);
      // Kept in the module state because the 3002 check sends it two steps later, when this local
      // address no longer exists.
      GetState().gameServerValue = address.gameServerValue;
      Script_CallFunction(0, "scBB_SetType", {static_cast<std::int32_t>(address.serverType)});
      Net_Disconnect();
      // The range test comes first, so port 0 or 70000 never reaches Net_Connect and the cast to
      // int cannot change the value. A nonzero answer from Net_Connect does not yet mean
      // connected; the next step waits for that.
      if (address.port == 0 || address.port > 65535 || Net_Connect(address.host, static_cast<int>(address.port)) == 0) {
        // The login session is gone: after the answer go back to the login window.
        Box(1, 20073);
        Step(window) = CharSel_LeaveToLogin;
        break;
      }
      // Start of the connection's own time limit, since no reply slot is polled while the socket
      // connects.
      GetState().connectStart = Plat_GetTicks();
      Step(window) = CharSel_WaitGameServer;
      break;
    }
    case CharSel_WaitGameServer:
      if (Net_IsConnected() != 1) {
        // A refused or silent game server: the same answer as an address that cannot be reached.
        const Connection* c = Net_GetDefaultConnection();
        // Not connected and no longer pending means the attempt has ended in failure. A missing
        // networkEvent is not counted as failure; the time limit below covers that case.
        const bool failed = c == nullptr || c->socket < 0 || (c->networkEvent != nullptr && !c->networkEvent->connectPending);
        // Subtracting before the signed cast keeps the elapsed time right when a 32-bit tick
        // counter wraps: from 0xFFFFFF00 to 0x00000100 gives 512. The limit is 30 * 1000 ticks.
        if (failed ||
            static_cast<std::int32_t>(Plat_GetTicks() - GetState().connectStart) >= kReplyTimeout * 1000) {
          Net_Disconnect();
          Box(1, 20073);
          Step(window) = CharSel_LeaveToLogin;
        }
        break;
      }
      {
        const auto m = pregame::EncodeGameLogin();
        Request(3001, 4001, &m, sizeof m);
      }
      Step(window) = CharSel_WaitGameLogin;
      break;
    case CharSel_WaitGameLogin: {
      if (!(d = ChainReply(window, 4001, 4, kReplyTimeout, CharSel_HandshakeTimedOut))) break;
      // Here 0 means accepted, the reverse of the 4002 result in the next step, where 0 means
      // refused.
      if (Rd32(d, 0) != 0) {
        Box(1, 20078);
        Step(window) = CharSel_LeaveToLogin;
        break;
      }
      // Presents the chosen character together with the value 2043 supplied for this server.
      const auto m = pregame::EncodeCheckUid(CharSel_GetSelectedCharId(), GetState().gameServerValue);
      Request(3002, 4002, &m, sizeof m);
      Step(window) = CharSel_WaitCheckUid;
      break;
    }
    case CharSel_WaitCheckUid: {
      if (!(d = ChainReply(window, 4002, 24, kCheckUidTimeout, CharSel_HandshakeTimedOut))) break;
      pregame::CheckUidResult result;
      pregame::DecodeCheckUidResult(d, 24, &result);
      if (result.result == 0) {
        Step(window) = CharSel_Refused;
        break;
      }
      // The clock and both state words are written only after acceptance, so a refused character
      // leaves them as they were. The two offsets are odd, which Wr32 handles by copying bytes.
      State_SetGameTime(static_cast<std::int32_t>(result.serverTime), 1);
      Wr32(StateBytes(), kForceOffset, result.state115651);
      Wr32(StateBytes(), kWarOffset, result.state115659);
      Step(window) = CharSel_EnterMap;
      break;
    }
    case CharSel_EnterMap: {
      // The map number is the 16-bit stage in the game state, so the records must have been stored
      // before this step. It is passed for both scene arguments.
      const std::int32_t map = Rd16(StateBytes(), kOwnStageOffset);
      World_RequestScene(map, map);
      Win_Announcement_SetText(Cfg_GetAnnouncementSlot());
      Step(window) = CharSel_InWorld;
      break;
    }
    // Steps without a case, such as CharSel_InWorld, CharSel_TimedOut and CharSel_LeaveToLogin,
    // change nothing here.
    default:
      break;
  }
}

}  // namespace charsel
