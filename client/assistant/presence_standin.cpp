// Least forms of the assistant's answers to characters entering and leaving the view and to
// bosses in view, until the assistant lands: nothing is tracked. Weak, so the real
// definitions replace them wherever they are linked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK void Assist_OnObjectGone(std::int32_t, std::int32_t) {}
QV_WEAK std::int32_t Assist_EvalTargetWithSkill(std::int32_t) { return 0; }
QV_WEAK void Assist_TrackBoss(std::int32_t) {}
