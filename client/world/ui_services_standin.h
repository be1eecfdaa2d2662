#pragma once
// Least stand-ins of world-scene services the engine's controls rely on, until the world
// scene's own land: the clipboard paste and the HUD's hide flag. The pointer object's process
// function is the world cursor's (world_cursor.h).

#include <cstdint>

#include "client/world/client_files.h"
#include "client/world/world_cursor.h"
#include "engine/objects/scene_object.h"


// 1 while the HUD hides the interface (the stand-in's flag, set by tests).
std::int32_t Hud_IsInterfaceHidden();
void Hud_StandinSetInterfaceHidden(std::int32_t hidden);
