// The own character's eight-gates state (see eight_gates_state.h).

#include "client/world/eight_gates_state.h"

namespace {

// Stores the gate levels, flag and seconds in one record behind plain getters and setters, with
// level access range-checked, so a bad index reads 0 and a bad write is dropped.
struct OwnEightGates {
  std::int8_t levels[kEightGatesKinds][kEightGatesPerKind] = {};
  std::uint8_t flag = 0;
  std::uint32_t seconds = 0;
};
OwnEightGates g_eightGates;

// Kinds count from 1 and gates from 0: kind 5, gate 7 is levels[4][7], the last cell, while kind 0
// would index before the array.
bool EightGateInRange(std::int32_t kind, std::int32_t gate) {
  return kind >= 1 && kind <= kEightGatesKinds && gate >= 0 && gate < kEightGatesPerKind;
}

}  // namespace

std::uint8_t World_GetEightGatesLevel(std::int32_t kind, std::int32_t gate) {
  return EightGateInRange(kind, gate) ? static_cast<std::uint8_t>(g_eightGates.levels[kind - 1][gate]) : 0;
}

void World_SetEightGatesLevel(std::int32_t kind, std::int32_t gate, std::int8_t level) {
  if (EightGateInRange(kind, gate)) g_eightGates.levels[kind - 1][gate] = level;
}

std::uint8_t World_GetEightGatesFlag() { return g_eightGates.flag; }
void World_SetEightGatesFlag(std::uint8_t flag) { g_eightGates.flag = flag; }
std::uint32_t World_GetEightGatesSeconds() { return g_eightGates.seconds; }
void World_SetEightGatesSeconds(std::uint32_t seconds) { g_eightGates.seconds = seconds; }
void World_ResetEightGates() { g_eightGates = OwnEightGates{}; }
