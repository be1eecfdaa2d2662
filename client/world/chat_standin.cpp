// Least stand-in of the chat frame's formatted line until the chat frame lands: the call is
// recorded so tests can see it.

#include <cstdint>
#include <vector>

#include "client/world/session_neighbours.h"
#include "client/world/session_services_standin.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void Win_Chat_AddFormattedLine(std::uint32_t channelBit, std::int32_t, const char*, std::int32_t textId,
                                       const char*) {
  World_StandinFormattedLines().push_back({static_cast<std::int32_t>(channelBit), textId});
}
