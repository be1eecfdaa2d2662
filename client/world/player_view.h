#pragma once
// The world-scene services that the client utilities and the history records read (the
// player, the camera, the frame time, the stage being run), gathered for their callers; the
// scene runner and the game state answer them. Tests and tools set them through the
// *ForTest calls (defined with the scene runner).

#include <cstdint>

#include "engine/objects/scene_object.h"

// The own character's id and object handle (from the game state's own record).
ObjectHandle World_GetPlayerHandle();
std::int32_t World_GetPlayerId();
std::int32_t World_GetStageCode();
std::int32_t Win_View_GetCameraX();
std::int32_t Win_View_GetCameraY();
std::int32_t World_GetFrameDelta();
std::int32_t World_PlaneOfY(std::int32_t y);

// Writes the own id and handle into the game state (allocating it when there is none).
void World_SetPlayerForTest(ObjectHandle handle, std::int32_t id);
void World_SetStageForTest(std::int32_t stage);
void World_SetFrameDeltaForTest(std::uint32_t ms);
void World_ResetPlayerViewForTest();
