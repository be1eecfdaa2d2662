#pragma once
// Test hooks of the least world-scene services the script natives call, until the world
// scene lands.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/objects/scene_object.h"

// Back to empty logs, no countdown and no shake.
void World_StandinResetScriptServices();
