#pragma once
// Least stand-ins of two world-scene services the engine's controls rely on, until the world
// scene lands: the mouse pointer object's process function and the clipboard paste.

#include <cstdint>

#include "engine/objects/scene_object.h"

// Process function of the mouse pointer object: each frame marks the topmost control under
// the pointer (the newest hit rectangle there) with the per-frame mouse bits. The pointer
// object goes on a plane above every control so that it runs after they registered.
void World_PointerProc(SceneObject* object, std::int32_t flags);

// The clipboard's text in Big5, or null when it has none. Unless `always` is set, only while
// V was pressed this frame with a Ctrl key held. The text stays valid until the next call.
const char* Win_Util_PasteClipboard(std::int32_t always);

// 1 while the HUD hides the interface (the stand-in's flag, set by tests).
std::int32_t Hud_IsInterfaceHidden();
void Hud_StandinSetInterfaceHidden(std::int32_t hidden);
