// Least forms of the world message services the server switch uses until the world messages
// land: the switch record is one zeroed record that the 4006 handler (or a test) fills, and the
// announcement goes out as an empty 91-byte record. Weak, so the real definitions replace them.

#include <cstdint>

#include "client/net/message.h"
#include "client/world/server_switch.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK ServerSwitchRecord* Msg_GetWorldEntryRecord() {
  static ServerSwitchRecord record{};
  return &record;
}

QV_WEAK void Msg_SendAnnouncement() {
  const std::uint8_t record[91] = {};
  Net_SendMessage(0, 0, 3151, record, sizeof record, 0);
}
