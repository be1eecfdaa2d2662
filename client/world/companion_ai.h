#pragma once
// The companion-unit AI: the player's own soldiers follow in formation, pick and share targets,
// attack, cast their special attacks, heal and cure themselves or their comrades, flee when hurt
// and return to the player. The unit state machine calls World_RunCompanionAi every frame for
// each own soldier; a step sets the soldier's next unit state (60 attack, 70 cast) or sends walk
// and cast requests. The soldier AI mode (0..5) picks the "ai" record that tunes it.
//
// The player's own soldiers are the ones the soldier list of the game state (filled by the
// server's 4094 and 4095) names by id: World_FindSoldierByObject (world_services.h) finds an
// object's place there and World_GetSoldierAiState (orders.h) its SoldierAiState, both defined
// here. Each own soldier keeps its SoldierAiState in the game state; the scene start clears
// them all (World_ClearSoldierFightStates). Main thread only.

#include <cstdint>

#include "engine/objects/scene_object.h"

struct SoldierAiState;

void World_RunCompanionAi(SceneObject* soldier, std::int32_t soldierId);
// The index 0..9 of a soldier record of the game state, -1 for any other pointer.
std::int32_t World_GetSoldierIndex(const void* soldierRecord);
void World_ClearSoldierFightStates();
// The character code whose record describes an own soldier (its card's, its list entry's or its
// body code); 0 for a character that is not one of the player's soldiers.
std::int32_t World_GetSoldierCharacterCode(SceneObject* soldier);
// The soldier's formation point: the formation slot's offset (128 pixels across, 64 down per
// step) from the player, or the player's position when the slot has none.
void World_SoldierFormationPoint(std::int32_t slot, std::int32_t* x, std::int32_t* y);
