#pragma once
// Hit rectangles: the screen rectangles that objects register while the frame is processed,
// used for mouse picking and collision tests. The frame list is emptied at the start of every
// frame and queried newest first, so the object processed last (drawn on top) is found first.
// The priority list is kept sorted by priority, highest first. Each list remembers where its
// last query stopped so that the Next forms continue from there. Main thread only.

#include <cstdint>

struct SceneObject;

struct HitRectY {
  int32_t y1 = 0, y2 = 0;          // inclusive rows
  SceneObject* owner = nullptr;
};

struct HitRect {
  int32_t x1 = 0, x2 = 0;          // inclusive columns
  HitRectY* yPart = nullptr;
  HitRect* newer = nullptr;
  HitRect* older = nullptr;
};

struct PriorityRect {
  int32_t x1 = 0, x2 = 0;
  HitRectY* yPart = nullptr;
  PriorityRect* previous = nullptr;  // higher priority
  PriorityRect* next = nullptr;      // lower or equal priority
  int32_t priority = 0;
};

// ---- the frame's hit-rectangle list ----
int Obj_InitHitRects(int32_t maximumObjects);
void Obj_FreeHitRects();
void Obj_ClearHitRects();
int32_t Obj_GetHitRectCount();
HitRect* Obj_PushHitRect(SceneObject* owner, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
HitRect* Obj_AddHitRect(SceneObject* obj);
HitRect* Obj_AddHitRectAt(SceneObject* obj, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2);
HitRect* Obj_FindHitRect(const SceneObject* obj);
HitRect* Obj_FindNextHitRect(const SceneObject* obj);
HitRect* Obj_FindHitRectOffset(const SceneObject* obj, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2);
HitRect* Obj_FindNextHitRectOffset(const SceneObject* obj, int32_t dx1, int32_t dy1, int32_t dx2,
                                   int32_t dy2);
HitRect* Obj_FindHitRectAt(int32_t x, int32_t y, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2);
HitRect* Obj_FindNextHitRectAt(int32_t x, int32_t y, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2);
SceneObject* Obj_HitRectOwner(const HitRect* entry);
void Obj_RemoveHitRect(HitRect* entry);

// ---- the priority rectangle list ----
int Obj_InitPriorityRects(int32_t n);
void Obj_FreePriorityRects();
int32_t Obj_GetPriorityRectCount();
void Obj_ClearPriorityRects();
PriorityRect* Obj_AddPriorityRect(int32_t priority, SceneObject* owner, int32_t x1, int32_t y1, int32_t x2,
                                  int32_t y2);
PriorityRect* Obj_AddPriorityRectAt(int32_t priority, SceneObject* obj, int32_t dx1, int32_t dy1, int32_t dx2,
                                    int32_t dy2);
PriorityRect* Obj_AddPriorityRectOfObject(int32_t priority, SceneObject* obj);
PriorityRect* Obj_FindPriorityRect(const SceneObject* obj);
PriorityRect* Obj_FindNextPriorityRect(const SceneObject* obj);
PriorityRect* Obj_FindPriorityRectOffset(const SceneObject* obj, int32_t dx1, int32_t dy1, int32_t dx2,
                                         int32_t dy2);
PriorityRect* Obj_FindNextPriorityRectOffset(const SceneObject* obj, int32_t dx1, int32_t dy1, int32_t dx2,
                                             int32_t dy2);
PriorityRect* Obj_FindPriorityRectAt(int32_t x, int32_t y, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2);
PriorityRect* Obj_FindNextPriorityRectAt(int32_t x, int32_t y, int32_t dx1, int32_t dy1, int32_t dx2,
                                         int32_t dy2);
SceneObject* Obj_PriorityRectOwner(const PriorityRect* entry);
void Obj_RemovePriorityRect(PriorityRect* entry);
