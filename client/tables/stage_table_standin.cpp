// Least forms of the game-state helpers the stage table reads, until they land: a forced music
// track that is only stored. Weak, so the real definitions replace them wherever they are linked.

#include "client/tables/stage_table.h"
#include "engine/platform/neighbour_calls.h"

namespace {
std::int32_t g_forcedMusic = 0;
}

QV_WEAK void State_SetForcedMusic(std::int32_t track) { g_forcedMusic = track; }
QV_WEAK std::int32_t State_GetForcedMusic() { return g_forcedMusic; }
