// Scroll bars: a track with a thumb and two arrow buttons, made of four objects in one link
// chain (bar, thumb, back arrow, forward arrow), and the wheel and key scrolling of bars and
// lists.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "engine/objects/control_fields.h"
#include "engine/objects/controls.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/draw_requests.h"
#include "engine/resource/shape_bank.h"

using namespace ctl;

namespace {

// The bar's three companions. A member is null when the chain ends early, and PartsOf then leaves
// the members after it null too, so callers test each one before use.
struct Parts {
  SceneObject* thumb = nullptr;
  SceneObject* back = nullptr;
  SceneObject* forward = nullptr;
};

// The three parts follow the bar in its link chain in creation order.
Parts PartsOf(SceneObject* bar) {
  // Only chain position identifies a part; nothing here checks what the objects are. An object
  // linked in between the bar and its forward arrow would be taken for a part.
  Parts p;
  p.thumb = bar->next;
  p.back = p.thumb ? p.thumb->next : nullptr;
  p.forward = p.back ? p.back->next : nullptr;
  return p;
}

// Valid for the bar and its thumb, where the word is 1 for vertical and 0 for horizontal. The
// arrows use the same word for a number from 0 to 3, so this test gives a wrong answer on them.
bool Vertical(SceneObject* o) { return Orientation(o) != 0; }

// The callback is kept as a 32-bit handle in a data word, because a pointer does not fit there,
// and is resolved again on each use.
ControlCallback BarCallback(SceneObject* bar) { return Obj_CallbackFromHandle(static_cast<uint32_t>(Data5(bar))); }

int32_t Along(SceneObject* bar, int32_t x, int32_t y) { return Vertical(bar) ? y : x; }

// The bar's collision rectangle is the track without the arrows, so its extent along the axis is
// the length the thumb can use. Changing the rectangle therefore changes the scroll geometry.
int32_t TrackLength(SceneObject* bar) {
  return Vertical(bar) ? bar->collideY2 - bar->collideY1 : bar->collideX2 - bar->collideX1;
}
// The collision rectangle is relative to the bar, so the bar's position is added to get a
// coordinate comparable with the pointer. The bar must have been placed for this frame first.
int32_t TrackStart(SceneObject* bar) { return Vertical(bar) ? bar->y + bar->collideY1 : bar->x + bar->collideX1; }

// Position of the bar (or of a part relative to its bar) from the parent and offset words.
void PlaceFromParent(SceneObject* o) {
  SceneObject* parent = Obj_GetParent(o);
  const int32_t off = Offset(o);
  // An object without a parent, or one that is its own parent as a parentless bar is, takes its
  // offset as an absolute position. Without the second test such a bar would add its offset to
  // itself on each call.
  if (parent && parent != o) {
    o->x = parent->x + Obj_OffsetX(off);
    o->y = parent->y + Obj_OffsetY(off);
  } else {
    o->x = Obj_OffsetX(off);
    o->y = Obj_OffsetY(off);
  }
}

// Counter packed as count low 16, reload high 16.
int32_t CounterCount(int32_t c) { return static_cast<int16_t>(static_cast<uint32_t>(c) & 0xFFFFu); }
int32_t CounterReload(int32_t c) { return static_cast<int16_t>(static_cast<uint32_t>(c) >> 16); }
int32_t WithCount(int32_t c, int32_t count) {
  return static_cast<int32_t>((static_cast<uint32_t>(c) & 0xFFFF0000u) | (static_cast<uint32_t>(count) & 0xFFFFu));
}
// Starts the count again from the stored reload value and leaves the reload half as it was.
int32_t Reloaded(int32_t c) { return WithCount(c, CounterReload(c)); }
int32_t MakePair(int32_t count, int32_t reload) {
  return static_cast<int32_t>((static_cast<uint32_t>(reload) << 16) | (static_cast<uint32_t>(count) & 0xFFFFu));
}

// Steps a delay/interval pair; true when the interval ran out this frame.
bool StepRepeat(int32_t& delay, int32_t& interval) {
  // The delay runs down once and then stays at 0 until the caller reloads it, while the interval
  // reloads itself. With pairs of 30 and 6, the first true comes on call 36 and the next ones on
  // calls 42 and 48.
  if (CounterCount(delay) > 0) {
    delay = WithCount(delay, CounterCount(delay) - 1);
    return false;
  }
  const int32_t left = CounterCount(interval) - 1;
  if (left <= 0) {
    interval = Reloaded(interval);
    return true;
  }
  interval = WithCount(interval, left);
  return false;
}

// Builds the four objects, links them, lays them out along one axis and sets the first position
// through Obj_SetScroll. Returns null without a layout or when one of the objects cannot be
// created.
SceneObject* CreateBar(SceneObject* parent, int32_t x, int32_t y, const ScrollBarLayout* layout, bool vertical) {
  if (!layout) return nullptr;
  SceneObject* bar = Obj_Create(0, 0, layout->barDefinition, 0);
  // Each creation is tried only if the one before it succeeded, so a non-null forward arrow proves
  // that all four exist.
  SceneObject* thumb = bar ? Obj_Create(0, 0, layout->thumbDefinition, 0) : nullptr;
  SceneObject* back = thumb ? Obj_Create(0, 0, layout->backArrowDefinition, 0) : nullptr;
  SceneObject* forward = back ? Obj_Create(0, 0, layout->forwardArrowDefinition, 0) : nullptr;
  if (!forward) {
    // The objects are not linked yet at this point, so each one that was created has to be
    // destroyed separately.
    for (SceneObject* o : {back, thumb, bar})
      if (o) Obj_Destroy(o);
    return nullptr;
  }
  // The flag makes the bar begin its own group, so chain walks with the stop argument that start
  // at an earlier object end before it. The thumb and arrows stay unflagged and belong to the
  // bar's group.
  bar->stateFlags |= kObjChainStart;
  Obj_AddToChain(bar, thumb);
  Obj_AddToChain(thumb, back);
  Obj_AddToChain(back, forward);
  if (parent) Obj_AppendLinked(parent, bar, 1);

  int32_t hx = 0, hy = 0, w = 0, h = 0;
  Shape_GetInfo(back->shapeId, &hx, &hy, &w, &h);
  // From here on h is the arrow's size along the scroll axis and w its size across it, for both
  // orientations.
  if (!vertical) std::swap(w, h);
  Offset2(bar) = h;

  const int32_t trackStart = layout->backArrowOffset + layout->arrowPitch;
  // The forward arrow is pushed to the outer end of its pitch. With back offset 0, pitch 16, track
  // 100 and arrow size 14, the track covers 16 to 116 and the arrow starts at 118, ending at 132,
  // one full pitch after the track.
  const int32_t forwardAt = trackStart + layout->track + (layout->arrowPitch - h);
  auto along = [vertical](int32_t a) { return vertical ? Obj_PackOffset(0, a) : Obj_PackOffset(a, 0); };
  Offset(back) = along(layout->backArrowOffset);
  Offset(thumb) = along(trackStart);
  Offset(forward) = along(forwardAt);
  Offset(bar) = Obj_PackOffset(x, y);

  for (SceneObject* arrow : {back, forward}) {
    arrow->collideX1 = arrow->collideY1 = 0;
    arrow->collideX2 = vertical ? w : h;
    arrow->collideY2 = vertical ? h : w;
  }
  if (vertical) {
    bar->collideX1 = 0;
    bar->collideX2 = w;
    bar->collideY1 = trackStart;
    bar->collideY2 = trackStart + layout->track;
  } else {
    bar->collideY1 = 0;
    bar->collideY2 = w;
    bar->collideX1 = trackStart;
    bar->collideX2 = trackStart + layout->track;
  }
  // The thumb is never shown shorter than the bar is wide, which keeps it large enough to grab
  // when the content is very long.
  Data3(thumb) = w;  // minimum shown length
  Obj_SetNameWord(bar, kStep, w);
  Orientation(back) = vertical ? 0 : 2;
  Orientation(forward) = vertical ? 1 : 3;
  for (SceneObject* part : {thumb, back, forward}) {
    if (parent) part->plane = parent->plane;
    Obj_SetParent(part, bar);
  }
  if (parent) bar->plane = parent->plane;
  // A bar without a parent becomes its own parent; PlaceFromParent and the process functions test
  // for this case.
  Obj_SetParent(bar, parent ? parent : bar);

  Orientation(bar) = vertical ? 1 : 0;
  Orientation(thumb) = Orientation(bar);
  Data5(bar) = static_cast<int32_t>(Obj_CallbackHandle(layout->callback));
  // A step below 1 becomes 1, since Obj_SetScroll ignores a step of 0 or less and would keep the
  // word's earlier value.
  const int32_t step = layout->step > 0 ? layout->step : 1;
  Obj_SetNameWord(bar, kStep, step);
  Obj_SetNameWord(bar, kUser, layout->userWord);
  // Set before the Obj_SetScroll call so that the starting position also reaches the creator's
  // word. That word is written on every later Obj_SetScroll, so it must stay valid as long as the
  // bar is in use.
  bar->resultSlot = layout->resultSlot;
  Obj_SetScroll(bar, layout->length, layout->position, layout->page, step, 0);
  return bar;
}

// Moves the bar to a new position through Obj_SetScroll and sends the event.
int32_t MoveTo(SceneObject* bar, int32_t position, int32_t event) {
  // A negative position means "keep the current one" to Obj_SetScroll, so moving back past the
  // start must be turned into 0 here. The upper end is limited by Obj_SetScroll itself.
  Obj_SetScroll(bar, -1, position < 0 ? 0 : position, 0, 0, 0);
  return Send(BarCallback(bar), bar, event);
}

}  // namespace

SceneObject* Obj_CreateScrollBar(SceneObject* parent, int32_t x, int32_t y, const ScrollBarLayout* layout) {
  return CreateBar(parent, x, y, layout, true);
}

SceneObject* Obj_CreateScrollBarH(SceneObject* parent, int32_t x, int32_t y, const ScrollBarLayout* layout) {
  return CreateBar(parent, x, y, layout, false);
}

// Central update for length, position, page and step: stores the new words, limits the position
// and recomputes the thumb's size and place. A negative length or position, or a page or step of 0
// or less, keeps the stored value. Returns the limited position, or the callback's result when
// notify is set and the bar has a callback.
int32_t Obj_SetScroll(SceneObject* bar, int32_t length, int32_t position, int32_t page, int32_t step,
                      int32_t notify) {
  if (length >= 0) Length(bar) = length;
  if (position >= 0) Value(bar) = position;
  if (page > 0) Data3(bar) = page;
  if (step > 0) Obj_SetNameWord(bar, kStep, step);
  length = Length(bar);
  position = Value(bar);
  page = Data3(bar);
  step = Obj_GetNameWord(bar, kStep);

  // Raised only for the calculation; the stored length keeps the real value, which the process
  // function compares with the page to hide the bar.
  if (length < page) length = page;
  int64_t effective = length;
  // Content is rounded up to whole steps so the last partial step can be reached. Length 10 with
  // step 4 counts as 12, so with a page of 4 the last position is 8 instead of 6.
  if (step > 1) effective = (static_cast<int64_t>(length) + step - 1) / step * step;
  if (position > effective - page) position = static_cast<int32_t>(effective - page);
  if (position < 0) position = 0;

  const int32_t track = TrackLength(bar);
  int32_t proportional = 0, shown = 0, offset = 0;
  Parts parts = PartsOf(bar);
  if (track != 0 && effective > 0) {
    // A page above the content would give a thumb past the track; the page is the whole track.
    proportional = static_cast<int32_t>((((static_cast<int64_t>(page) << 16) / effective) * track) >> 16);
    const int32_t minimum = parts.thumb ? Data3(parts.thumb) : 0;
    shown = proportional;
    int32_t usable = track;
    if (shown < minimum) {
      shown = minimum;
      // When the thumb is enlarged to its minimum, the extra length is taken off the travel so the
      // last position still fits. Page 1 of 100 on a track of 100 with minimum 12 leaves 88
      // usable; position 99 then gives offset 87, exactly the room left.
      usable = track - (minimum - proportional);
      if (usable < 0) usable = 0;
    }
    int32_t room = track - shown - 1;
    if (room < 0) room = 0;
    // Both limits matter at the end of the range: track 100, content 20, thumb 25 and position 15
    // give 75, which is cut to 74 so the thumb stays inside the track.
    offset = Length(bar) != 0 ? static_cast<int32_t>(static_cast<int64_t>(usable) * position / effective) : 0;
    if (offset > room) offset = room;
  }
  if (parts.thumb) {
    SceneObject* t = parts.thumb;
    // The thumb keeps both its proportional and its shown length, because dragging needs the
    // difference to reverse the calculation above. A shown length of 0 hides the thumb and turns
    // off the bar's mouse handling.
    Length(t) = proportional;
    Data5(t) = shown;
    Orientation(t) = Orientation(bar);
    t->flags |= kDrawOwnClip;
    Offset2(t) = Vertical(bar) ? Obj_PackOffset(0, offset) : Obj_PackOffset(offset, 0);
  }
  Value(bar) = position;
  if (bar->resultSlot) *bar->resultSlot = position;
  if (notify) {
    if (ControlCallback cb = BarCallback(bar)) return cb(bar, kBarSet);
  }
  return position;
}

// Without this flag the process function hides the bar while the page covers the whole length.
void Obj_SetScrollAlwaysVisible(SceneObject* bar) { bar->stateFlags |= kCtlAlwaysVisible; }

void Obj_HideScrollThisFrame(SceneObject* bar) {
  if (bar == nullptr) return;
  const Parts parts = PartsOf(bar);
  // The next draw pass clears the flag, so a caller that wants the bar to stay hidden must call
  // this each frame.
  for (SceneObject* p : {bar, parts.thumb, parts.back, parts.forward})
    if (p != nullptr) p->stateFlags |= kObjSkipDrawOnce;
}

void Obj_RefreshScroll(SceneObject* bar) {
  if (!bar) return;
  // Passing the bar's own position runs the limits and thumb layout again, which is needed after
  // its words were changed directly. The event follows even if the position stays the same.
  Obj_SetScroll(bar, -1, Value(bar), 0, 0, 0);
  Send(BarCallback(bar), bar, kBarSet);
}

// Scrolls the bar from this frame's wheel movement or key. The sign bit of lines allows keys, and
// its other 31 bits give the rows per wheel notch, with 0 meaning 3. Returns 0 when there is no
// input it handles.
int32_t Obj_ScrollByInput(SceneObject* bar, int32_t lines) {
  if (!bar) return 0;
  int32_t key = 0;
  if (lines < 0) {
    const int32_t frameKey = ctl::FrameKey();
    key = (frameKey >> 8) & 0xFF;
    if (key == 0) key = frameKey & 0xFF;
  }
  const int32_t delta = WheelDelta();
  if (key == 0 && delta == 0) return 0;
  const int32_t room = Length(bar) - Data3(bar);
  // Content shorter than the page leaves nothing to scroll; the negative difference is returned
  // and the bar is not touched.
  if (room < 0) return room;
  int32_t rows = lines & 0x7FFFFFFF;
  if (rows == 0) rows = 3;
  const int32_t notches = delta / 120;
  const int32_t amount = std::abs(notches) * rows;
  // Wheel movement replaces any key and runs through the same cases. A delta of 240 with 3 rows
  // per notch is 2 notches, so position 10 goes back to 4.
  if (delta != 0) key = notches > 0 ? 38 : 40;
  const int32_t position = Value(bar), page = Data3(bar);
  switch (key) {
    case 33: return MoveTo(bar, position - page, kBarPagedBack);
    case 34: return MoveTo(bar, position + page > room ? room : position + page, kBarPagedForward);
    // The jumps to the end and to the start use the notify argument, so the callback receives
    // kBarSet here instead of a paging or stepping event.
    case 35: return Obj_SetScroll(bar, -1, room, 0, 0, 1);
    case 36: return Obj_SetScroll(bar, -1, 0, 0, 0, 1);
    case 38: return MoveTo(bar, position - amount, kBarSteppedBack);
    case 40: return MoveTo(bar, position + amount > room ? room : position + amount, kBarSteppedForward);
    default: return 0;
  }
}

namespace {

bool GiveRowEvents(SceneObject* row, ControlCallback callback) {
  if (!row || !callback) return false;
  // The content event goes first, so the row already shows its new item when the hover is
  // refreshed. False tells the caller that no event was sent.
  callback(row, kRowContentChanged);
  callback(row, kRowRefreshHover);
  return true;
}

void RefreshHoveredRow(SceneObject* first, int32_t row, ControlCallback callback) {
  if (!ctl::KeyboardNavigation()) return;
  // Sent only under keyboard navigation and only to a row that lacks the hover flag.
  SceneObject* hovered = Obj_ListFindRow(first, row);
  if (hovered && !(hovered->stateFlags & kCtlHover) && callback) callback(hovered, kRowRefreshHover);
}

}  // namespace

int32_t Obj_ListWheelScrollNoBar(SceneObject* firstRow, int32_t row, ControlCallback callback) {
  const int32_t notches = WheelDelta() / 120;
  if (notches == 0) return 0;
  // The notch count is cut to 16 bits and the top bit is set, so 3 notches in either direction
  // pass 0x80000003; the direction is chosen by the function called.
  const int32_t n = static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(std::abs(notches) & 0xFFFF));
  SceneObject* target = notches > 0 ? Obj_ListRowBefore(firstRow, row, n) : Obj_ListRowAfter(firstRow, row, n);
  if (GiveRowEvents(target, callback)) return 1;
  RefreshHoveredRow(firstRow, row, callback);
  return 0;
}

int32_t Obj_ListWheelScroll(SceneObject* firstRow, int32_t row, SceneObject* bar, ControlCallback callback) {
  const int32_t notches = WheelDelta() / 120;
  if (notches == 0) return 0;
  if (!bar) return Obj_ListWheelScrollNoBar(firstRow, row, callback);
  int32_t step = Obj_GetNameWord(bar, kStep);
  if (step < 1) step = 1;
  // A list showing more than three steps moves three at a time: step 1 with page 10 moves 3 rows,
  // while page 3 moves 1. Only the sign of the notch count matters here, not its size.
  if (Data3(bar) > 3 * step) step *= 3;
  const int32_t before = Value(bar);
  const int32_t target = notches > 0 ? before - step : before + step;
  Obj_SetScroll(bar, -1, target < 0 ? 0 : target, 0, 0, 0);
  // Compared after Obj_SetScroll has applied its limits, so turning the wheel at either end of the
  // list sends no bar event and just refreshes the hovered row.
  if (Value(bar) != before) {
    Send(BarCallback(bar), bar, kBarSteppedForward);
    if (GiveRowEvents(Obj_ListFindRow(firstRow, row), callback)) return 1;
  }
  RefreshHoveredRow(firstRow, row, callback);
  return 0;
}

// ---- the three process functions ----

void Obj_ProcessScrollBar(SceneObject* bar, int32_t flags) {
  if (static_cast<uint32_t>(flags) & kCtlSkipParts) return;
  if (bar->stateFlags & kObjFirstFrame) {
    bar->stateFlags &= ~kObjFirstFrame;
    PagingDelay(bar) = MakePair(30, 30);
    PagingInterval(bar) = MakePair(6, 6);
  }
  // The mouse bits are copied and then cleared, so each is handled in one frame only; the code
  // below must read s and not the flags word.
  const uint32_t s = bar->stateFlags;
  bar->stateFlags &= ~kCtlMouseBits;
  SceneObject* parent = Obj_GetParent(bar);
  const bool ownParent = !parent || parent == bar;
  Parts parts = PartsOf(bar);
  // Hidden when the parent is skipped this frame, or when everything fits on one page. Returning
  // here also skips the hit rectangle, so a hidden bar adds no area for the mouse.
  if ((!ownParent && (parent->stateFlags & kObjSkipDrawOnce)) ||
      (!(bar->stateFlags & kCtlAlwaysVisible) && Data3(bar) >= Length(bar))) {
    bar->stateFlags |= kObjSkipDrawOnce;
    for (SceneObject* p : {parts.thumb, parts.back, parts.forward})
      if (p) p->stateFlags |= kObjSkipDrawOnce;
    return;
  }
  // Must come before the geometry below, which works from the bar's current x and y.
  PlaceFromParent(bar);
  if ((s & kCtlMouseBits) && !ownParent) Obj_ForwardMouseToParent(bar, s & kCtlMouseBits);

  const bool parentActive = ownParent || (static_cast<uint32_t>(parent->data[3]) & kActiveBit);
  SceneObject* thumb = parts.thumb;
  if (parentActive && thumb && Data5(thumb) != 0) {
    const bool vertical = Vertical(bar);
    const int32_t track = TrackLength(bar), start = TrackStart(bar);
    const int32_t shown = Data5(thumb);
    // Computed from the offset words, since the thumb's own x and y are written by its process
    // function and may not match the bar's new place yet.
    const int32_t thumbX = bar->x + Obj_OffsetX(Offset(thumb)) + Obj_OffsetX(Offset2(thumb));
    const int32_t thumbY = bar->y + Obj_OffsetY(Offset(thumb)) + Obj_OffsetY(Offset2(thumb));
    const int32_t edge = vertical ? thumbY : thumbX;
    const int32_t pointer = Along(bar, PointerX(), PointerY());
    const int32_t page = Data3(bar);
    ControlCallback cb = BarCallback(bar);
    // Mode 0 is idle and 1 drags the thumb. Modes 2 and 3 page a vertical bar back and forward,
    // and 4 and 5 do the same for a horizontal one.
    int32_t& mode = Mode(bar);
    if (mode == 1) {
      if (LeftHeld() || RightHeld()) {
        int32_t p = pointer - (vertical ? ThumbGrabY(bar) : ThumbGrabX(bar));
        if (p < start) p = start;
        if (p > start + track - 1) p = start + track - 1;
        const int32_t length = Length(bar) > page ? Length(bar) : page;
        int32_t reduced = track;
        // Takes off the length added by the minimum, matching the usable travel in Obj_SetScroll,
        // so that dragging and drawing agree.
        if (shown > Length(thumb)) reduced -= shown - Length(thumb);
        const int32_t step = Obj_GetNameWord(bar, kStep);
        int64_t position = 0;
        if (reduced > 0 && length > 0) {
          if (step > 1 && vertical) {
            const int64_t n = (static_cast<int64_t>(length) + step - 1) / step;
            // Rounds to the nearest whole step. With length 20, step 4 and reduced 100 there are 5
            // steps of 20 pixels: pixel 33 gives 8 and pixel 29 gives 7, which the next line
            // lowers to 4.
            position = (static_cast<int64_t>(p - start) + reduced / (2 * n)) * step * n / reduced;
            position -= position % step;
          } else {
            // Adds half a row's pixels before dividing, so the nearest row is chosen. With length
            // 20 and reduced 100, pixel 12 gives row 2 and pixel 13 gives row 3.
            position = (static_cast<int64_t>(p - start) + reduced / (2 * static_cast<int64_t>(length))) * length / reduced;
          }
        }
        Obj_SetScroll(bar, -1, position < 0 ? 0 : static_cast<int32_t>(position), 0, 0, 0);
        Send(cb, bar, kBarThumbDragged);
        // The thumb follows the pointer exactly while it is held.
        int32_t follow = p - start;
        int32_t room = track - shown - 1;
        if (room < 0) room = 0;
        if (follow > room) follow = room;
        if (follow < 0) follow = 0;
        // Must follow Obj_SetScroll and the event, because Obj_SetScroll places the thumb at the
        // rounded position. On release the thumb is set back to that place.
        Offset2(thumb) = vertical ? Obj_PackOffset(0, follow) : Obj_PackOffset(follow, 0);
      } else {
        mode = 0;
        Obj_SetScroll(bar, -1, Value(bar), 0, 0, 0);
        Send(cb, bar, kBarThumbReleased);
      }
    } else if (mode >= 2 && mode <= 5) {
      if (LeftHeld()) {
        if (StepRepeat(PagingDelay(bar), PagingInterval(bar))) {
          const int32_t px = PointerX(), py = PointerY();
          const bool inside = px >= bar->x + bar->collideX1 - 2 && px < bar->x + bar->collideX2 - 2 &&
                              py >= bar->y + bar->collideY1 + 2 && py < bar->y + bar->collideY2 + 2;
          const bool back = mode == 2 || mode == 4;
          // Paging pauses once the thumb reaches the pointer, so holding the button does not carry
          // it past that point or make it swing back and forth.
          if (inside && back && pointer < edge) {
            MoveTo(bar, Value(bar) - page, kBarPagedBack);
          } else if (inside && !back && pointer > edge + shown) {
            MoveTo(bar, Value(bar) + page, kBarPagedForward);
          }
        }
      } else {
        // Both counters restart on release, so the next press waits the full delay before it
        // repeats.
        PagingDelay(bar) = Reloaded(PagingDelay(bar));
        PagingInterval(bar) = Reloaded(PagingInterval(bar));
        mode = 0;
        ctl::HoldPointer(false);
      }
    } else if (mode == 0 && (s & kCtlLeftDown)) {
      if (pointer < edge) {
        mode = vertical ? 2 : 4;
        // The first page moves at once on the press; StepRepeat times the following ones while the
        // button is held.
        MoveTo(bar, Value(bar) - page, kBarPagedBack);
        ctl::HoldPointer(true);
      } else if (pointer > edge + shown) {
        mode = vertical ? 3 : 5;
        MoveTo(bar, Value(bar) + page, kBarPagedForward);
        ctl::HoldPointer(true);
      } else {
        mode = 1;
        // Remembers where inside the thumb it was grabbed; without this the thumb would jump to
        // put its edge under the pointer.
        ThumbGrabX(bar) = PointerX() - thumbX;
        ThumbGrabY(bar) = PointerY() - thumbY;
        Send(cb, bar, kBarThumbGrabbed);
      }
    }
    const int32_t step = Obj_GetNameWord(bar, kStep);
    // Bit 0 of an arrow's value is a request for one step, set by the press and by its repeat. The
    // bar clears it before moving, so each request counts once; if both are set, the back arrow
    // goes first.
    if (parts.back && (Value(parts.back) & 1)) {
      Value(parts.back) &= ~1;
      MoveTo(bar, Value(bar) - step, kBarSteppedBack);
    } else if (parts.forward && (Value(parts.forward) & 1)) {
      Value(parts.forward) &= ~1;
      MoveTo(bar, Value(bar) + step, kBarSteppedForward);
    }
  }
  if (static_cast<uint32_t>(flags) & kCtlFollowParentLevel) FollowParentLevel(bar);
  Obj_AddHitRect(bar);
}

void Obj_ProcessScrollThumb(SceneObject* thumb, int32_t flags) {
  if (thumb->stateFlags & (static_cast<uint32_t>(kObjSkipDrawOnce) | kCtlSkipParts)) return;
  const int32_t shown = Data5(thumb);
  // The call made after queueing draws the end cap over the thumb. It has to be handled before any
  // flag test, because -1 has every bit set.
  if (flags == -1) {
    if (shown != 0)
      Gfx_DrawShape(thumb->flags & kDrawLevel, Obj_GetNameWord(thumb, kCapX), Obj_GetNameWord(thumb, kCapY),
                    thumb->firstShapeId + 1, thumb->plane, thumb->colour);
    return;
  }
  if (thumb->stateFlags & kObjFirstFrame) {
    thumb->stateFlags &= ~kObjFirstFrame;
    // Asks for that second call; without it the end cap would not be drawn.
    thumb->stateFlags |= kObjDrawCall;
    int32_t hx = 0, hy = 0, w = 0, h = 0;
    const int32_t hot = Shape_GetInfo(thumb->firstShapeId + 1, &hx, &hy, &w, &h) ? Obj_PackOffset(hx, hy) : 0;
    Obj_SetNameWord(thumb, kCapHotSpot, hot);
  }
  SceneObject* bar = Obj_GetParent(thumb);
  const int32_t baseX = bar ? bar->x : 0, baseY = bar ? bar->y : 0;
  thumb->x = baseX + Obj_OffsetX(Offset(thumb)) + Obj_OffsetX(Offset2(thumb));
  thumb->y = baseY + Obj_OffsetY(Offset(thumb)) + Obj_OffsetY(Offset2(thumb));
  const int32_t hot = Obj_GetNameWord(thumb, kCapHotSpot);
  if (shown == 0) {
    // An area far outside the screen hides the thumb body when there is no length to show.
    thumb->clipX1 = thumb->clipY1 = -30001;
    thumb->clipX2 = thumb->clipY2 = -30000;
  } else if (Vertical(thumb)) {
    thumb->clipX1 = 0;
    thumb->clipY1 = thumb->y;
    thumb->clipX2 = 30000;
    // The thumb's shape is cut to the shown length, less the cap's hot spot, to leave space for
    // the cap. With y 100, shown 40 and hot spot 6, the body ends at 134 and the cap is drawn at
    // 140.
    thumb->clipY2 = thumb->y + shown - Obj_OffsetY(hot);
    Obj_SetNameWord(thumb, kCapX, thumb->x);
    Obj_SetNameWord(thumb, kCapY, thumb->y + shown);
  } else {
    thumb->clipX1 = thumb->x;
    thumb->clipY1 = 0;
    thumb->clipX2 = thumb->x + shown - Obj_OffsetX(hot);
    thumb->clipY2 = 30000;
    Obj_SetNameWord(thumb, kCapX, thumb->x + shown);
    Obj_SetNameWord(thumb, kCapY, thumb->y);
  }
  if (static_cast<uint32_t>(flags) & kCtlFollowParentLevel) FollowParentLevel(thumb);
}

// Turns button events into the pressed look, the step request and the pointer hold. The pressed
// flag set with the look also drives the repeat in Obj_ProcessArrowButton.
int32_t Obj_ArrowButtonEvent(SceneObject* arrow, int32_t event) {
  auto pressedLook = [arrow] {
    // An arrow with a single frame has no pressed picture, so it is tinted instead, unless its
    // draw flags already carry a level.
    if (arrow->frameCount >= 2) {
      arrow->shapeId = arrow->firstShapeId + 1;
    } else if (!(arrow->flags & kDrawLevel)) {
      arrow->flags |= kDrawHalfTint;
      arrow->colour = 0x4208;
    }
    arrow->stateFlags |= kCtlArrowPressed;
  };
  auto normalLook = [arrow] {
    arrow->shapeId = arrow->firstShapeId;
    arrow->stateFlags &= ~kCtlArrowPressed;
    arrow->flags &= ~kDrawHalfTint;
  };
  switch (event) {
    case kEvtPress:
      pressedLook();
      Value(arrow) |= 1;
      ctl::HoldPointer(true);
      break;
    case kEvtBackOver:
      pressedLook();
      break;
    case kEvtDraggedOut:
      // Leaving the arrow stops the repeat through the cleared flag, but the pointer stays held
      // until the button is released, so coming back can resume it.
      normalLook();
      break;
    case kEvtClick:
    case kEvtReleasedOutside:
      normalLook();
      Data3(arrow) = Reloaded(Data3(arrow));
      ctl::HoldPointer(false);
      break;
    default:
      break;
  }
  return 0;
}

void Obj_ProcessArrowButton(SceneObject* arrow, int32_t flags) {
  if (arrow->stateFlags & (static_cast<uint32_t>(kObjSkipDrawOnce) | kCtlSkipParts)) return;
  if (arrow->stateFlags & kObjFirstFrame) {
    arrow->stateFlags &= ~kObjFirstFrame;
    Obj_SetActive(arrow, 1);
    Data3(arrow) = MakePair(30, 30);
    Data5(arrow) = MakePair(6, 6);
    Obj_ResetInputState(arrow);
  }
  SceneObject* bar = Obj_GetParent(arrow);
  if (bar) {
    arrow->x = bar->x + Obj_OffsetX(Offset(arrow));
    arrow->y = bar->y + Obj_OffsetY(Offset(arrow));
  }
  if (arrow->stateFlags & kCtlArrowPressed) {
    // The request bit is only set here; the bar carries out the step and clears it in its own
    // process function.
    if (StepRepeat(Data3(arrow), Data5(arrow))) Value(arrow) |= 1;
  }
  if (static_cast<uint32_t>(flags) & kCtlFollowParentLevel) FollowParentLevel(arrow);
  if (!bar) return;
  SceneObject* owner = Obj_GetParent(bar);
  const bool ownerActive =
      !owner || owner == bar || (static_cast<uint32_t>(owner->data[3]) & kActiveBit);
  if (!ownerActive) return;
  // The arrow answers to the window holding the bar, which the bar stands in for.
  Obj_SetActive(bar, 1);
  const int32_t savedParent = arrow->data[8];
  // The parent word is swapped for the owner's handle, or 0 without one, and must be restored
  // after the call: the next frame finds the bar through it to place the arrow.
  arrow->data[8] = owner && owner != bar ? static_cast<int32_t>(Obj_GetHandle(owner)) : 0;
  Obj_ProcessButton(arrow, Obj_ArrowButtonEvent);
  arrow->data[8] = savedParent;
  Obj_SetActive(bar, 0);
}

// ---- helpers without a caller in the client ----

void Obj_PlaceScrollArrows(SceneObject* bar, int32_t x, int32_t y, int32_t length, const int32_t* rect) {
  Parts parts = PartsOf(bar);
  if (!parts.back || !parts.forward) return;
  Offset(parts.back) = Obj_PackOffset(x, y);
  Offset(parts.forward) = Vertical(bar) ? Obj_PackOffset(x, y + length) : Obj_PackOffset(x + length, y);
  if (rect) {
    for (SceneObject* a : {parts.back, parts.forward}) {
      a->collideX1 = rect[0];
      a->collideY1 = rect[1];
      a->collideX2 = rect[2];
      a->collideY2 = rect[3];
    }
  }
}

int32_t Obj_ScrollArrowHeld(const SceneObject* bar) {
  Parts parts = PartsOf(const_cast<SceneObject*>(bar));
  // Reports a step request the bar has not taken yet, so it can be 0 while an arrow is still
  // pressed between two repeats.
  return (parts.back && (Value(parts.back) & 1)) || (parts.forward && (Value(parts.forward) & 1)) ? 1 : 0;
}

// Moves the bar and lets its track begin at the bar's own origin, without the space for the back
// arrow. The arrows keep their offsets.
void Obj_SetScrollOrigin(SceneObject* bar, int32_t x, int32_t y) {
  Offset(bar) = Obj_PackOffset(x, y);
  Parts parts = PartsOf(bar);
  if (parts.thumb) Offset(parts.thumb) = 0;
  if (Vertical(bar)) {
    // The far edge is reduced before the near edge is cleared, which keeps the track length: 16 to
    // 116 becomes 0 to 100.
    bar->collideY2 -= bar->collideY1;
    bar->collideY1 = 0;
  } else {
    bar->collideX2 -= bar->collideX1;
    bar->collideX1 = 0;
  }
  Obj_SetScroll(bar, -1, Value(bar), 0, 0, 0);
}
