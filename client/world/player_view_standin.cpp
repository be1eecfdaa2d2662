// Least world-scene services (see player_view_standin.h); weak, so the real world scene
// replaces them wherever it is linked. The player's id and object are the game state's (see
// character_creation.cpp); the setter here writes them there for tests.

#include "client/world/player_view_standin.h"

#include <cstring>

#include "client/tables/game_state.h"
#include "client/world/scene_runner.h"
#include "client/world/world.h"
#include "engine/platform/neighbour_calls.h"



// The player lives in the game state's own record; a test without one gets it allocated.
void World_StandinSetPlayer(ObjectHandle handle, std::int32_t id) {
  if (State_GetGameState() == nullptr) Tbl_LoadPlayersTable(nullptr);
  GameState* state = State_GetGameState();
  state->own.head.objectHandle = static_cast<std::int32_t>(handle);
  state->own.head.id = id;
}
// The stage and frame delta are the scene runner's; tests set them there.
void World_StandinSetStage(std::int32_t stage) { World_GetSceneState().currentScene = stage; }
void World_StandinSetFrameDelta(std::int32_t ms) { World_SetFrameDeltaForTest(static_cast<std::uint32_t>(ms)); }
void World_StandinReset() {
  World_GetSceneState().currentScene = 0;
  World_SetFrameDeltaForTest(16);
  if (GameState* state = State_GetGameState()) {
    state->own.head.objectHandle = 0;
    state->own.head.id = 0;
  }
}
