/*
 * Keeps two lists of rectangles, one newest first and one by falling priority, and finds the
 * entries that overlap a query rectangle. Both take their entries from arrays of fixed capacity:
 * an add uses the next slot and links it in, and a clear resets the counters. A First query walks
 * from the head and saves the place behind its find, and a Next query goes on from there, so two
 * interleaved searches of one list disturb each other. Init has to run before an add, since a list
 * without arrays has no capacity.
 */
#include "engine/objects/hit_rects.h"

#include <new>
#include <type_traits>

#include "engine/objects/frame_loop.h"
#include "engine/objects/scene_object.h"
#include "engine/platform/zeroed_pages.h"

namespace {

// The lists' arrays are zero pages taken as entries: plain records whose defaults are zero.
static_assert(std::is_aggregate_v<HitRect> && std::is_aggregate_v<PriorityRect> && std::is_aggregate_v<HitRectY>);
// Clear and Free drop entries without running destructors, so an entry must not hold anything that
// needs one.
static_assert(std::is_trivially_destructible_v<HitRect> && std::is_trivially_destructible_v<PriorityRect>);

// Positions and offsets come from scripts; they wrap like the 32-bit arithmetic they model.
inline int32_t Add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// A rectangle in the same absolute coordinates as the entries, with both edges inclusive.
struct Query {
  int32_t x1, y1, x2, y2;
};

template <typename Entry>
inline bool Overlaps(const Entry* e, const Query& q) {
  // Shared edges count as overlap: columns 0..10 and 10..20 meet at 10. The separate y part is
  // read only when the columns already overlap.
  return e->x2 >= q.x1 && q.x2 >= e->x1 && e->yPart->y2 >= q.y1 && q.y2 >= e->yPart->y1;
}

Query ObjectQuery(const SceneObject* o, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2) {
  return {Add(o->x, dx1), Add(o->y, dy1), Add(o->x, dx2), Add(o->y, dy2)};
}

// Entries are taken from preallocated arrays in order; a clear drops them all at once. `Link`
// is the member that leads from an entry to the next one a query walks.
template <typename Entry, Entry* Entry::*Link>
struct RectList {
  Entry* xParts = nullptr;
  HitRectY* yParts = nullptr;
  int32_t capacity = 0;
  int32_t used = 0;        // slots taken since the last clear (removals do not give them back)
  int32_t count = 0;
  Entry* head = nullptr;
  Entry* position = nullptr;  // where the next Next query starts

  // The arrays live on zero pages: all-zero bytes are the entries' default values, and only the
  // entries taken cost memory. The page holders are never destroyed, so a list freed while the
  // program ends finds them still there.
  plat::ZeroedPages* xMemory = nullptr;
  plat::ZeroedPages* yMemory = nullptr;

  // May be called again: it frees the old arrays first, so entry pointers from before are no
  // longer valid. If either allocation fails, both are released and the list stays empty with
  // capacity 0.
  bool Init(int32_t n) {
    Free();
    if (n < 0) n = 0;
    if (!xMemory) xMemory = new (std::nothrow) plat::ZeroedPages;
    if (!yMemory) yMemory = new (std::nothrow) plat::ZeroedPages;
    // A size of 0 still allocates one entry, but capacity stays 0 and Take refuses every add.
    const size_t items = size_t(n > 0 ? n : 1);
    if (!xMemory || !yMemory || !xMemory->Allocate(items * sizeof(Entry), plat::ZeroedPages::Use::kFront) ||
        !yMemory->Allocate(items * sizeof(HitRectY), plat::ZeroedPages::Use::kFront)) {
      Free();
      return false;
    }
    xParts = static_cast<Entry*>(xMemory->data());
    yParts = static_cast<HitRectY*>(yMemory->data());
    capacity = n;
    Clear();
    return true;
  }
  // The page holders themselves are kept, so a later Init can allocate through them again.
  void Free() {
    if (xMemory) xMemory->Free();
    if (yMemory) yMemory->Free();
    xParts = nullptr;
    yParts = nullptr;
    capacity = 0;
    Clear();
  }
  // Slot contents are left as they are; Take resets each slot when it is used again.
  void Clear() {
    used = 0;
    count = 0;
    head = nullptr;
    position = nullptr;
  }
  // The bound is the number of used slots, not the capacity, so a pointer kept across a clear is
  // refused until its slot has been taken again.
  bool Owns(const Entry* e) const { return e && e >= xParts && e < xParts + used; }
  // The first entry overlapping q from `from` on; the next query goes on behind it.
  Entry* Walk(Entry* from, const Query& q) {
    for (Entry* e = from; e; e = e->*Link) {
      if (Overlaps(e, q)) {
        // Saved before the entry is returned, so the next query does not find the same entry
        // twice.
        position = e->*Link;
        return e;
      }
    }
    position = nullptr;
    return nullptr;
  }
  Entry* First(const Query& q) {
    if (!head) {
      position = nullptr;
      return nullptr;
    }
    return Walk(head, q);
  }
  // Uses the query passed in now, not the one given to First. Once a walk has run out it returns
  // null until a new First.
  Entry* Next(const Query& q) { return position ? Walk(position, q) : nullptr; }
  // Fills a slot but does not link it; the caller does that and raises the count. The slot is
  // reset to defaults because it may still hold links from before the last clear. Returns null
  // when the array is full.
  Entry* Take(SceneObject* owner, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (used >= capacity) return nullptr;
    Entry* e = &xParts[used];
    HitRectY* y = &yParts[used];
    ++used;
    *e = Entry{};
    e->x1 = x1;
    e->x2 = x2;
    y->y1 = y1;
    y->y2 = y2;
    y->owner = owner;
    e->yPart = y;
    return e;
  }
};

// The hit list is walked through older, so it runs from the newest entry to the oldest; the
// priority list is walked through next.
RectList<HitRect, &HitRect::older> g_hits;
RectList<PriorityRect, &PriorityRect::next> g_priority;


}  // namespace

// ---- hit-rectangle list ----

// Called by the pool's start-up, which also starts the frame's load status afresh.
int Obj_InitHitRects(int32_t maximumObjects) {
  Obj_ResetFrameState();
  if (maximumObjects < 0) maximumObjects = 0;
  // Allows 500 entries beyond the object count, so 1000 objects give 1500 slots. Removed entries
  // do not return their slot before the next clear.
  return g_hits.Init(maximumObjects + 500) ? 1 : 0;
}
void Obj_FreeHitRects() { g_hits.Free(); }
void Obj_ClearHitRects() { g_hits.Clear(); }
int32_t Obj_GetHitRectCount() { return g_hits.count; }

// Takes absolute corners, with x1 not above x2 and y1 not above y2. The new entry becomes the
// head, so a walk already under way does not meet it.
HitRect* Obj_PushHitRect(SceneObject* owner, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  HitRect* e = g_hits.Take(owner, x1, y1, x2, y2);
  if (!e) return nullptr;
  if (g_hits.head) {
    e->older = g_hits.head;
    g_hits.head->newer = e;
  }
  g_hits.head = e;
  ++g_hits.count;
  return e;
}

HitRect* Obj_AddHitRect(SceneObject* obj) {
  if (!obj) return nullptr;
  return Obj_AddHitRectAt(obj, obj->collideX1, obj->collideY1, obj->collideX2, obj->collideY2);
}
HitRect* Obj_AddHitRectAt(SceneObject* obj, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2) {
  if (!obj) return nullptr;
  Query q = ObjectQuery(obj, dx1, dy1, dx2, dy2);
  return Obj_PushHitRect(obj, q.x1, q.y1, q.x2, q.y2);
}

// Owners are not compared, so an object that has registered its own rectangle can be returned as
// its own hit.
HitRect* Obj_FindHitRect(const SceneObject* obj) {
  if (!obj) return nullptr;
  return g_hits.First(ObjectQuery(obj, obj->collideX1, obj->collideY1, obj->collideX2, obj->collideY2));
}
HitRect* Obj_FindNextHitRect(const SceneObject* obj) {
  if (!obj) return nullptr;
  return g_hits.Next(ObjectQuery(obj, obj->collideX1, obj->collideY1, obj->collideX2, obj->collideY2));
}
HitRect* Obj_FindHitRectOffset(const SceneObject* obj, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2) {
  if (!obj) return nullptr;
  return g_hits.First(ObjectQuery(obj, dx1, dy1, dx2, dy2));
}
HitRect* Obj_FindNextHitRectOffset(const SceneObject* obj, int32_t dx1, int32_t dy1, int32_t dx2,
                                   int32_t dy2) {
  if (!obj) return nullptr;
  return g_hits.Next(ObjectQuery(obj, dx1, dy1, dx2, dy2));
}
HitRect* Obj_FindHitRectAt(int32_t x, int32_t y, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2) {
  return g_hits.First({Add(x, dx1), Add(y, dy1), Add(x, dx2), Add(y, dy2)});
}
HitRect* Obj_FindNextHitRectAt(int32_t x, int32_t y, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2) {
  return g_hits.Next({Add(x, dx1), Add(y, dy1), Add(x, dx2), Add(y, dy2)});
}

SceneObject* Obj_HitRectOwner(const HitRect* entry) {
  return entry && entry->yPart ? entry->yPart->owner : nullptr;
}

// The head has no newer entry and every other linked entry has one, so an entry that is neither
// the head nor has a newer link was removed before.
void Obj_RemoveHitRect(HitRect* entry) {
  // Only an entry of this frame's list, and only once.
  if (!g_hits.Owns(entry) || !(entry == g_hits.head || entry->newer)) return;
  // A walk that would have gone on at this entry goes on at the one behind it.
  if (g_hits.position == entry) g_hits.position = entry->older;
  if (g_hits.head == entry) g_hits.head = entry->older;
  if (entry->newer) entry->newer->older = entry->older;
  if (entry->older) entry->older->newer = entry->newer;
  // With both links cleared a second removal of the same entry fails the check above.
  entry->newer = nullptr;
  entry->older = nullptr;
  --g_hits.count;
}

// ---- priority rectangle list ----

int Obj_InitPriorityRects(int32_t n) {
  if (n < 0) n = 0;
  // Allows 50 entries beyond the requested number.
  return g_priority.Init(n + 50) ? 1 : 0;
}
void Obj_FreePriorityRects() { g_priority.Free(); }
int32_t Obj_GetPriorityRectCount() { return g_priority.count; }
void Obj_ClearPriorityRects() { g_priority.Clear(); }

PriorityRect* Obj_AddPriorityRect(int32_t priority, SceneObject* owner, int32_t x1, int32_t y1, int32_t x2,
                                  int32_t y2) {
  PriorityRect* e = g_priority.Take(owner, x1, y1, x2, y2);
  if (!e) return nullptr;
  e->priority = priority;
  // In front of the first entry whose priority is not higher, so the newest of equals leads.
  PriorityRect* before = nullptr;
  PriorityRect* at = g_priority.head;
  // Stops at the first equal priority: adding 5 to 9, 5, 2 puts the new entry between 9 and the
  // old 5. The walk is linear in the number of higher entries.
  while (at && at->priority > priority) {
    before = at;
    at = at->next;
  }
  // A null before means the new entry becomes the head; a null at means it goes to the end.
  e->previous = before;
  e->next = at;
  if (at) at->previous = e;
  if (before) before->next = e;
  else g_priority.head = e;
  ++g_priority.count;
  return e;
}
PriorityRect* Obj_AddPriorityRectAt(int32_t priority, SceneObject* obj, int32_t dx1, int32_t dy1, int32_t dx2,
                                    int32_t dy2) {
  if (!obj) return nullptr;
  Query q = ObjectQuery(obj, dx1, dy1, dx2, dy2);
  return Obj_AddPriorityRect(priority, obj, q.x1, q.y1, q.x2, q.y2);
}
PriorityRect* Obj_AddPriorityRectOfObject(int32_t priority, SceneObject* obj) {
  if (!obj) return nullptr;
  return Obj_AddPriorityRectAt(priority, obj, obj->collideX1, obj->collideY1, obj->collideX2, obj->collideY2);
}

PriorityRect* Obj_FindPriorityRect(const SceneObject* obj) {
  if (!obj) return nullptr;
  return g_priority.First(ObjectQuery(obj, obj->collideX1, obj->collideY1, obj->collideX2, obj->collideY2));
}
PriorityRect* Obj_FindNextPriorityRect(const SceneObject* obj) {
  if (!obj) return nullptr;
  return g_priority.Next(ObjectQuery(obj, obj->collideX1, obj->collideY1, obj->collideX2, obj->collideY2));
}
PriorityRect* Obj_FindPriorityRectOffset(const SceneObject* obj, int32_t dx1, int32_t dy1, int32_t dx2,
                                         int32_t dy2) {
  if (!obj) return nullptr;
  return g_priority.First(ObjectQuery(obj, dx1, dy1, dx2, dy2));
}
PriorityRect* Obj_FindNextPriorityRectOffset(const SceneObject* obj, int32_t dx1, int32_t dy1, int32_t dx2,
                                             int32_t dy2) {
  if (!obj) return nullptr;
  return g_priority.Next(ObjectQuery(obj, dx1, dy1, dx2, dy2));
}
PriorityRect* Obj_FindPriorityRectAt(int32_t x, int32_t y, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2) {
  return g_priority.First({Add(x, dx1), Add(y, dy1), Add(x, dx2), Add(y, dy2)});
}
PriorityRect* Obj_FindNextPriorityRectAt(int32_t x, int32_t y, int32_t dx1, int32_t dy1, int32_t dx2,
                                         int32_t dy2) {
  return g_priority.Next({Add(x, dx1), Add(y, dy1), Add(x, dx2), Add(y, dy2)});
}

SceneObject* Obj_PriorityRectOwner(const PriorityRect* entry) {
  return entry && entry->yPart ? entry->yPart->owner : nullptr;
}

// Same test as for hit rectangles: a linked entry is either the head or has a previous one, and
// removal clears both links.
void Obj_RemovePriorityRect(PriorityRect* entry) {
  if (!g_priority.Owns(entry) || !(entry == g_priority.head || entry->previous)) return;
  // Keeps a running First and Next walk going when the caller removes the entry it would visit
  // next.
  if (g_priority.position == entry) g_priority.position = entry->next;
  if (g_priority.head == entry) g_priority.head = entry->next;
  if (entry->previous) entry->previous->next = entry->next;
  if (entry->next) entry->next->previous = entry->previous;
  entry->previous = nullptr;
  entry->next = nullptr;
  --g_priority.count;
}
