#pragma once
// The scene runner: the outer loop of the main thread. One World_RunScene call (declared in
// world.h with World_RequestScene) enters the scene requested last, runs its inner loop until
// a scene change or quit is requested and the screen fade is idle, and leaves it. Scene 0 is
// the start and login screen, 1..949 world maps, 950..999 special scenes.
//
// Also here: the quit request, the automatic login step that drives the login window, the
// entry position of the own character, the map's backdrop layers, the frame callback slot and
// the leave splash. Main thread only.

#include <cstddef>
#include <cstdint>

#include "client/world/world.h"
#include "engine/objects/scene_object.h"

struct StageRecord;

using WorldFrameFn = void (*)();

// Non-zero (the pending bits) when a quit or scene change is pending; else starts the fade.
std::int32_t World_RequestQuit();
void World_SetRequestedScene(std::int32_t scene, std::int32_t level);
// Kind 1: the login window; kind 2: the login screen's server-group pop-up.
void World_SetLoginWindow(SceneObject* window, std::int32_t kind);
std::int32_t World_GetLoginWindowKind();
// 0 asks for a fresh random delay.
void World_SetAutoLoginTime(std::uint32_t tick);
std::uint32_t World_GetAutoLoginTime();
// 0 in scene 0 and 950..999, else 1.
std::int32_t World_IsInWorldScene();
void World_SetEntryPosition(std::int32_t x, std::int32_t y);
// The pending entry position (then cleared and stored as the own position) when both are >= 0,
// else the own character's stored position.
void World_TakeEntryPosition(std::int32_t* x, std::int32_t* y);
void World_BuildStageLayers(const StageRecord* stage);
// After a level load: the camera bounds of the loaded level.
void World_PrepareLevel();
// The settings a stage record gives the running scene (a `StageRecord`; null changes nothing):
// client state flag 0x4000 set or cleared by the record's floor flag, and the stage picture as
// the draw mask (none when the stage has none).
void World_ApplyStageRecord(const void* record);
void World_PlaceLevelEvents();
ObjectHandle World_GetStageBaseObject();
void World_SetFrameCallback(WorldFrameFn callback);
WorldFrameFn World_GetFrameCallback();
// A tool that drives the client in-process (tools/ui_probe) runs its steps here: called once per
// pass of the inner loop, right after the frame callback, so input it queues reaches the next
// pass. Null (the client's own runs) calls nothing.
void World_SetPassHook(WorldFrameFn hook);
// Runs the pass hook once (loops of their own, like the start screen's, call it each frame).
void World_RunPassHook();
void World_ShowLeaveSplash();
void World_EndLeaveSplash();

// Test support: the runner's state as at process start.
void World_ResetRunnerForTest();
// The current scene's stage code and the last frame delta (ms) the inner loop measured.
std::int32_t World_GetStageCode();
// The entry (level) the current scene was requested with; scripts read it.
std::int32_t World_GetStageEntry();
// The world's two zeroed work buffers (20,000 and 23,200 bytes): World_AllocBootBuffer1/2
// (boot_services.h) make them once; `which` 1 or 2 answers the buffer (null before its
// allocation or for another number) and its size.
std::uint8_t* World_GetBootBuffer(std::int32_t which, std::size_t* size);
std::int32_t World_GetFrameDelta();
void World_SetFrameDeltaForTest(std::uint32_t ms);
