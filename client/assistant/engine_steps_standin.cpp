// Least form of the assistant engine's invitation step until its Part lands: no player is
// invited. Weak, so the real step replaces it wherever it is linked.
// (The automatic stall's least form sits with the trade windows.)

#include "client/assistant/engine_steps.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void Assist_AutoPartyInvite(std::int32_t) {}
