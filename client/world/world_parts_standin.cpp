// Least forms of the world parts the orders call until they land: no order
// lock, no companion AI. An own soldier's fight state is its slot of the game state's ten.
// Weak, so the real definitions replace them wherever they are linked.

#include "client/tables/game_state.h"
#include "client/world/orders.h"
#include "client/world/world_services.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK SoldierAiState* World_GetSoldierAiState(SceneObject* soldier) {
  std::int32_t index = -1;
  GameState* state = State_GetGameState();
  if (state == nullptr || World_FindSoldierByObject(soldier, &index) == nullptr || index < 0 || index >= 10)
    return nullptr;
  return reinterpret_cast<SoldierAiState*>(state->soldierFightStates[index]);
}
