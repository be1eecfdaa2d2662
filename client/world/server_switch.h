#pragma once
// The server switch: when the game server changes (message 4006 keeps the switch record), the
// own character's process steps through a small state machine once a frame while client state
// flag 0x2000 is set: connect to the record's address, log in with 3001 (reply 4001), check the
// character with 3002 (reply 4002), then request the record's scene at its entry position.
// Every failure ends in phase 1000 with the connection-lost notice (reason 23 for time-outs and
// connection failures, 0 for refusals). Main thread only.

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// The 44-byte payload of 4006, as its handler keeps it.
struct ServerSwitchRecord {
  std::int32_t ticket;  // sent back in 3002
  std::int32_t scene;
  std::int32_t entryX;
  std::int32_t entryY;
  char address[24];     // NUL-terminated
  std::int32_t port;
};
// The 24-byte reply 4002.
struct CheckUidReply {
  std::int32_t accepted;  // non-zero: the character may enter
  std::int32_t signalForce;
  std::int32_t unused;
  std::int32_t war1;
  std::int32_t war2;
  std::int32_t gameTime;
};
#pragma pack(pop)
static_assert(sizeof(ServerSwitchRecord) == 44 && offsetof(ServerSwitchRecord, address) == 16 &&
              offsetof(ServerSwitchRecord, port) == 40);
static_assert(sizeof(CheckUidReply) == 24 && offsetof(CheckUidReply, gameTime) == 20);

namespace server_switch {
inline constexpr std::int32_t kConnect = 0;
inline constexpr std::int32_t kWaitConnected = 1;
inline constexpr std::int32_t kWaitLogin = 2;
inline constexpr std::int32_t kWaitCheck = 3;
inline constexpr std::int32_t kRetry = 50;
inline constexpr std::int32_t kLastRetry = 51;
inline constexpr std::int32_t kDone = 100;
inline constexpr std::int32_t kGivenUp = 1000;
inline constexpr std::int32_t kConnectFrames = 3600;
inline constexpr std::int32_t kLoginCode = 3001;
inline constexpr std::int32_t kCheckCode = 3002;
inline constexpr std::int32_t kInitReadyCode = 3003;
inline constexpr std::int32_t kLoginReply = 4001;
inline constexpr std::int32_t kCheckReply = 4002;
}  // namespace server_switch

// The switch record kept by the 4006 handler (never null).
ServerSwitchRecord* Msg_GetWorldEntryRecord();

// Phase := 0 (the own character's first frame does this).
void World_ResetServerSwitch();
// One step of the switch; does nothing unless client state flag 0x2000 is set.
void World_StepServerSwitch();
std::int32_t World_GetServerSwitchPhase();
std::int32_t World_GetServerSwitchCountdown();
std::uint32_t World_GetServerSwitchSerial();
