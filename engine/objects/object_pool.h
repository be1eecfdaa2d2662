#pragma once
// The object pool: one block of scene objects created at engine start-up, the handles that
// survive slot reuse, the 4096 plane lists that order the frame, and the link chains that
// group a window with its controls. Main thread only.

#include <cstdint>

#include "engine/objects/scene_object.h"

inline constexpr int32_t kObjMaxPool = 65535;

// Start-up and shutdown. The process table is kept (not copied); `processCount` bounds the
// codes that select an entry, so an object with a code past the table has no process function.
int Obj_InitPool(int32_t maximum, const ObjectProcessFn* processTable, int32_t processCount);
// The engine start-up's form: the client's process table of kObjClientProcessCodes entries.
inline constexpr int32_t kObjClientProcessCodes = 30;
int Obj_InitPool(int32_t maximum, void* processTable);
void Obj_FreePool();
void Obj_ResetPool();
// Counts every start, reset and free of the pool: a handle kept beside the generation it was
// taken in names nothing once the generation moved on (serials start again with a new pool).
uint32_t Obj_GetPoolGeneration();

int32_t Obj_GetCount();
int32_t Obj_GetMaximum();
ObjectProcessFn Obj_GetProcessFunction(int32_t code);

int32_t Obj_GetSlotIndex(const SceneObject* object);
SceneObject* Obj_GetSlot(int32_t index);

ObjectHandle Obj_GetHandle(const SceneObject* object);
SceneObject* Obj_FromHandle(ObjectHandle handle);
ObjectHandle Obj_CreateHandle(int32_t x, int32_t y, int32_t definition, int atHead);
SceneObject* Obj_DestroyByHandle(ObjectHandle handle);

SceneObject* Obj_Create(int32_t x, int32_t y, int32_t definition, int atHead);
SceneObject* Obj_Destroy(SceneObject* object);
SceneObject* Obj_RestoreObject(const SceneObject* image, int32_t slot);

SceneObject* Obj_FindByName(const char* text);
void Obj_BringToFront(SceneObject* object);
void Obj_BringChainToFront(SceneObject* object);

// Iterates every object in plane order up to lastPlane: cursor 0 starts, a returned cursor
// continues inside the same plane list, −1 continues with the next plane that has a list.
int Obj_EnumPlaneLists(int32_t cursor, int32_t lastPlane, int32_t* nextCursor,
                       SceneObject** object);

// Highest plane that received an object since the last reset.
int32_t Obj_GetHighestPlane();
// First object of a plane list (null for an empty list or a plane outside 0..4095), and the
// object after `object` in its plane list. Used by the frame loop's walks.
SceneObject* Obj_PlaneFirst(int32_t plane);
SceneObject* Obj_PlaneNext(const SceneObject* object);

// Link chains. `stop` makes a walk end before the next object flagged chain start.
void Obj_AddToChain(SceneObject* object, SceneObject* other);
void Obj_AppendLinked(SceneObject* object, SceneObject* other, int stop);
void Obj_MoveLinked(SceneObject* object, int32_t dx, int32_t dy, int stop);
void Obj_DestroyLinked(SceneObject* object, int stop);
SceneObject* Obj_GetChainHead(SceneObject* object);
void Obj_Unlink(SceneObject* object);
void Obj_CutBefore(SceneObject* object);
void Obj_CutAfter(SceneObject* object);
void Obj_SwapChainPlaces(SceneObject* a, SceneObject* b);
SceneObject* Obj_NextChainStart(SceneObject* object);
SceneObject* Obj_PrevChainStart(SceneObject* object);
int32_t Obj_CountFollowers(SceneObject* object);
SceneObject* Obj_FindFollowerWithFlags(SceneObject* object, uint32_t bits, int stop);
SceneObject* Obj_FindPredecessorWithFlags(SceneObject* object, uint32_t bits, int stop);
void Obj_SetFlagsLinked(SceneObject* object, uint32_t bits, int stop);
void Obj_ClearFlagsLinked(SceneObject* object, uint32_t bits, int stop);
void Obj_SetZoomLinked(SceneObject* object, int32_t zoomX, int32_t zoomY, int stop);
void Obj_SetZoomOfChainStarts(SceneObject* object, int32_t zoomX, int32_t zoomY);
void Obj_ClearZoomLinked(SceneObject* object, int stop);
void Obj_ShiftPlaneLinked(SceneObject* object, int32_t fromPlane, int32_t toPlane, int stop);
void Obj_SetStateFlags(SceneObject* object, uint32_t value);
void Obj_RunChainProcess(SceneObject* object, int stop);

// Hit-rectangle list of the frame (created and freed with the pool).
int Obj_InitHitRects(int32_t maximumObjects);
void Obj_FreeHitRects();
