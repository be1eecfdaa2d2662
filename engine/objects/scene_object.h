#pragma once
// The scene object record: every sprite, window, button and effect of the client.
//
// The record keeps the word order of the 32-bit design (404 bytes there). Its head is the draw
// request, so an object is queued as it is. Words that held a pointer there (the two shape
// images, the chain links and the window callback) are pointer-sized typed members here; the
// generic data words stay 32-bit and carry handles where they refer to something. Nothing
// writes this record to a file or the wire.

#include <cstddef>
#include <cstdint>

#include "engine/draw/draw_command.h"

struct SceneObject;

// Per-object callback: the object and its state flags (−1 after a flagged object was queued,
// −3 from the object save reader).
using ObjectProcessFn = void (*)(SceneObject* object, int32_t flags);

// 32-bit reference to an object: slot index in the low 16 bits, serial in the high 16 bits.
using ObjectHandle = uint32_t;

// State flags (the word `stateFlags`) used by the engine. The low 16 bits belong to the kind.
enum : uint32_t {
  kObjLive = 0x80000000u,           // the slot holds an object
  kObjChainStart = 0x40000000u,     // begins a group of its link chain
  kObjFirstFrame = 0x20000000u,     // set at creation; the process function clears it
  kObjSkipDrawOnce = 0x10000000u,   // the next draw pass skips the object and clears it
  kObjDrawCall = 0x00400000u,       // process function called again with −1 after queueing
  kObjScaledWithChain = 0x00200000u,  // position scaled around the chain head when drawn
};

inline constexpr int32_t kPlaneCount = 4096;
inline constexpr int32_t kMaxPlane = kPlaneCount - 1;
inline constexpr int32_t kObjectNameBytes = 32;
inline constexpr int32_t kObjDataWords = 15;

struct SceneObject : DrawCommand {
  int32_t shape2Id = 0;        // second shape used by the two-shape draw effects
  int32_t shapeId = 0;         // current shape; −1 draws nothing
  int32_t firstShapeId = 0;    // first frame of the animation (obj_Shape_Name)
  char name[kObjectNameBytes] = {};  // NUL-terminated (obj_Name)
  int32_t definition = 0;      // template number 0..8999
  int32_t listPlane = 0;       // plane list holding the object; fixed at creation
  SceneObject* prev = nullptr; // link chain
  SceneObject* next = nullptr;
  int32_t processCode = 0;     // low 16 bits index the process table
  int32_t collideX1 = 0, collideY1 = 0, collideX2 = 0, collideY2 = 0;  // relative to x, y
  int16_t framesLeft = 0;      // animation counter
  uint16_t frameCount = 0;     // obj_Shape_Number
  int16_t delayCounter = 0;    // ticks until the next frame change
  int16_t delayReload = 0;     // obj_Shape_Delay
  uint32_t stateFlags = 0;     // obj_Attribute and the kObj* bits
  int32_t score = 0;
  int32_t hitPoints = 0;
  int32_t data[kObjDataWords] = {};  // obj_Data1 .. obj_DataF (data[0] is obj_Data1)
  uint16_t serial = 0;         // 1..65535, checked by ObjectHandle
  uint16_t spare238 = 0;

  // Motion words.
  int32_t homingTarget = 0;    // ObjectHandle of the object homed on
  uint32_t motionFlags = 0;
  int32_t vx = 0, xFraction = 0;
  int32_t vy = 0, yFraction = 0;
  int32_t vz = 0, zFraction = 0;
  int32_t speed = 0;
  int32_t step = 0;            // ramp or axis step; easing shift of glides
  int32_t limit = 0;           // ramp or axis limit; maximum speed of glides
  int32_t glideX = 0, glideY = 0;
  int32_t baseX = 0, baseY = 0;
  int16_t direction = 0;
  int16_t turnLimit = 0;
  int32_t orbitRadius = 0;
  int32_t spare308 = 0;
  uint16_t orbitAngle = 0;
  int16_t orbitStep = 0;
  uint16_t orbitShiftX = 0, orbitShiftY = 0;
  int32_t spare320 = 0;
  int32_t zoomStep = 0;
  int32_t zoomTarget = 0;      // pulse: 16-bit counter, 16-bit reload
  int32_t currentZoomX = 0, currentZoomY = 0;
  int32_t baseHeight = 0;
  int32_t glideHeight = 0;
  uint16_t elevation = 0;
  uint8_t homingCountdown = 0, homingPeriod = 0;
  int32_t spare352[3] = {};
  ObjectProcessFn callback = nullptr;  // called by process code 12
  int32_t spare368 = 0;
  int32_t orbitOffsetX = 0, orbitOffsetY = 0;
  uint8_t spare380[24] = {};

  // Controls (window kit, lists, scroll bars, edit boxes) keep the words they point through
  // here; the 32-bit layout held them in the name field and the motion area.
  int32_t* resultSlot = nullptr;  // scroll bar: the creator's word mirroring the position
  int32_t* listBase = nullptr;    // list row: the word holding the first visible item
  int32_t* listCount = nullptr;   // list row: the word holding the item count
  char* editText = nullptr;       // edit box: the window's text buffer
};

// The draw request is the first base, so a SceneObject* converts to the DrawCommand* at the
// same address.
