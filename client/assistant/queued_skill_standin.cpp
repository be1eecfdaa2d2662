// Least form of the assistant's queued skill until the assistant lands: nothing is queued.
// Weak, so the real definition replaces it wherever it is linked.

#include "engine/platform/neighbour_calls.h"

QV_WEAK void Assist_RunQueuedSkill() {}
