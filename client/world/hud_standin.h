#pragma once
// Least stand-in of the HUD's box objects until the world scene lands: objects created with a
// process function on a screen layer, known by handle, run frame by frame by RunFrame.

#include <cstdint>

#include "engine/objects/scene_object.h"

using HudProcessFn = void (*)(SceneObject* object, std::int32_t flags);

SceneObject* Hud_CreateObject(std::int32_t x, std::int32_t y, SceneObject* parent, std::int32_t layer,
                              HudProcessFn process);
ObjectHandle Hud_GetHandle(const SceneObject* object);
// Null once the object is destroyed (or for 0).
SceneObject* Hud_FromHandle(ObjectHandle handle);
void Hud_DestroyObject(SceneObject* object);
// Stand-in only: one frame of every live HUD object (process, then the draw call with -1 for
// objects with kObjDrawCall); makes the next creation fail when `failNext` is set.
void Hud_StandinRunFrame();
void Hud_StandinFailNextCreate();
std::int32_t Hud_StandinLiveCount();
std::int32_t Hud_StandinLayerOf(const SceneObject* object);
