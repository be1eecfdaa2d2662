#pragma once
// Test hooks of the least world-scene services the script natives call, until the world
// scene lands.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/objects/scene_object.h"

// Back to empty logs, no countdown, no shake and no soldiers.
void World_StandinResetScriptServices();
// The player's soldier list as the least form answers it: these objects, in slot order.
void World_StandinSetSoldiers(const std::vector<ObjectHandle>& soldiers);
// Soldiers known by their ids (looked up through the object's owner).
void World_StandinSetSoldierIds(const std::vector<std::int32_t>& ids);
