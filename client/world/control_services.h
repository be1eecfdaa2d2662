#pragma once
// The world-scene services the engine's controls rely on, gathered for their callers: the
// clipboard paste (client_files.h), the HUD's hide flag (hud_objects.h) and the pointer
// object's process function (world_cursor.h).

#include <cstdint>

#include "client/world/client_files.h"
#include "client/world/hud_objects.h"  // the HUD's hide flag
#include "client/world/world_cursor.h"
#include "engine/objects/scene_object.h"

