/*
 * Carries the behaviour controls share: attachment, the button state machine, dragging, walks over
 * list rows and packed counters. A button's state sits in its state flags, for the frame's mouse
 * bits and its look, and in name word kInput, for a capture that lasts across frames.
 * Obj_ProcessButton takes the mouse bits out of the flags, hands them to the parent, acts on
 * capture or hover, then registers the hit rectangle. The list walks need rows linked in rising
 * row order, ended by a chain start or a plain button.
 */
#include "engine/objects/controls.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/objects/control_fields.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/level_files.h"
#include "engine/resource/shape_bank.h"

using namespace ctl;

namespace {

constexpr int32_t kCallbackSlots = 1024;
// Slots fill from the front and are never freed, so the first empty slot ends a search and a
// handle keeps its meaning once given.
ControlCallback g_callbacks[kCallbackSlots] = {};

bool IsChainStart(const SceneObject* o) { return (o->stateFlags & kObjChainStart) != 0; }
bool IsPlainButton(const SceneObject* o) { return CountWordOf(o) == kPlainButton; }
int32_t RowOf(const SceneObject* o) { return static_cast<int32_t>(static_cast<uint32_t>(o->definition) & 0xFFFFu); }

// The pointer within the control's collision rectangle grown by 2 on every side.
bool PointerInside(const SceneObject* o) {
  // Both edges count as inside: with x 100 and a rectangle from 0 to 20, pointer x 98 to 122 is
  // accepted.
  const int32_t px = PointerX(), py = PointerY();
  return px >= o->x + o->collideX1 - 2 && px <= o->x + o->collideX2 + 2 && py >= o->y + o->collideY1 - 2 &&
         py <= o->y + o->collideY2 + 2;
}

}  // namespace

namespace ctl {
// Copies the level flag and the colour together. When the parent has no level only the flag is
// cleared, and the object's colour stays as it was.
void FollowParentLevel(SceneObject* o) {
  SceneObject* parent = Obj_GetParent(o);
  if (!parent || parent == o) return;
  if (parent->flags & kDrawLevel) {
    o->flags |= kDrawLevel;
    o->colour = parent->colour;
  } else {
    o->flags &= ~kDrawLevel;
  }
}
}  // namespace ctl

// ---- words ----

int32_t Obj_GetNameWord(const SceneObject* obj, int32_t index) {
  int32_t v = 0;
  // The name bytes are used as eight 32-bit words; memcpy avoids any alignment or aliasing demand
  // on them. An index outside 0..7 reads as 0, and the setter ignores it.
  if (index >= 0 && index < 8) std::memcpy(&v, obj->name + 4 * index, 4);
  return v;
}

void Obj_SetNameWord(SceneObject* obj, int32_t index, int32_t value) {
  if (index >= 0 && index < 8) std::memcpy(obj->name + 4 * index, &value, 4);
}

uint32_t Obj_CallbackHandle(ControlCallback callback) {
  if (!callback) return 0;
  for (int32_t i = 0; i < kCallbackSlots; ++i) {
    // The match is tested before the empty slot, so a function already stored gets its old handle
    // back. Handles are the slot number plus one, which leaves 0 free for none.
    if (g_callbacks[i] == callback) return static_cast<uint32_t>(i + 1);
    if (!g_callbacks[i]) {
      g_callbacks[i] = callback;
      return static_cast<uint32_t>(i + 1);
    }
  }
  return 0;
}

ControlCallback Obj_CallbackFromHandle(uint32_t handle) {
  if (handle == 0 || handle > static_cast<uint32_t>(kCallbackSlots)) return nullptr;
  return g_callbacks[handle - 1];
}

// ---- attachment and state ----

SceneObject* Obj_GetParent(const SceneObject* obj) {
  if (!obj || obj->data[8] == 0) return nullptr;
  return Obj_FromHandle(static_cast<ObjectHandle>(obj->data[8]));
}

void Obj_SetParent(SceneObject* obj, SceneObject* parent) {
  if (obj) obj->data[8] = static_cast<int32_t>(Obj_GetHandle(parent));
}

// Changes bit 31 alone; the other 31 bits of the same word hold a length and must survive.
SceneObject* Obj_SetActive(SceneObject* obj, int32_t on) {
  if (!obj) return nullptr;
  uint32_t w = static_cast<uint32_t>(Length(obj));
  w = on ? (w | kActiveBit) : (w & ~kActiveBit);
  Length(obj) = static_cast<int32_t>(w);
  return obj;
}

// An object counts as active only when its own bit and its direct parent's bit are both set.
// Grandparents are not looked at.
int32_t Obj_IsActive(const SceneObject* obj) {
  if (!obj) return 1;
  const SceneObject* parent = Obj_GetParent(obj);
  if (parent && !(static_cast<uint32_t>(parent->data[3]) & kActiveBit)) return 0;
  return (static_cast<uint32_t>(obj->data[3]) & kActiveBit) ? 1 : 0;
}

// Gives the parent's word when there is a parent, so writing through the pointer then affects
// every child that asks Obj_IsActive.
int32_t* Obj_GetActiveWord(SceneObject* obj) {
  if (!obj) return nullptr;
  SceneObject* parent = Obj_GetParent(obj);
  return parent ? &parent->data[3] : &obj->data[3];
}

int32_t* Obj_GetLengthWord(SceneObject* obj) { return obj ? &obj->data[3] : nullptr; }

void Obj_SetKindTag(SceneObject* obj, int32_t tag) { KindTag(obj) = tag; }
int32_t Obj_GetKindTag(const SceneObject* obj) { return obj->vz; }
int32_t Obj_GetControlId(const SceneObject* obj) { return obj->definition; }
uint32_t Obj_GetIdLow(const SceneObject* obj) { return static_cast<uint32_t>(obj->definition) & 0xFFFFu; }
uint32_t Obj_GetIdHigh(const SceneObject* obj) { return static_cast<uint32_t>(obj->definition) >> 16; }
void Obj_SetIdHigh(SceneObject* obj, uint32_t value) {
  obj->definition =
      static_cast<int32_t>((static_cast<uint32_t>(obj->definition) & 0xFFFFu) | ((value & 0xFFFFu) << 16));
}
int32_t Obj_GetValue(const SceneObject* obj) { return obj->data[1]; }
int32_t Obj_GetScrollLength(const SceneObject* obj) { return obj->data[3]; }
int32_t* Obj_GetResultSlot(const SceneObject* obj) { return obj->resultSlot; }

void Obj_SetControlData(SceneObject* obj, int32_t id, int32_t owner, uint32_t colourTable, int32_t* listBase,
                        int32_t count, int32_t* countPointer) {
  obj->definition = id;
  OwnerWord(obj) = owner;
  obj->aux = colourTable;
  obj->listBase = listBase;
  CountWord(obj) = count;
  obj->listCount = countPointer;
}

void Obj_ResetInputState(SceneObject* obj) {
  // Clears the input word, the grab offsets and the two spare words. The right-button mode in the
  // high half of the input word goes too, so it has to be set after this call.
  for (int32_t i = 4; i < 8; ++i) Obj_SetNameWord(obj, i, 0);
}

// Centres a rectangle of the wanted size on the shape, relative to its hot spot; a size of 0 takes
// the shape's own. For a 40 by 20 shape with hot spot 20,10 and a request of 30,0 the result is
// -15,-10 to 15,10.
void Obj_FitHitRectToShape(SceneObject* obj, int32_t width, int32_t height) {
  int32_t hx = 0, hy = 0, sw = 0, sh = 0;
  if (obj->shapeId > 0 && Shape_GetInfo(obj->shapeId, &hx, &hy, &sw, &sh)) {
    if (width == 0) width = sw;
    if (height == 0) height = sh;
    obj->collideX1 = (sw - width) / 2 - hx;
    obj->collideY1 = (sh - height) / 2 - hy;
    obj->collideX2 = obj->collideX1 + width;
    obj->collideY2 = obj->collideY1 + height;
    return;
  }
  // Without a usable shape the rectangle starts at the object's position and is at least one pixel
  // in size.
  obj->collideX1 = 0;
  obj->collideY1 = 0;
  obj->collideX2 = width ? width : 1;
  obj->collideY2 = height ? height : 1;
}

// ---- buttons ----

void Obj_ReleaseInput(SceneObject* obj, ControlCallback callback) {
  // Drops the mouse bits along with hover and pressed. The input word keeps its dragging bit and
  // its high half, so the right-button mode outlives a release.
  obj->stateFlags &= ~0x03860F00u;
  Obj_SetNameWord(obj, kInput, Obj_GetNameWord(obj, kInput) & ~(kInCaptured | kInHeldSeen | kInRight));
  if (callback) {
    callback(obj, kEvtLeave);
    callback(obj, kEvtDraggedOut);
    callback(obj, kEvtReleasedOutside);
  }
}

void Obj_ForwardMouseToParent(SceneObject* obj, uint32_t bits) {
  // Only an active parent takes the bits. It finds them in its own state flags when it is next
  // processed.
  SceneObject* parent = Obj_GetParent(obj);
  if (parent && parent != obj && (static_cast<uint32_t>(parent->data[3]) & kActiveBit))
    parent->stateFlags |= bits | kCtlChildInput;
}

namespace {

// One frame of a captured button: `held` is the capturing button's state, `events` whether the
// drag-out and back-over events are sent, `click` the event of a release on the control.
void CapturedFrame(SceneObject* o, ControlCallback cb, int32_t& input, bool held, bool events, int32_t click) {
  if (held) {
    input |= kInHeldSeen;
    // Pressed follows the pointer while the button is held, so an event goes out only on the frame
    // the pointer crosses the edge.
    if (PointerInside(o)) {
      o->stateFlags |= kCtlHover;
      if (!(o->stateFlags & kCtlPressed)) {
        o->stateFlags |= kCtlPressed;
        if (events) Send(cb, o, kEvtBackOver);
      }
    } else {
      o->stateFlags &= ~kCtlHover;
      if (o->stateFlags & kCtlPressed) {
        o->stateFlags &= ~kCtlPressed;
        if (events) Send(cb, o, kEvtDraggedOut);
      }
    }
    Obj_SetNameWord(o, kInput, input);
    return;
  }
  // A press on frame 1 with the button up on frame 2 only clears kInHeldSeen there; the click is
  // sent on frame 3.
  if (input & kInHeldSeen) {
    // The release is acted on one frame later.
    Obj_SetNameWord(o, kInput, input & ~kInHeldSeen);
    return;
  }
  // Pressed is still set only if the pointer was inside on the last held frame, so this decides
  // between a click and a release outside.
  if (o->stateFlags & kCtlPressed) {
    Send(cb, o, click);
    o->stateFlags &= ~kCtlPressed;
  } else if (events) {
    Send(cb, o, kEvtReleasedOutside);
  }
  Obj_SetNameWord(o, kInput, input & ~kInCaptured);
  // Clears hover without an event, so a pointer still over the control produces kEvtEnter again on
  // a following frame.
  Obj_ReleaseInput(o, nullptr);
}

}  // namespace

void Obj_ProcessButton(SceneObject* obj, ControlCallback callback) {
  // The bits are copied and then cleared, because they describe one frame only; the tests below
  // use the copy.
  const uint32_t s = obj->stateFlags;
  obj->stateFlags &= ~kCtlMouseBits;
  if (s & kCtlMouseBits) Obj_ForwardMouseToParent(obj, s & kCtlMouseBits);

  if (!Obj_IsActive(obj)) {
    // A control that turns inactive in mid-press loses its capture silently: no leave or release
    // event is sent.
    Obj_ReleaseInput(obj, nullptr);
  } else {
    int32_t input = Obj_GetNameWord(obj, kInput);
    // The high half of the input word selects the right-button behaviour: 0 ignores the button, 1
    // sends the full set of events, and other values send only kEvtRightClick.
    const int32_t rightMode = static_cast<int32_t>(static_cast<uint32_t>(input) >> 16);
    if (!(input & kInCaptured)) {
      // The right button is tested first and wins when both go down in the same frame.
      if (s & kCtlRightDown) {
        if (rightMode == 0) {
          Obj_ReleaseInput(obj, nullptr);
        } else {
          obj->stateFlags |= kCtlPressed;
          Obj_SetNameWord(obj, kInput, input | kInCaptured | kInHeldSeen | kInRight);
          if (rightMode == 1) Send(callback, obj, kEvtPress);
        }
      } else if (s & kCtlLeftDown) {
        obj->stateFlags |= kCtlPressed;
        // The word is stored before the callback runs, so the callback already sees the control as
        // captured.
        Obj_SetNameWord(obj, kInput, input | kInCaptured | kInHeldSeen);
        Send(callback, obj, kEvtPress);
      } else if (s & kCtlPointerOver) {
        if (obj->stateFlags & kCtlHover) {
          Send(callback, obj, kEvtStayOver);
        } else {
          obj->stateFlags |= kCtlHover;
          Send(callback, obj, kEvtEnter);
        }
      } else if (obj->stateFlags & kCtlHover) {
        obj->stateFlags &= ~kCtlHover;
        Send(callback, obj, kEvtLeave);
      }
    } else if (input & kInRight) {
      // A capture watches the button that began it, wherever the pointer is; the mouse bits no
      // longer matter until it ends.
      CapturedFrame(obj, callback, input, RightHeld(), rightMode == 1, kEvtRightClick);
    } else {
      CapturedFrame(obj, callback, input, LeftHeld(), true, kEvtClick);
    }
  }

  if (Obj_GetParent(obj)) FollowParentLevel(obj);
  // Done for inactive controls as well, since the activity test above does not return early.
  Obj_AddHitRect(obj);
}

void Obj_ProcessItemButton(SceneObject* obj, ControlCallback callback) {
  // A row past the end of the list is skipped entirely, so it registers no hit rectangle either.
  if (Obj_GetItemIndex(obj) != -1) Obj_ProcessButton(obj, callback);
}

int32_t Obj_TrackDrag(SceneObject* obj) {
  const uint32_t s = obj->stateFlags;
  // Clears the button bits but leaves kCtlPointerOver in place, unlike Obj_ProcessButton.
  obj->stateFlags &= ~0x01860000u;
  int32_t input = Obj_GetNameWord(obj, kInput);
  if (s & kCtlLeftDown) {
    Obj_SetNameWord(obj, kInput, input | kInDragging);
    // Remembers where inside the object it was grabbed, so it does not jump to the pointer.
    Obj_SetNameWord(obj, kGrab, Obj_PackOffset(PointerX() - obj->x, PointerY() - obj->y));
    return 1;
  }
  if (!(input & kInDragging)) return 0;
  if (LeftHeld()) {
    const int32_t grab = Obj_GetNameWord(obj, kGrab);
    // Writes the new place to the offset word, less the camera, and leaves x and y alone. Grabbed
    // at pointer 130 with x 100, the grab is 30; at pointer 150 with camera 20 the offset becomes
    // 100.
    Offset(obj) = Obj_PackOffset(PointerX() - Obj_OffsetX(grab) - Gfx_GetCameraX(),
                                 PointerY() - Obj_OffsetY(grab) - Gfx_GetCameraY());
    return 2;
  }
  Obj_SetNameWord(obj, kInput, input & ~kInDragging);
  return 3;
}

// ---- lists ----

int32_t Obj_GetListCount(const SceneObject* obj) { return obj->listCount ? *obj->listCount : CountWordOf(obj); }

int32_t Obj_GetItemIndex(const SceneObject* obj) {
  // Adds the scroll base to the row on screen: row 3 with base 10 is item 13, which exists when
  // the count is 14 and gives -1 when it is 12.
  int32_t index = RowOf(obj) + (obj->listBase ? *obj->listBase : 0);
  return index < Obj_GetListCount(obj) ? index : -1;
}

SceneObject* Obj_ListFindRow(SceneObject* first, int32_t row) {
  if (!first) return nullptr;
  const int32_t count = Obj_GetListCount(first);
  SceneObject* o = first;
  for (int32_t steps = 0; o && steps < count; ++steps, o = o->next) {
    // The first row may itself be a chain start, so that test applies only to later objects.
    if ((o != first && IsChainStart(o)) || IsPlainButton(o)) return nullptr;
    const int32_t r = RowOf(o);
    if (r == row) return o;
    // Rows are in rising order, so a larger number means the wanted row is absent.
    if (r > row) return nullptr;
  }
  return nullptr;
}

// Steps forward from a row. With 5 rows, two steps from row 3 reach row 4 and then the count: a
// plain walk wraps to the first row, a flagged one stays on row 4. A missing start row or a chain
// that ends early gives null when flagged.
SceneObject* Obj_ListRowAfter(SceneObject* first, int32_t row, int32_t n) {
  if (!first) return nullptr;
  const bool flagged = n < 0;
  const int32_t steps = flagged ? (n & 0xFFFF) : n;
  const int32_t count = Obj_GetListCount(first);
  SceneObject* o = Obj_ListFindRow(first, row);
  if (!o) return flagged ? nullptr : first;
  int32_t index = RowOf(o);
  for (int32_t i = 0; i < steps; ++i) {
    if (index + 1 >= count) return flagged ? o : first;
    SceneObject* next = o->next;
    if (!next || IsChainStart(next) || IsPlainButton(next)) return flagged ? nullptr : first;
    o = next;
    ++index;
  }
  return o;
}

SceneObject* Obj_ListRowBefore(SceneObject* first, int32_t row, int32_t n) {
  if (!first) return nullptr;
  const bool flagged = n < 0;
  const int32_t steps = flagged ? (n & 0xFFFF) : n;
  SceneObject* o = Obj_ListFindRow(first, row);
  if (!o) return flagged ? nullptr : Obj_ListLastRow(first, 0);
  for (int32_t i = 0; i < steps; ++i) {
    // Stepping back from the first row wraps to the last one, or gives null when flagged.
    if (o == first || !o->prev) return flagged ? nullptr : Obj_ListLastRow(first, 0);
    o = o->prev;
  }
  return o;
}

SceneObject* Obj_ListLastRow(SceneObject* first, int32_t mode) {
  if (!first) return nullptr;
  SceneObject* o = first;
  // Mode 0 ends on the last list row within the count. Any other mode instead follows the run of
  // plain buttons directly after the first object.
  if (mode == 0) {
    const int32_t count = Obj_GetListCount(first);
    for (int32_t i = 1; i < count; ++i) {
      SceneObject* next = o->next;
      if (!next || IsChainStart(next) || IsPlainButton(next)) break;
      o = next;
    }
    return o;
  }
  // The guard bounds the walk by the pool's maximum, so a chain linked into a ring cannot loop for
  // ever.
  for (int32_t guard = 0; guard <= Obj_GetMaximum(); ++guard) {
    SceneObject* next = o->next;
    if (!next || IsChainStart(next) || !IsPlainButton(next)) break;
    o = next;
  }
  return o;
}

// ---- counters ----

int32_t Obj_StepCounter(int32_t* counter, int32_t halve) {
  uint32_t c = static_cast<uint32_t>(*counter);
  // The answer is the phase before this step: 1 while bit 31 is clear, 0 while it is set.
  const int32_t result = (c & 0x80000000u) ? 0 : 1;
  int32_t count = static_cast<int16_t>(c & 0xFFFFu) - 1;
  if (count > 0) {
    *counter = static_cast<int32_t>((c & 0xFFFF0000u) | (static_cast<uint32_t>(count) & 0xFFFFu));
    return result;
  }
  const uint32_t reload = (c >> 16) & 0x7FFFu;
  // The count has run out, so the phase flips and the count is reloaded. With reload 10 and halve
  // set, the counter answers 1 for ten calls, then 0 for five.
  const uint32_t phase = (c ^ 0x80000000u) & 0x80000000u;
  int32_t next = static_cast<int32_t>(reload);
  if (halve && phase) next >>= 1;
  *counter = static_cast<int32_t>(phase | (reload << 16) | (static_cast<uint32_t>(next) & 0xFFFFu));
  return result;
}

void Obj_ResetCounter(int32_t* counter) {
  // Clears the phase and restores the full count, so the next step answers 1.
  const uint32_t reload = (static_cast<uint32_t>(*counter) >> 16) & 0x7FFFu;
  *counter = static_cast<int32_t>((reload << 16) | reload);
}

// ---- helpers without a caller in the client ----

int32_t Obj_IsParentActive(const SceneObject* obj) {
  const SceneObject* parent = Obj_GetParent(obj);
  // Without a parent the answer is 0, whereas Obj_IsActive then goes by the object's own bit.
  return parent && (static_cast<uint32_t>(parent->data[3]) & kActiveBit) ? 1 : 0;
}

int32_t Obj_GetParentActiveWord(const SceneObject* obj) {
  const SceneObject* parent = Obj_GetParent(obj);
  return parent ? parent->data[3] : 0;
}

void Obj_SetParentActiveHalf(SceneObject* obj, int32_t value) {
  SceneObject* parent = Obj_GetParent(obj);
  if (!parent) return;
  // Replaces the low half only, so the parent's active bit is preserved.
  parent->data[3] = static_cast<int32_t>((static_cast<uint32_t>(parent->data[3]) & 0xFFFF0000u) |
                                         (static_cast<uint32_t>(value) & 0xFFFFu));
}

int32_t Obj_GetOwnerWord(const SceneObject* obj) { return obj->step; }
uint32_t Obj_GetAuxWord(const SceneObject* obj) { return obj->aux; }
void Obj_SetCountPointer(SceneObject* obj, int32_t* countPointer) { obj->listCount = countPointer; }
int32_t Obj_GetUserWord(const SceneObject* obj) { return Obj_GetNameWord(obj, kUser); }
int32_t Obj_GetPageLength(const SceneObject* obj) { return obj->data[2]; }
int32_t Obj_GetStep(const SceneObject* obj) { return Obj_GetNameWord(obj, kStep); }

int32_t Obj_TakeInputState(SceneObject* obj) {
  const int32_t input = Obj_GetNameWord(obj, kInput);
  // Ends a drag as a side effect; the returned word still shows whether one was under way.
  Obj_SetNameWord(obj, kInput, input & ~kInDragging);
  return input;
}

int32_t Obj_NavKeyInGroups(int32_t groups) {
  const int32_t key = ctl::FrameKey();
  // Bits 8..15 of the key take priority and the low byte is used when they are zero: 0x2500 gives
  // 37, which needs group bit 1, and 0x0020 gives 32, which needs bit 8.
  const int32_t code = (key >> 8) & 0xFF ? (key >> 8) & 0xFF : key & 0xFF;
  switch (code) {
    case 13: case 32: case 141: return groups & 8 ? 1 : 0;
    case 33: case 34: return groups & 2 ? 1 : 0;
    case 35: case 36: return groups & 4 ? 1 : 0;
    case 37: case 38: case 39: case 40: return groups & 1 ? 1 : 0;
    default: return 0;
  }
}

void Obj_DoNothing(SceneObject*, int32_t) {}

// With value 10, step 4, frames 3 and bound 15, the third call moves to 14 and the sixth stops at
// 15 and returns 1.
int32_t Obj_StepValueToward(int32_t* packed, int32_t step, int32_t frames, int32_t bound) {
  if (packed == nullptr) return 0;
  const uint32_t word = static_cast<uint32_t>(*packed);
  const bool down = (word & 0x80000000u) != 0;
  int32_t value = static_cast<int16_t>(word & 0xFFFFu);
  // The value is stored in 16 signed bits, so a bound outside that range could never be reached.
  bound = std::clamp<int32_t>(bound, INT16_MIN, INT16_MAX);
  auto reached = [&] { return down ? value <= bound : value >= bound; };
  uint32_t count = ((word >> 16) & 0x7FFFu) + 1;
  if (static_cast<int32_t>(count) >= frames) {
    count = 0;
    // A value already beyond the bound stays put; without this test the clamp would pull it back.
    if (!reached()) {
      // 64-bit arithmetic lets the most negative step be negated and the sum formed without
      // overflow.
      const int64_t amount = step < 0 ? -static_cast<int64_t>(step) : step;
      value = static_cast<int32_t>(down ? std::max<int64_t>(value - amount, bound) : std::min<int64_t>(value + amount, bound));
    }
  }
  *packed = static_cast<int32_t>((word & 0x80000000u) | ((count & 0x7FFFu) << 16) |
                                 (static_cast<uint32_t>(value) & 0xFFFFu));
  return reached() ? 1 : 0;
}
