#pragma once
// Where the controls keep their words inside a SceneObject, and the frame's input as the
// controls read it. Shared by the control, scroll-bar and edit-box code only.

#include <cstdint>

#include "engine/objects/control_input.h"
#include "engine/objects/controls.h"

namespace ctl {

// Controls are never moved by the motion system, so its words are free for them.
inline int32_t& KindTag(SceneObject* o) { return o->vz; }            // motion word 6
inline int32_t& OwnerWord(SceneObject* o) { return o->step; }        // motion word 9
inline int32_t& CountWord(SceneObject* o) { return o->limit; }       // motion word 10
inline int32_t& EditFocus(SceneObject* o) { return o->limit; }       // motion word 10
inline int32_t& PagingDelay(SceneObject* o) { return o->vx; }        // motion word 2
inline int32_t& PagingInterval(SceneObject* o) { return o->xFraction; }  // motion word 3
inline int32_t& ThumbGrabX(SceneObject* o) { return o->vy; }         // motion word 4
inline int32_t& ThumbGrabY(SceneObject* o) { return o->yFraction; }  // motion word 5
inline int32_t& Caret(SceneObject* o) { return o->glideX; }          // motion word 11
inline int32_t& ScrollStart(SceneObject* o) { return o->glideY; }    // motion word 12
inline int32_t& VisibleWidth(SceneObject* o) { return o->baseX; }    // motion word 13
inline int32_t& MaxLength(SceneObject* o) { return o->baseY; }       // motion word 14
inline int16_t& Selection(SceneObject* o) { return o->direction; }   // motion word 15
inline int32_t& BlinkCounter(SceneObject* o) { return o->spare320; } // motion word 20

inline int32_t CountWordOf(const SceneObject* o) { return o->limit; }

// Name words.
enum : int32_t { kStep = 0, kUser = 1, kCapX = 1, kCapY = 2, kCapHotSpot = 3, kInput = 4, kGrab = 5 };
// Input word bits.
enum : int32_t { kInCaptured = 1, kInDragging = 2, kInHeldSeen = 4, kInRight = 8 };

inline int32_t& Mode(SceneObject* o) { return o->data[0]; }        // obj_Data1
inline int32_t& Value(SceneObject* o) { return o->data[1]; }       // obj_Data2
inline int32_t& Data3(SceneObject* o) { return o->data[2]; }       // obj_Data3
inline int32_t& Length(SceneObject* o) { return o->data[3]; }      // obj_Data4
inline int32_t& Data5(SceneObject* o) { return o->data[4]; }       // obj_Data5
inline int32_t& Orientation(SceneObject* o) { return o->data[5]; } // obj_Data6
inline int32_t& Offset(SceneObject* o) { return o->data[6]; }      // obj_Data7
inline int32_t& Offset2(SceneObject* o) { return o->data[7]; }     // obj_Data8

inline constexpr uint32_t kActiveBit = 0x80000000u;

// ---- the frame's input ----
inline int32_t PointerX() { return FrameInput().pointerX; }
inline int32_t PointerY() { return FrameInput().pointerY; }
inline bool LeftHeld() { return (FrameInput().buttons & 1u) != 0; }
inline bool RightHeld() { return (FrameInput().buttons & 2u) != 0; }
inline int32_t WheelDelta() { return FrameInput().wheel; }

inline int32_t Send(ControlCallback cb, SceneObject* o, int32_t event) { return cb ? cb(o, event) : 0; }

// The parent's translucency, followed by a child that asks for it.
void FollowParentLevel(SceneObject* o);

}  // namespace ctl
