// Least forms of the assistant's revive calls until the assistant's settings land: no revive
// delay is set, and the revive request is the resurrection window's own town request.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

void Menu_SendResurrectRequest();

QV_WEAK std::int32_t Assist_GetReviveDelay() { return 0; }
QV_WEAK void Assist_RequestRevive() { Menu_SendResurrectRequest(); }
