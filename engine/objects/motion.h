#pragma once
// Motion and animation of scene objects, and the 256-step direction arithmetic.
//
// An object moves by itself when its process function calls Obj_UpdateMotion (flat) or
// Obj_UpdateMotion3D (with a height) once per frame; the motion words of the record say what
// to do (velocity, glide, speed ramps, axis acceleration, homing, orbit, zoom, pulse, hide,
// animation). Directions are 8-bit: 0 = +x, 64 = +y (down), 128 = -x, 192 = -y. Positions,
// speeds and zooms are 16.16 fixed point unless a function says pixels.
//
// Per-frame motion uses integer tables and 16.16 arithmetic only; the floating-point square
// roots and arc tangents run for glides, Obj_MoveToward and aiming. Main thread only; the
// pure helpers keep no state and may be called from anywhere.

#include <cstdint>

#include "engine/objects/scene_object.h"

struct ShapeImage;

// Motion flags (SceneObject::motionFlags).
enum : uint32_t {
  kMotionActive = 0x80000000u,    // x, y follow the base
  kMotionVelocity = 0x1u,
  kMotionRampUp = 0x8u,
  kMotionRampDown = 0x10u,
  kMotionAccelX = 0x20u,
  kMotionAccelY = 0x40u,
  kMotionHoming = 0x80u,
  kMotionOrbit = 0x100u,
  kMotionGlide = 0x1000u,
  kMotionAnimLoop = 0x2000u,
  kMotionAnimPingPong = 0x4000u,
  kMotionAnimLoopBackward = 0x8000u,
  kMotionAnimOnce = 0x10000u,
  kMotionAnimOnceBackward = 0x20000u,
  kMotionZoomIn = 0x40000u,
  kMotionZoomOut = 0x80000u,      // with kMotionZoomPulse: the shrinking half
  kMotionZoomPulse = 0x100000u,
  kMotionInvisible = 0x200000u,
  kMotion3D = 0x400000u,
  kMotionHoming3D = 0x800000u,
  kMotionGlide3D = 0x1000000u,
  kMotionAccelZ = 0x2000000u,
};

// The 16.16 velocity record: x and y velocity with the fractions carried between frames, and
// for 3D motion the z pair. The flat calls use the first four words only.
struct MotionVector {
  int32_t vx = 0, xFraction = 0;
  int32_t vy = 0, yFraction = 0;
  int32_t vz = 0, zFraction = 0;
};

// ---- tables ----
const int32_t* Obj_CosineTable();  // 256 entries, round(65536 cos(2 pi k / 256))
const int32_t* Obj_SineTable();    // 256 entries
// 67 entries: the sentinel before, tangent[0..63], the two sentinels after (index -1 is [0]).
const uint32_t* Obj_TangentTable();

// ---- setters ----
void Obj_SetMotionFlags(SceneObject* obj, uint32_t bits);
void Obj_ClearMotionFlags(SceneObject* obj, uint32_t bits);  // 0x100 also zeroes the orbit offsets
SceneObject* Obj_ResolveHandle(ObjectHandle handle);
void Obj_InitMotion(SceneObject* obj);
void Obj_SetMotionVector(SceneObject* obj, int32_t direction, int32_t speed);  // -1 keeps
void Obj_SetSpeed(SceneObject* obj, int32_t speed);
void Obj_SetDirection(SceneObject* obj, int32_t direction);
int32_t Obj_GetSpeed(const SceneObject* obj);
int32_t Obj_GetDirection(const SceneObject* obj);
void Obj_UpdateVelocity(SceneObject* obj);    // fractions cleared
void Obj_UpdateVelocityXY(SceneObject* obj);  // fractions kept
void Obj_SetSpeedRampUp(SceneObject* obj, int32_t step, int32_t limit);
void Obj_SetSpeedRampDown(SceneObject* obj, int32_t step, int32_t limit);
void Obj_SetMoveX(SceneObject* obj, int32_t step, int32_t limit);
void Obj_SetMoveY(SceneObject* obj, int32_t step, int32_t limit);
void Obj_SetMoveZ(SceneObject* obj, int32_t step, int32_t limit);
void Obj_StartGlide(SceneObject* obj, int32_t targetX, int32_t targetY, int32_t maxSpeed, int32_t shift);
int Obj_IsNotGliding(const SceneObject* obj);
void Obj_StartHoming(SceneObject* obj, const SceneObject* target, int32_t speed, int32_t direction,
                     int32_t turnLimit, int32_t period);
void Obj_StartOrbit(SceneObject* obj, int32_t radius, int32_t angle, int32_t step);  // -1 keeps
void Obj_PlaceOnOrbit(SceneObject* obj, int32_t radius, int32_t angle);             // -1 keeps
void Obj_SetOrbitRadius(SceneObject* obj, int32_t radius);
void Obj_SetOrbitShift(SceneObject* obj, int32_t shiftX, int32_t shiftY);
void Obj_SetOrbitAngle(SceneObject* obj, int32_t angle);
void Obj_SetOrbitSpeed(SceneObject* obj, int32_t step);
int32_t Obj_AddOrbitSpeed(SceneObject* obj, int32_t delta);  // the new step, not below 0
int32_t Obj_GetOrbitRadius(const SceneObject* obj);
int32_t Obj_GetOrbitAngle(const SceneObject* obj);
void Obj_SetBasePosition(SceneObject* obj, int32_t x, int32_t y);
void Obj_MoveBasePosition(SceneObject* obj, int32_t dx, int32_t dy);
void Obj_StartZoomIn(SceneObject* obj, int32_t start, int32_t step, int32_t target);
void Obj_StartZoomOut(SceneObject* obj, int32_t start, int32_t step, int32_t target);
// The pulse: counter in the low 16 bits of the zoom target word, reload (2 x frames) in the high.
void Obj_StartZoomTo(SceneObject* obj, int32_t start, int32_t step, int32_t frames);
int Obj_IsZooming(const SceneObject* obj);
void Obj_SetInvisible(SceneObject* obj, int on);
void Obj_SetMotion3D(SceneObject* obj, int32_t direction, int32_t speed, int32_t elevation);  // -1 keeps
void Obj_SetElevation(SceneObject* obj, int32_t elevation);
void Obj_UpdateVelocity3D(SceneObject* obj);
void Obj_UpdateVelocity3DKeep(SceneObject* obj);
void Obj_AimAt3D(SceneObject* obj, int32_t targetX, int32_t targetY, int32_t targetHeight, int32_t speed);
void Obj_StartGlide3D(SceneObject* obj, int32_t targetX, int32_t targetY, int32_t targetHeight,
                      int32_t maxSpeed, int32_t shift);
void Obj_StartHoming3D(SceneObject* obj, const SceneObject* target, int32_t speed, int32_t angle,
                       int32_t turnLimit, int32_t reserved, int32_t period);

// ---- animation ----
void Obj_SetAnimation(SceneObject* obj, int32_t shape, int32_t count, int32_t delay);
void Obj_AnimLoop(SceneObject* obj);
void Obj_AnimPingPong(SceneObject* obj);
void Obj_AnimOnce(SceneObject* obj);
void Obj_AnimLoopBackward(SceneObject* obj);
void Obj_AnimOnceBackward(SceneObject* obj);
void Obj_SetLastFrame(SceneObject* obj);
void Obj_RestartAnimation(SceneObject* obj);
// One frame tick each: 1 at the end of a cycle (or of a one-shot), else 0.
int Obj_AnimLoopStep(SceneObject* obj);
int Obj_AnimPingPongStep(SceneObject* obj);
int Obj_AnimLoopBackwardStep(SceneObject* obj);
int Obj_AnimOnceStep(SceneObject* obj);
int Obj_AnimOnceBackwardStep(SceneObject* obj);

// ---- per frame ----
// 0 when the motion flags are 0; non-zero when an animation step reports the end of a cycle
// or of a one-shot; otherwise 0.
int32_t Obj_UpdateMotion(SceneObject* obj);
void Obj_UpdateMotion3D(SceneObject* obj);

// ---- geometry ----
int32_t Obj_Direction256(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t Obj_MirrorDirectionVertical(int32_t d);
int32_t Obj_MirrorDirectionHorizontal(int32_t d);
int32_t Obj_TurnToward(int32_t current, int32_t target, int32_t limit);
int32_t Obj_InCircle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t r);
int32_t Obj_InDiamond(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t r);
int32_t Obj_Distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t Obj_AddCapped(int32_t a, int32_t b, int32_t limit);
int32_t Obj_SubFloored(int32_t a, int32_t b, int32_t limit);
void Obj_PolarToXY(int32_t distance, int32_t direction, int32_t* dx, int32_t* dy);
void Obj_PolarToXYZ(int32_t distance, int32_t direction, int32_t elevation, int32_t* dx, int32_t* dy,
                    int32_t* dz);
int32_t Obj_StepToward(int32_t x, int32_t y, int32_t targetX, int32_t targetY, int32_t snap,
                       int32_t maxStep, int32_t* nx, int32_t* ny);
int32_t Obj_MoveToward(int32_t x, int32_t y, int32_t targetX, int32_t targetY, int32_t speed,
                       int32_t shift, int32_t* nx, int32_t* ny);
int32_t Obj_MoveTowardEighth(int32_t x, int32_t y, int32_t targetX, int32_t targetY, int32_t speed,
                             int32_t* nx, int32_t* ny);
int32_t Obj_GlideToward(MotionVector* velocity, int32_t x, int32_t y, int32_t targetX, int32_t targetY,
                        int32_t maxSpeed, int32_t shift, int32_t* nx, int32_t* ny);
// Speeds in whole pixels; 0 on arrival (closer than 3).
int32_t Obj_GlideTowardPixels(int32_t x, int32_t y, int32_t targetX, int32_t targetY, int32_t maxSpeed,
                              int32_t shift, int32_t* nx, int32_t* ny);
// The sum of the ground and height speeds used; 0 once both are within 3.
int32_t Obj_GlideToward3D(MotionVector* velocity, int32_t x, int32_t y, int32_t height, int32_t targetX,
                          int32_t targetY, int32_t targetHeight, int32_t maxSpeed, int32_t shift,
                          int32_t* nx, int32_t* ny, int32_t* nheight);
void Obj_VelocityFromDirection(int32_t direction, int32_t speed, MotionVector* velocity);
void Obj_AdvanceVelocity(MotionVector* velocity, int32_t* dx, int32_t* dy);
void Obj_VelocityFromAngles(int32_t direction, int32_t speed, int32_t elevation, MotionVector* velocity);
void Obj_AdvanceVelocity3D(MotionVector* velocity, int32_t* dx, int32_t* dy, int32_t* dz);
void Obj_ClearVector(MotionVector* velocity);    // the flat 16 bytes
void Obj_ClearVector3D(MotionVector* velocity);  // all 24 bytes
int32_t Obj_OrbitStep(int32_t angle, int32_t radius, int32_t step, int32_t* x, int32_t* y);
int32_t Obj_OrbitStepFine(int32_t angle16, int32_t radius, int32_t step, int32_t* x, int32_t* y);
void Obj_RotateVectorBy(int32_t x, int32_t y, int32_t c, int32_t s, int32_t out[2]);
void Obj_RotateVector(int32_t x, int32_t y, int32_t angle, int32_t out[2]);
// A new image (Plat_Alloc block holding header, runs and pixels; free with Plat_Free unless
// it was stored in `slot`), or null when the runs pass the room for header and rows.
ShapeImage* Shape_CreateRotated(int32_t angle, int32_t width, int32_t height, int32_t pitch,
                                const uint16_t* pixels, int32_t pivotX, int32_t pivotY,
                                uint16_t keyColour, int32_t slot);
int32_t Obj_Ratio16(int32_t a, int32_t b);  // 0 for b = 0
int32_t Obj_Distance16(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t Obj_SpeedToArrive(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t frames);
