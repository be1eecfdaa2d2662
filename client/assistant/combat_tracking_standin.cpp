// Least forms of the assistant's combat tracking (who attacks whom, casters of revives), until
// the assistant lands: nothing is tracked. Weak, so the real definitions replace them wherever
// they are linked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK void Assist_NoteAttacker(std::uint32_t, std::int32_t) {}
QV_WEAK void Assist_OnAttackSeen(std::int32_t, std::int32_t) {}
QV_WEAK void Assist_MarkCaster(std::int32_t) {}
