#pragma once
// Small services the world, the HUD and the window kit share: objects created only while the
// pool has room, the drawing plane of a world y, the projection offset overlays use beside a
// character, centring the camera on an object or a point, the inactivity countdown the scripts
// read (natives 364 and 368), and the rows of the friend list with the partner row. The
// callback objects themselves are hud_objects.h. Main thread only.

#include <cstdint>

#include "engine/objects/scene_object.h"

// The object, or null while the live-object count is not below `limit`.
SceneObject* World_CreateObjectIfFree(std::int32_t x, std::int32_t y, std::int32_t definition, std::int32_t parent,
                                      std::int32_t limit);
// (y - camera y + 4328) / 16 = p: p + 6 for p 4..373, 379 above, 10 below.
std::int32_t World_PlaneOfY(std::int32_t y);
// base + ((d/2 + a - b) * scale >> 16) - ((a/2 + c + d - b) * scale >> 16) - (d/2 + a - b), scale 16.16.
std::int32_t World_ProjectOffset(std::int32_t base, std::int32_t scale, std::int32_t a, std::int32_t b,
                                 std::int32_t c, std::int32_t d);
// Steps the view toward the object (x, y less half its shape's height) or the point: flags bit
// 0x01 jumps; else a speed of flags >> 16 (12 when flags <= 0xFFFF), bit 0x02 the engine's
// move-toward step, otherwise half the way (at most the speed, snapping within 4). 1 once the
// view is at the target.
std::int32_t World_CenterCamera(SceneObject* object, std::int32_t flags);
std::int32_t World_CenterCameraAt(std::int32_t x, std::int32_t y, std::int32_t flags);

// The inactivity countdown: the idle timer (30..119 minutes of calls at 60 a second) at scene 0
// entry, the script timer (40..59) on every world click, while Tab is held and for the assistant.
void World_ResetIdleTimer();
void World_RearmScriptTimer();
std::int32_t World_GetIdleCountdown();
// Native 368: counts down by one while positive and marks the elapsed bit at 0; the count left.
std::int32_t Native_StepCountdown();
// Native 364: 8192 once the countdown elapsed, else 0.
std::int32_t Native_IsCountdownExpired();

// Friend rows: 1..80 the friend entries 0..79, 0 the partner.
std::int32_t World_GetFriendRowId(std::int32_t row);
const char* World_GetFriendRowName(std::int32_t row);
std::int32_t World_GetFriendRowValue(std::int32_t row);
