// Least form of the world message the server switch sends once it is through until the world
// messages land: the announcement goes out as an empty 91-byte record. Weak, so the real
// definition replaces it.

#include <cstdint>

#include "client/net/message.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void Msg_SendAnnouncement() {
  const std::uint8_t record[91] = {};
  Net_SendMessage(0, 0, 3151, record, sizeof record, 0);
}
