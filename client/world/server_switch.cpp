// The server switch's state machine (see server_switch.h).

#include "client/world/server_switch.h"

#include <cstring>
#include <string>

#include "client/net/dispatch.h"
#include "client/net/message.h"
#include "client/net/session.h"
#include "client/tables/client_flags.h"
#include "client/tables/game_state.h"
#include "client/world/scene_calls.h"
#include "client/world/scene_runner.h"
#include "engine/platform/format_keys.h"

void State_SetGameTime(std::int32_t value, std::int32_t fromClock);
void Msg_SendAnnouncement();

namespace {

// The defaults are the reset state. The serial is drawn at login and reused for the character
// check, so both replies are matched against the same number.
struct SwitchState {
  std::int32_t phase = server_switch::kConnect;
  std::int32_t countdown = 0;
  std::uint32_t serial = 0;
};
SwitchState g_switch;

// The record's address, cut at its 24 bytes whether or not the server terminated it.
std::string Address(const ServerSwitchRecord& r) {
  std::size_t n = 0;
  while (n < sizeof r.address && r.address[n] != '\0') ++n;
  return std::string(r.address, n);
}

// kGivenUp has no case in the step function, so the machine rests there until
// World_ResetServerSwitch.
void GiveUp(std::int32_t reason) {
  Net_Disconnect();
  Net_LoseConnection(reason);
  g_switch.phase = server_switch::kGivenUp;
}

// Reads the record afresh on each attempt, so a retry uses whatever address and port it holds by
// then.
bool Connect() {
  const ServerSwitchRecord& r = *Msg_GetWorldEntryRecord();
  return Net_Connect(Address(r).c_str(), r.port) != 0;
}

// Copies the word out because a payload pointer need not be aligned for a 32-bit read.
std::int32_t ServerSwitchWord(const std::uint8_t* data, int at) {
  std::int32_t v;
  std::memcpy(&v, data + at, 4);
  return v;
}

void SendLogin() {
  using namespace server_switch;
  App_SetStateFlags(client_state::kWarnOnConnectionLoss);
  g_switch.serial = Net_NextSerial();
  // The reply is registered before the message goes out, so that even a quick answer is expected
  // when it arrives.
  Net_ExpectReply(0, kLoginReply, g_switch.serial, 1);
  const std::uint32_t handshake = qv::keys::kGameLoginConstant;
  Net_SendMessage(0, g_switch.serial, kLoginCode, &handshake, 4, 0);
  g_switch.phase = kWaitLogin;
}

void OnLoginReply(const std::uint8_t* data, int length) {
  using namespace server_switch;
  // Here a zero word means accepted, the opposite of the check reply, where zero is the refusal.
  if (length != 4 || ServerSwitchWord(data, 0) != 0) {
    GiveUp(0);
    return;
  }
  Net_ExpectReply(0, kCheckReply, g_switch.serial, 1);
  std::int32_t request[2] = {State_GetCurrentCharId(), Msg_GetWorldEntryRecord()->ticket};
  Net_SendMessage(0, g_switch.serial, kCheckCode, request, sizeof request, 0);
  g_switch.phase = kWaitCheck;
}

void OnCheckReply(const std::uint8_t* data, int length) {
  using namespace server_switch;
  CheckUidReply reply{};
  if (length != static_cast<int>(sizeof reply)) {
    GiveUp(0);
    return;
  }
  std::memcpy(&reply, data, sizeof reply);
  if (reply.accepted == 0) {
    GiveUp(0);
    return;
  }
  // Without a game state these words are dropped, but the switch still goes on to the scene.
  if (GameState* g = State_GetGameState()) {
    std::memcpy(&g->signalForce, &reply.signalForce, 4);
    auto* bytes = reinterpret_cast<std::uint8_t*>(g);
    std::memcpy(&g->warSwitch, &reply.war1, 4);
    // A fixed byte offset into GameState: a change to that struct's layout must keep it in step.
    // The offset is odd, so the word is written with memcpy rather than through an int pointer.
    std::memcpy(bytes + 115663, &reply.war2, 4);
  }
  State_SetGameTime(reply.gameTime, 0);
  Msg_SendAnnouncement();
  const ServerSwitchRecord& r = *Msg_GetWorldEntryRecord();
  World_SetEntryPosition(r.entryX, r.entryY);
  World_RequestScene(r.scene, r.scene);
  g_switch.phase = kDone;
  State_LeaveTempStage();
}

}  // namespace

void World_ResetServerSwitch() { g_switch = SwitchState{}; }

// Handles one phase per call; a new phase is first acted on in the next call. kDone and kGivenUp
// reach the default case and do nothing.
void World_StepServerSwitch() {
  using namespace server_switch;
  if (!(ClientStateFlags & client_state::kInWorld)) return;
  const std::uint8_t* data = nullptr;
  int length = 0;
  switch (g_switch.phase) {
    case kConnect:
      App_ClearStateFlags(client_state::kWarnOnConnectionLoss);
      Net_Disconnect();
      if (Connect()) {
        g_switch.phase = kWaitConnected;
        g_switch.countdown = kConnectFrames;
      } else {
        g_switch.phase = kRetry;
      }
      break;
    case kWaitConnected:
      if (Net_IsConnected()) {
        SendLogin();
      } else if (--g_switch.countdown <= 0) {
        // Net_LoseConnection disconnects by itself, so this path ends just as GiveUp(23) does.
        Net_LoseConnection(23);
        g_switch.phase = kGivenUp;
      }
      break;
    case kWaitLogin: {
      const int r = Net_PollReply(0, kLoginReply, &data, &length, 60);
      // A negative poll result ends the switch, 0 keeps waiting, and a positive one has filled
      // data and length.
      if (r < 0) GiveUp(23);
      else if (r > 0) OnLoginReply(data, length);
      break;
    }
    case kWaitCheck: {
      const int r = Net_PollReply(0, kCheckReply, &data, &length, 90);
      if (r < 0) GiveUp(23);
      else if (r > 0) OnCheckReply(data, length);
      break;
    }
    // A refused Connect gets two more tries, one a step: kConnect fails to kRetry, kRetry to
    // kLastRetry, and a third failure gives up with reason 0.
    case kRetry:
    case kLastRetry:
      if (Connect()) {
        g_switch.phase = kWaitConnected;
        g_switch.countdown = kConnectFrames;
      } else if (g_switch.phase == kRetry) {
        g_switch.phase = kLastRetry;
      } else {
        GiveUp(0);
      }
      break;
    default:
      break;
  }
}

std::int32_t World_GetServerSwitchPhase() { return g_switch.phase; }
std::int32_t World_GetServerSwitchCountdown() { return g_switch.countdown; }
std::uint32_t World_GetServerSwitchSerial() { return g_switch.serial; }
