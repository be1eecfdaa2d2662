#pragma once
// Controls: the conventions every window, button, list row, scroll bar and edit box of the
// client shares, and the helpers that implement them. A control is a plain SceneObject driven
// by its process function; the helpers read and write only the object's own words, the
// frame's input record and the client state flags, and never allocate.
//
// Words of a control (see the accessors below for the exact places):
//   obj_Data1  scroll bar: mouse mode (0 idle, 1 dragging the thumb, 2..5 paging up, down,
//              left, right); edit box: 1 while the click into it is held
//   obj_Data2  value (button value, bar position; arrows: bit 0 = click flag)
//   obj_Data3  bar: page length; thumb: minimum shown length; arrow: repeat delay counter
//   obj_Data4  bit 31 = active; bar: content length; thumb: proportional length
//   obj_Data5  bar: callback (a handle from Obj_CallbackHandle); thumb: shown length; arrow:
//              repeat interval counter
//   obj_Data6  orientation (1 vertical, 0 horizontal); arrows: kind 0..3
//   obj_Data7  offset from the parent, x high 16 / y low 16, both signed
//   obj_Data8  thumb: offset within the track (packed the same way); bar: arrow length
//   obj_Data9  parent (an ObjectHandle, 0 for a top-level window)
//   definition control id or row number (low 16) and list id or group (high 16)
//   name words 0..7 step, user word / end-cap x, end-cap y, end-cap hot spot, input word,
//              grab offsets, two spare words
// The per-frame mouse bits are set on the topmost control under the pointer by the world's
// pointer object; the helpers clear them after reading. Main thread only.

#include <cstdint>

#include "engine/objects/scene_object.h"

// callback(object, event): button, scroll-bar and list-row events (numbers below).
using ControlCallback = int32_t (*)(SceneObject* object, int32_t event);

// State flag bits of controls (the low bits of the state flags word belong to the kind).
enum : uint32_t {
  kCtlSkipParts = 0x08000000u,      // the scroll bar's process functions skip the object
  kCtlPointerOver = 0x02000000u,    // per frame: the pointer is over the object
  kCtlLeftHeld = 0x01000000u,       // per frame: the left button is held over it
  kCtlRightHeld = 0x00800000u,      // per frame: the right button is held over it
  kCtlLeftDown = 0x00040000u,       // per frame: the left button went down over it
  kCtlRightDown = 0x00020000u,      // per frame: the right button went down over it
  kCtlMouseBits = 0x03860000u,      // the per-frame bits above plus the draw-call bit
  kCtlArrowPressed = 0x00010000u,   // arrow: pressed look on, auto-repeat runs
  kCtlChildInput = 0x00008000u,     // a child received mouse input this frame
  kCtlFollowParentLevel = 0x00001000u,
  kCtlHover = 0x00000800u,
  kCtlPressed = 0x00000400u,
  kCtlAlwaysVisible = 0x00000100u,  // scroll bar shown even when the content fits
};

// Button events.
enum : int32_t {
  kEvtEnter = 1,
  kEvtLeave = 3,
  kEvtPress = 4,
  kEvtClick = 5,
  kEvtBackOver = 6,
  kEvtDraggedOut = 7,
  kEvtReleasedOutside = 8,
  kEvtStayOver = 9,
  kEvtRightClick = 11,
};
// Scroll-bar events.
enum : int32_t {
  kBarSet = 1,
  kBarPagedBack = 2,
  kBarPagedForward = 3,
  kBarSteppedBack = 4,
  kBarSteppedForward = 5,
  kBarThumbDragged = 6,
  kBarThumbGrabbed = 7,
  kBarThumbReleased = 8,
};
// List-row events of the wheel helpers.
enum : int32_t {
  kRowContentChanged = 2,
  kRowRefreshHover = 10,
};

// Count word of an object that is a plain button, never a list row.
inline constexpr int32_t kPlainButton = 0x12345678;

// The creator's description of a scroll bar.
struct ScrollBarLayout {
  int32_t barDefinition = 0;
  int32_t thumbDefinition = 0;
  int32_t backArrowDefinition = 0;     // up or left
  int32_t forwardArrowDefinition = 0;  // down or right
  int32_t arrowPitch = 0;              // arrow length plus the gap to the track
  int32_t backArrowOffset = 0;         // along the bar
  int32_t length = 0;                  // content length
  int32_t position = 0;
  int32_t page = 0;
  int32_t track = 0;                   // track length
  int32_t step = 0;                    // 0 means 1
  ControlCallback callback = nullptr;
  int32_t userWord = 0;
  int32_t* resultSlot = nullptr;       // the creator's word that mirrors the position
};

// ---- words of a control ----
int32_t Obj_GetNameWord(const SceneObject* obj, int32_t index);  // index 0..7
void Obj_SetNameWord(SceneObject* obj, int32_t index, int32_t value);
// Offset words (obj_Data7, obj_Data8): x in the high 16 bits, y in the low 16, both signed.
inline int32_t Obj_PackOffset(int32_t x, int32_t y) {
  return static_cast<int32_t>((static_cast<uint32_t>(x) << 16) | (static_cast<uint32_t>(y) & 0xFFFFu));
}
inline int32_t Obj_OffsetX(int32_t word) { return static_cast<int16_t>(static_cast<uint32_t>(word) >> 16); }
inline int32_t Obj_OffsetY(int32_t word) { return static_cast<int16_t>(static_cast<uint32_t>(word) & 0xFFFFu); }

// Callbacks kept in 32-bit data words go through a table of handles: the same function gets
// the same handle; 0 stands for none (also when the table of 1024 functions is full).
uint32_t Obj_CallbackHandle(ControlCallback callback);
ControlCallback Obj_CallbackFromHandle(uint32_t handle);

// ---- attachment and state ----
SceneObject* Obj_GetParent(const SceneObject* obj);
// Stores the parent (null for a top-level window).
void Obj_SetParent(SceneObject* obj, SceneObject* parent);
SceneObject* Obj_SetActive(SceneObject* obj, int32_t on);
int32_t Obj_IsActive(const SceneObject* obj);  // 1 for null
int32_t* Obj_GetActiveWord(SceneObject* obj);
int32_t* Obj_GetLengthWord(SceneObject* obj);  // null for null
void Obj_SetKindTag(SceneObject* obj, int32_t tag);
int32_t Obj_GetKindTag(const SceneObject* obj);
int32_t Obj_GetControlId(const SceneObject* obj);
uint32_t Obj_GetIdLow(const SceneObject* obj);
uint32_t Obj_GetIdHigh(const SceneObject* obj);
void Obj_SetIdHigh(SceneObject* obj, uint32_t value);
int32_t Obj_GetValue(const SceneObject* obj);
int32_t Obj_GetScrollLength(const SceneObject* obj);
int32_t* Obj_GetResultSlot(const SceneObject* obj);
void Obj_SetControlData(SceneObject* obj, int32_t id, int32_t owner, uint32_t colourTable, int32_t* listBase,
                        int32_t count, int32_t* countPointer);
void Obj_ResetInputState(SceneObject* obj);
void Obj_FitHitRectToShape(SceneObject* obj, int32_t width, int32_t height);

// ---- buttons ----
// The per-frame button state machine; sends the button events to `callback` (may be null)
// and registers the control's hit rectangle.
void Obj_ProcessButton(SceneObject* obj, ControlCallback callback);
void Obj_ProcessItemButton(SceneObject* obj, ControlCallback callback);
void Obj_ReleaseInput(SceneObject* obj, ControlCallback callback);
void Obj_ForwardMouseToParent(SceneObject* obj, uint32_t bits);
// Window dragging: 1 grabbed this frame, 2 dragging, 3 released, 0 otherwise.
int32_t Obj_TrackDrag(SceneObject* obj);

// ---- lists ----
int32_t Obj_GetListCount(const SceneObject* obj);
int32_t Obj_GetItemIndex(const SceneObject* obj);  // -1 past the count
SceneObject* Obj_ListFindRow(SceneObject* first, int32_t row);
// `n` with bit 31 set: flagged walk of the low 16 bits' rows (running past yields no row).
SceneObject* Obj_ListRowAfter(SceneObject* first, int32_t row, int32_t n);
SceneObject* Obj_ListRowBefore(SceneObject* first, int32_t row, int32_t n);
SceneObject* Obj_ListLastRow(SceneObject* first, int32_t mode);

// ---- scroll bars (process codes 13, 14 and 15) ----
SceneObject* Obj_CreateScrollBar(SceneObject* parent, int32_t x, int32_t y, const ScrollBarLayout* layout);
SceneObject* Obj_CreateScrollBarH(SceneObject* parent, int32_t x, int32_t y, const ScrollBarLayout* layout);
int32_t Obj_SetScroll(SceneObject* bar, int32_t length, int32_t position, int32_t page, int32_t step,
                      int32_t notify);
void Obj_SetScrollAlwaysVisible(SceneObject* bar);
// Leaves a bar with its thumb and arrows out of the coming frame's drawing, for a bar that
// another window on the same plane covers: the bar's parts are drawn after every window body there.
void Obj_HideScrollThisFrame(SceneObject* bar);
void Obj_RefreshScroll(SceneObject* bar);
// Wheel (and, with `lines` negative, key) scrolling; the low bits give the rows per notch.
int32_t Obj_ScrollByInput(SceneObject* bar, int32_t lines);
// Wheel over a list; 1 when a row got events 2 and 10.
int32_t Obj_ListWheelScroll(SceneObject* firstRow, int32_t row, SceneObject* bar, ControlCallback callback);
void Obj_ProcessScrollBar(SceneObject* bar, int32_t flags);
void Obj_ProcessScrollThumb(SceneObject* thumb, int32_t flags);
void Obj_ProcessArrowButton(SceneObject* arrow, int32_t flags);
int32_t Obj_ArrowButtonEvent(SceneObject* arrow, int32_t event);
inline constexpr int32_t kProcScrollBar = 13;
inline constexpr int32_t kProcScrollThumb = 14;
inline constexpr int32_t kProcScrollArrow = 15;

// ---- counters: down-count low 16 bits, reload bits 16..30, phase bit 31 ----
int32_t Obj_StepCounter(int32_t* counter, int32_t halve);
void Obj_ResetCounter(int32_t* counter);
inline int32_t Obj_MakeCounter(int32_t count, int32_t reload) {
  return static_cast<int32_t>(((static_cast<uint32_t>(reload) & 0x7FFFu) << 16) | (static_cast<uint32_t>(count) & 0xFFFFu));
}

// ---- helpers without a caller in the client ----
int32_t Obj_IsParentActive(const SceneObject* obj);
int32_t Obj_GetParentActiveWord(const SceneObject* obj);
void Obj_SetParentActiveHalf(SceneObject* obj, int32_t value);
int32_t Obj_GetOwnerWord(const SceneObject* obj);
uint32_t Obj_GetAuxWord(const SceneObject* obj);
void Obj_SetCountPointer(SceneObject* obj, int32_t* countPointer);
int32_t Obj_GetUserWord(const SceneObject* obj);
int32_t Obj_GetPageLength(const SceneObject* obj);
int32_t Obj_GetStep(const SceneObject* obj);
int32_t Obj_TakeInputState(SceneObject* obj);
int32_t Obj_NavKeyInGroups(int32_t groups);
// rect: x1, y1, x2, y2 (null keeps the arrows' rectangles).
void Obj_PlaceScrollArrows(SceneObject* bar, int32_t x, int32_t y, int32_t length, const int32_t* rect);
int32_t Obj_ScrollArrowHeld(const SceneObject* bar);
void Obj_SetScrollOrigin(SceneObject* bar, int32_t x, int32_t y);
int32_t Obj_ListWheelScrollNoBar(SceneObject* firstRow, int32_t row, ControlCallback callback);
void Obj_DoNothing(SceneObject* obj, int32_t flags);
// A value stepping toward a bound: the value in the low 16 bits (signed), a frame count in bits
// 16..30 and the direction in bit 31 (set: downward). Every `frames` calls (every call for 1 or
// less) the value moves by |step| in its direction, never past `bound`. 1 once the value stands
// at the bound (or beyond it in its direction), else 0.
int32_t Obj_StepValueToward(int32_t* packed, int32_t step, int32_t frames, int32_t bound);
inline int32_t Obj_MakeStepValue(int32_t value, bool down) {
  return static_cast<int32_t>((down ? 0x80000000u : 0u) | (static_cast<uint32_t>(value) & 0xFFFFu));
}
inline int32_t Obj_StepValueOf(int32_t packed) { return static_cast<int16_t>(static_cast<uint32_t>(packed) & 0xFFFFu); }
