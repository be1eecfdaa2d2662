#pragma once
// The engine's frame: the update pass over every live object, the shade pass, the caller's
// after-process step and the draw pass that queues every visible object; the frame timer that
// paces the client at a fixed rate and lets late frames go undrawn. Main thread only.

#include <cstdint>

#include "engine/objects/scene_object.h"

using FrameAfterProcessFn = void (*)();

// 0 when the frame must not be shown (the shape arena was reset while it was built).
int32_t Obj_RunFrame(int32_t firstPlane, FrameAfterProcessFn afterProcess);
// Draw-only pass of planes 0..lastPlane into another pixel buffer; always 1.
int32_t Obj_DrawPlanes(int32_t lastPlane, void* pixels, int32_t pitch);
// 1 normally; 0 right after a shape-arena reset; 2 after resets in consecutive checks.
int32_t Obj_FrameLoadStatus();
void Obj_NoteShapeArenaReset();
// Back to the start-up state (the load-status word); done by the pool's start-up.
void Obj_ResetFrameState();
// A watcher of the frame's two walks: told the object before its process or draw call runs and
// null once it returned, so a tool can tell which object queued which draw entries (the queue
// fills its command area in order). Null (the start) tells no one.
using ObjVisitWatch = void (*)(const SceneObject* object);
void Obj_SetVisitWatch(ObjVisitWatch watch);

// ---- frame timer ----
std::int32_t Plat_SetFrameRate(std::int32_t rate);
void Plat_ResetFrameTimer();
// 1 when the frame is to be drawn, 0 when it is to be skipped.
int32_t Plat_FrameTimer(int32_t maxLate);
void Plat_WaitFrame();
int32_t Plat_GetCurrentFps();
int32_t Plat_GetLateFrameCount();
int32_t Plat_GetFramePeriod();
