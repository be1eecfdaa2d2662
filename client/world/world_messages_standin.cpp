// Least form of a world message service the own character's frame runs, until the world
// messages land: nothing queues character-information requests yet, so the per-frame step has
// nothing to send. Weak, so the real definition replaces it.

#include "engine/platform/neighbour_calls.h"

QV_WEAK void Msg_StepCharacterQueries() {}
