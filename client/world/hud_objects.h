#pragma once
// Callback objects: engine scene objects whose process code 12 calls a function stored in the
// object, the form that windows, their controls, dialogs and HUD overlays take. They live in the
// engine's object pool like every other object, so they run in the engine frame, are ordered by
// plane, are found by handle and go with the pool's reset at every scene start.
//
// The four definitions they are made from (104, 107, 108 and 109, chosen by plane) normally come
// from the game's object definitions; when a data set lacks them (the sample game, tests) they
// are made here with process code 12 and no shape. Main thread only.

#include <cstdint>

#include "engine/objects/scene_object.h"

using HudProcessFn = void (*)(SceneObject* object, std::int32_t flags);

inline constexpr std::int32_t kHudCallbackProcessCode = 12;

// The new object at (x, y) on `plane` with the callback stored and `parent` as its parent (may
// be null), or null when the pool has no free object.
SceneObject* Hud_CreateObject(std::int32_t x, std::int32_t y, SceneObject* parent, std::int32_t plane,
                              HudProcessFn process);
// The definition a callback object on `plane` is made from: below 393 104, 393 and 394 107,
// 395 and 396 108, 397 and above 109.
std::int32_t Hud_CallbackDefinition(std::int32_t plane);
// Process code 12: calls the object's stored callback with the same arguments, when it has one.
void Hud_CallbackProcess(SceneObject* object, std::int32_t flags);
// Makes the callback definitions that the loaded definitions lack; 1 when all four exist after.
std::int32_t Hud_InstallCallbackDefinitions();

// Handles of pool objects (0 for null or an object outside the pool) and back (null once the
// object is gone).
ObjectHandle Hud_GetHandle(const SceneObject* object);
SceneObject* Hud_FromHandle(ObjectHandle handle);
// Destroys the object alone (a window's controls go with Menu_DestroyWindow).
void Hud_DestroyObject(SceneObject* object);

// Whether the HUD hides the interface: 1 while hidden. The HUD keeps the one flag; windows that
// must not show over a hidden interface (the developer console) close when they see it.
std::int32_t Hud_IsInterfaceHidden();
void Hud_SetInterfaceHidden(std::int32_t hidden);
// The server's property entries 44 (in = 1) and 45 (in = 0) slide the HUD's panel group in and
// out: out, the interface counts as hidden until it slides in again.
void Hud_SlidePanels(std::int32_t in);
