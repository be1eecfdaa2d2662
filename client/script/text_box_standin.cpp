// Least stand-in of the notice box until the script host's natives land: the call is recorded.

#include <cstdint>

#include "client/world/session_neighbours.h"
#include "client/world/session_services_standin.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void Native_ShowTextBox(std::int32_t textId, std::int32_t value) {
  World_StandinTextBoxes().push_back({textId, value});
}
