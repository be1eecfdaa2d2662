#pragma once
// Effect objects over the world: the rising damage numbers, script texts, script-driven effect
// sprites (process code 3) and plain animated sprites (process code 5), and the view-range test
// that decides whether something at a world y is close enough to the camera row to be shown.
//
// A damage number is a callback object (hud_objects.h) whose world point is projected every
// frame; it rises 2 pixels a frame for 30 frames and fades out over 16. Numbers know how many
// newer ones exist (a serial per number), so a crowd of hits hides the old ones first. Main
// thread only; the serial counter is process-wide and only grows.

#include <cstdint>

#include "engine/objects/scene_object.h"

// 1 when an effect of `kind` at world y is shown from the current camera row (ranges by kind,
// narrower in wars and side-taking stages); kind 6 is always shown outside a map (stage 0).
std::int32_t World_IsYInViewRange(std::int32_t y, std::int32_t kind);
// The same test for a world point, as the message handlers ask it: only the row counts.
std::int32_t World_IsInViewRange(std::int32_t x, std::int32_t y, std::int32_t kind);
std::int32_t World_IsPointInView(std::int32_t x, std::int32_t y, std::int32_t kind);

// A damage number in digit set `kind` at the world point (x, y, height), drawn from x minus the
// half width, on `plane` (the plane follows the world y afterwards); null when the y is out of
// view range (kind 0) or the pool is full. `text` holds the digits ('0' + n; ':' and the
// following characters are the set's extra frames), at most 15 bytes are kept.
SceneObject* World_ShowDamageNumber(std::int32_t kind, std::int32_t x, std::int32_t y, std::int32_t height,
                                    std::int32_t halfWidth, std::int32_t plane, const char* text);
// The text a damage number shows, its digit set and its serial (tests and the probe).
const char* World_DamageNumberText(const SceneObject* number);
std::int32_t World_DamageNumberKind(const SceneObject* number);
std::int32_t World_DamageNumberSerial(const SceneObject* number);
// The newest serial given out (0 before the first number).
std::int32_t World_NewestDamageSerial();
// Whether the number would be drawn this frame (depth and crowding), without drawing it.
bool World_DamageNumberVisible(const SceneObject* number);

// Object handlers: the damage number's callback, the script text's callback, and process
// codes 3 (script effect sprite) and 5 (animated sprite).
void World_DamageNumberProc(SceneObject* object, std::int32_t flags);
void World_ScriptTextProc(SceneObject* object, std::int32_t flags);
void World_ScriptEffectProc(SceneObject* object, std::int32_t flags);
void World_AnimatedSpriteProc(SceneObject* object, std::int32_t flags);
