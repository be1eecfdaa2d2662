/*
 * Keeps a fixed array of object records and links them in two independent ways: plane lists, made
 * of separate nodes, order the objects within each plane, while the prev and next links inside the
 * records form chains set up by callers. Obj_InitPool must succeed before anything can be created;
 * Obj_Create then copies a template into the lowest free slot and enters it in a plane list, and
 * Obj_Destroy undoes both. Handles join a slot index with a serial number so that stale references
 * can be recognised. All of it shares one global pool record, with no locking.
 */
#include "engine/objects/object_pool.h"

#include <cstring>
#include <new>
#include <utility>

#include "engine/draw/draw.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/pool_clear_hook.h"
#include "engine/platform/zeroed_pages.h"

namespace {

// Nodes are handed out independently of the records, so a node's index says nothing about its
// object's slot. A node stays at its address while it is relinked, which lets Obj_EnumPlaneLists
// use its index as a cursor.
struct PlaneNode {
  SceneObject* object;  // null: the node is free
  PlaneNode* next;
};

// Between calls, all slots below freeSlot and all nodes below freeNode are taken; either index
// equals maximum when none is left.
struct Pool {
  SceneObject* records = nullptr;  // maximum + 1; the last one is never handed out
  int32_t maximum = 0;
  int32_t live = 0;
  int32_t freeSlot = 0;            // lowest free slot
  // Serial given out last. Obj_ResetPool leaves it running, so handles from before a reset do not
  // match the objects created soon after it.
  uint32_t serialCounter = 0;
  PlaneNode* heads[kPlaneCount] = {};
  PlaneNode* nodes = nullptr;      // maximum + 1
  int32_t freeNode = 0;            // lowest free node
  // Raised by insertions and lowered only by a reset, so it is an upper bound: the planes near it
  // may be empty by now.
  int32_t highestPlane = 0;
  const ObjectProcessFn* processTable = nullptr;
  int32_t processCount = 0;
  // Shared by all callers of Obj_EnumPlaneLists, so two iterations cannot be interleaved.
  int32_t enumPlane = 0;           // plane of the iteration in progress
};

Pool g_pool;

// The records: zero pages, cleared by handing back the ones used, so a pool of 15,000 costs by
// the objects made, not by its size. Never destroyed: code running at exit may still reach it.
plat::ZeroedPages& RecordPages() {
  static plat::ZeroedPages* pages = new plat::ZeroedPages;
  return *pages;
}

inline bool IsLive(const SceneObject* o) { return (o->stateFlags & kObjLive) != 0; }
inline bool ObjectPoolIsChainStart(const SceneObject* o) { return (o->stateFlags & kObjChainStart) != 0; }

// Chains come from callers' links; a walk never takes more steps than there are records, so a
// chain broken into a loop cannot hang the frame.
inline int32_t WalkLimit() { return g_pool.maximum + 1; }

int32_t ClampPlane(int32_t plane) {
  if (plane < 0) return 0;
  if (plane > kMaxPlane) return kMaxPlane;
  return plane;
}

// Scans upward for the next free slot. The caller must know that everything below from is taken,
// otherwise freeSlot would no longer be the lowest one.
void AdvanceFreeSlot(int32_t from) {
  int32_t i = from;
  while (i < g_pool.maximum && IsLive(&g_pool.records[i])) ++i;
  g_pool.freeSlot = i;  // the spare record ends the scan
}

void AdvanceFreeNode(int32_t from) {
  int32_t i = from;
  while (i < g_pool.maximum && g_pool.nodes[i].object != nullptr) ++i;
  g_pool.freeNode = i;
}

// Puts a live object into its list plane, at the head or the tail.
void InsertNode(SceneObject* o, bool atHead) {
  // Needs a free node and a listPlane within range, which the callers check. The free node index
  // is not moved on here; each caller does it with AdvanceFreeNode.
  PlaneNode* node = &g_pool.nodes[g_pool.freeNode];
  node->object = o;
  node->next = nullptr;
  // A reference to the list's head pointer, so assigning to it below changes the pool itself.
  PlaneNode*& head = g_pool.heads[o->listPlane];
  if (atHead || head == nullptr) {
    node->next = head;
    head = node;
  } else {
    // No tail pointer is kept, so adding at the end costs a walk over the whole plane list.
    PlaneNode* last = head;
    while (last->next) last = last->next;
    last->next = node;
  }
  if (o->listPlane > g_pool.highestPlane) g_pool.highestPlane = o->listPlane;
}

// Searches by listPlane, the list the object was entered in, and not by plane, which may have been
// changed since. The node before it is handed out too, null for the head, because unlinking in a
// single linked list needs it.
PlaneNode* FindNode(const SceneObject* o, PlaneNode** prevOut) {
  if (o->listPlane < 0 || o->listPlane > kMaxPlane) return nullptr;
  PlaneNode* prev = nullptr;
  for (PlaneNode* n = g_pool.heads[o->listPlane]; n; prev = n, n = n->next) {
    if (n->object == o) {
      if (prevOut) *prevOut = prev;
      return n;
    }
  }
  return nullptr;
}

// Accepts only the exact start of a record and excludes the spare one at the end. It does not tell
// whether the object is live.
bool InPool(const SceneObject* o) {
  if (!o || !g_pool.records) return false;
  auto a = reinterpret_cast<uintptr_t>(o);
  auto start = reinterpret_cast<uintptr_t>(g_pool.records);
  auto end = reinterpret_cast<uintptr_t>(g_pool.records + g_pool.maximum);
  return a >= start && a < end && (a - start) % sizeof(SceneObject) == 0;
}

// Calls fn on the object and each follower; with stop the walk ends before a chain start.
template <typename Fn>
void WalkLinked(SceneObject* object, bool stop, Fn fn) {
  if (!object) return;
  SceneObject* o = object;
  for (int32_t steps = 0; o && steps <= WalkLimit(); ++steps) {
    // Read before the call, so fn may destroy or relink the object without losing the walk.
    SceneObject* follower = o->next;
    // The first object is visited even when it is a chain start itself; the stop test applies to
    // followers.
    fn(o, o == object);
    o = follower;
    if (o && stop && ObjectPoolIsChainStart(o)) break;
  }
}

}  // namespace

int Obj_InitPool(int32_t maximum, const ObjectProcessFn* processTable, int32_t processCount) {
  Obj_FreePool();
  Gfx_SetShadeRedraw(0);
  if (maximum < 0) maximum = 0;
  if (maximum > kObjMaxPool) maximum = kObjMaxPool;
  // Set only now because Obj_FreePool above puts the whole pool record back to its defaults.
  g_pool.processTable = processTable;
  // Without a table the count is 0, and a negative count is treated as 0.
  g_pool.processCount = processTable ? (processCount > 0 ? processCount : 0) : 0;
  g_pool.maximum = maximum;
  g_pool.records = RecordPages().Allocate(sizeof(SceneObject) * (size_t(maximum) + 1), plat::ZeroedPages::Use::kFront)
                       ? static_cast<SceneObject*>(RecordPages().data())
                       : nullptr;
  g_pool.nodes = new (std::nothrow) PlaneNode[maximum + 1];
  if (!g_pool.records || !g_pool.nodes || !Obj_InitDefinitionTables()) {
    Obj_FreePool();
    return 0;
  }
  // Needed on a new pool as well: the nodes come from new without initial values, and this empties
  // them and the list heads.
  Obj_ResetPool();
  if (!Obj_InitHitRects(maximum)) {
    Obj_FreePool();
    return 0;
  }
  return 1;
}

// An untyped table brings no length, so it must hold at least kObjClientProcessCodes entries.
int Obj_InitPool(int32_t maximum, void* processTable) {
  return Obj_InitPool(maximum, static_cast<const ObjectProcessFn*>(processTable),
                      processTable ? kObjClientProcessCodes : 0);
}

namespace {
// Goes up whenever the pool is freed or reset. Code that keeps object pointers can compare it with
// a remembered value to learn that they are void.
uint32_t g_poolGeneration = 0;  // outlives the pool record
ObjPoolClearHook g_clearHook = nullptr;
// Keeps the hook from being entered again when it resets or frees the pool itself.
bool g_inClearHook = false;

void RunPoolClearHook() {
  // With no records there is nothing to be cleared, so the first Obj_InitPool does not call the
  // hook while freeing.
  if (g_clearHook == nullptr || g_inClearHook || !g_pool.records) return;
  g_inClearHook = true;
  g_clearHook();
  g_inClearHook = false;
}
}  // namespace

uint32_t Obj_GetPoolGeneration() { return g_poolGeneration; }

void Obj_SetPoolClearHook(ObjPoolClearHook hook) { g_clearHook = hook; }

void Obj_FreePool() {
  // The hook comes first, while the objects can still be read. Repeated calls do no harm: the
  // later ones find null pointers and no records.
  RunPoolClearHook();
  ++g_poolGeneration;
  Obj_FreeHitRects();
  Obj_FreeDefinitionTables();
  RecordPages().Free();
  delete[] g_pool.nodes;
  g_pool = Pool{};
}

// Removes all objects but keeps the memory, the process table and the templates, so creation can
// go on at once.
void Obj_ResetPool() {
  if (!g_pool.records) return;
  RunPoolClearHook();
  ++g_poolGeneration;
  RecordPages().Clear();
  // The bound includes the spare node, as maximum + 1 of them were allocated.
  for (int32_t i = 0; i <= g_pool.maximum; ++i) g_pool.nodes[i] = PlaneNode{nullptr, nullptr};
  for (auto& h : g_pool.heads) h = nullptr;
  g_pool.live = 0;
  g_pool.highestPlane = 0;
  g_pool.freeSlot = 0;
  g_pool.freeNode = 0;
  g_pool.enumPlane = 0;
}

int32_t Obj_GetCount() { return g_pool.live; }
int32_t Obj_GetMaximum() { return g_pool.maximum; }
int32_t Obj_GetHighestPlane() { return g_pool.highestPlane; }

ObjectProcessFn Obj_GetProcessFunction(int32_t code) {
  // Only the low 16 bits select the function, so the codes 3 and 0x20003 reach the same entry.
  int32_t index = code & 0xFFFF;
  if (!g_pool.processTable || index >= g_pool.processCount) return nullptr;
  return g_pool.processTable[index];
}

// Plain address arithmetic: a pointer into the middle of a record is rounded down, and one past
// the pool gives an index of maximum or more. Callers that need certainty test InPool first, as
// Obj_GetHandle does.
int32_t Obj_GetSlotIndex(const SceneObject* object) {
  if (!object || !g_pool.records) return -1;
  auto a = reinterpret_cast<uintptr_t>(object);
  auto start = reinterpret_cast<uintptr_t>(g_pool.records);
  if (a < start) return -1;
  uintptr_t index = (a - start) / sizeof(SceneObject);
  return index > 0x7FFFFFFF ? -1 : static_cast<int32_t>(index);
}

// Returns the record whether or not it is live, so the caller has to look at the state flags.
SceneObject* Obj_GetSlot(int32_t index) {
  if (!g_pool.records || index < 0 || index >= g_pool.maximum) return nullptr;
  return &g_pool.records[index];
}

ObjectHandle Obj_GetHandle(const SceneObject* object) {
  if (!InPool(object)) return 0;
  auto index = static_cast<uint32_t>(Obj_GetSlotIndex(object));
  // Serial 3 in slot 5 gives 0x00030005. As Obj_Create never assigns serial 0, even its object in
  // slot 0 has a handle different from 0, the value for "no object".
  return (static_cast<uint32_t>(object->serial) << 16) | index;
}

SceneObject* Obj_FromHandle(ObjectHandle handle) {
  if (handle == 0 || !g_pool.records) return nullptr;
  uint32_t index = handle & 0xFFFF;
  if (index >= static_cast<uint32_t>(g_pool.maximum)) return nullptr;
  SceneObject* o = &g_pool.records[index];
  // A destroyed object fails the live test, and a slot in use again fails the serial test. The
  // serial has 16 bits, so a very old handle can match again once the counter has gone round.
  if (!IsLive(o) || o->serial != (handle >> 16)) return nullptr;
  return o;
}

// A failed creation gives null, which Obj_GetHandle turns into handle 0.
ObjectHandle Obj_CreateHandle(int32_t x, int32_t y, int32_t definition, int atHead) {
  return Obj_GetHandle(Obj_Create(x, y, definition, atHead));
}

SceneObject* Obj_DestroyByHandle(ObjectHandle handle) {
  return Obj_Destroy(Obj_FromHandle(handle));
}

SceneObject* Obj_Create(int32_t x, int32_t y, int32_t definition, int atHead) {
  if (!g_pool.records || g_pool.live >= g_pool.maximum) return nullptr;
  if (definition < 0 || definition >= kObjDefinitionCount) return nullptr;
  const SceneObject* tmpl = Obj_GetDefinition(definition);
  if (!tmpl) return nullptr;
  // Both indexes are tested before anything is written, so a refused creation leaves the pool
  // unchanged.
  if (g_pool.freeSlot >= g_pool.maximum || g_pool.freeNode >= g_pool.maximum) return nullptr;

  int32_t slot = g_pool.freeSlot;
  SceneObject* o = &g_pool.records[slot];
  // The whole template is copied, so whatever is particular to this object must be set after this
  // line.
  std::memcpy(static_cast<void*>(o), tmpl, sizeof(SceneObject));
  o->stateFlags |= kObjLive | kObjFirstFrame | kObjSkipDrawOnce;
  o->x = x;
  o->y = y;
  o->definition = definition;
  o->prev = nullptr;
  o->next = nullptr;
  o->name[kObjectNameBytes - 1] = '\0';
  // A template's plane comes from data; the list plane indexes the 4096 lists.
  o->listPlane = ClampPlane(o->plane);
  InsertNode(o, atHead != 0);

  // The search can begin behind the slot just used, because freeSlot was the lowest free one.
  AdvanceFreeSlot(slot + 1);
  AdvanceFreeNode(g_pool.freeNode + 1);
  ++g_pool.live;
  ++g_pool.serialCounter;
  // After 65535 the count restarts at 1, leaving out 0.
  if (g_pool.serialCounter > 0xFFFF) g_pool.serialCounter = 1;
  o->serial = static_cast<uint16_t>(g_pool.serialCounter);
  return o;
}

// Returns the dead record as a sign of success; destroying the same object again gives null. Apart
// from the state flags the record keeps its contents until the slot is reused.
SceneObject* Obj_Destroy(SceneObject* object) {
  if (!InPool(object) || !IsLive(object)) return nullptr;
  object->stateFlags = 0;
  int32_t slot = Obj_GetSlotIndex(object);
  // Moves the index down only when this slot is lower, which keeps it the lowest free one without
  // a scan.
  if (slot < g_pool.freeSlot) g_pool.freeSlot = slot;
  // Join the chain neighbours; the object's own links keep their values so that a walk that
  // is standing on it can still step on.
  if (object->prev) object->prev->next = object->next;
  if (object->next) object->next->prev = object->prev;
  PlaneNode* before = nullptr;
  PlaneNode* node = FindNode(object, &before);
  if (node) {
    if (before) before->next = node->next;
    else g_pool.heads[object->listPlane] = node->next;
    // An empty object field frees the node and also tells Obj_EnumPlaneLists that a cursor
    // pointing here has gone stale.
    node->object = nullptr;
    node->next = nullptr;
    int32_t n = static_cast<int32_t>(node - g_pool.nodes);
    if (n < g_pool.freeNode) g_pool.freeNode = n;
  }
  --g_pool.live;
  return object;
}

// Puts a saved object back into a given slot with its old serial, so handles stored along with it
// work again. An occupied slot is refused, and so is a list plane out of range, which is not
// clamped as in Obj_Create.
SceneObject* Obj_RestoreObject(const SceneObject* image, int32_t slot) {
  if (!g_pool.records || !image || g_pool.live >= g_pool.maximum) return nullptr;
  if (slot < 0 || slot >= g_pool.maximum) return nullptr;
  SceneObject* o = &g_pool.records[slot];
  if (IsLive(o)) return nullptr;
  if (image->listPlane < 0 || image->listPlane > kMaxPlane) return nullptr;
  if (g_pool.freeNode >= g_pool.maximum) return nullptr;
  std::memcpy(static_cast<void*>(o), image, sizeof(SceneObject));
  o->stateFlags |= kObjLive;
  o->name[kObjectNameBytes - 1] = '\0';
  // Links of a saved image point into another run's pool.
  o->prev = nullptr;
  o->next = nullptr;
  o->shape = nullptr;
  o->shape2 = nullptr;
  o->callback = nullptr;
  // Lifts the counter to the restored serial so that the next objects continue after it instead of
  // repeating it.
  if (o->serial > g_pool.serialCounter) g_pool.serialCounter = o->serial;
  // Always at the tail, so restoring the objects of a plane in their list order rebuilds that
  // order.
  InsertNode(o, false);
  // The given slot can lie anywhere, so the scan starts from 0; freeSlot moves only if it was the
  // slot just filled.
  AdvanceFreeSlot(0);
  AdvanceFreeNode(g_pool.freeNode + 1);
  ++g_pool.live;
  return o;
}

namespace {
inline unsigned char Fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// Case-insensitive compare of single-byte letters; a double-byte character is compared whole.
bool SameName(const char* stored, const char* text) {
  const auto* a = reinterpret_cast<const unsigned char*>(stored);
  const auto* b = reinterpret_cast<const unsigned char*>(text);
  for (int i = 0; i < kObjectNameBytes; ++i) {
    unsigned char ca = a[i], cb = b[i];
    // A lead byte takes the next byte with it, and both must match exactly. Folded on its own, a
    // second byte of 0x61 would wrongly equal 0x41.
    if (ca >= 0x81 && ca <= 0xFE) {
      if (ca != cb) return false;
      if (i + 1 >= kObjectNameBytes) return false;
      if (a[i + 1] != b[i + 1]) return false;
      // The name ends inside the pair; going on would read past its terminator.
      if (a[i + 1] == 0) return true;
      ++i;
      continue;
    }
    if (Fold(ca) != Fold(cb)) return false;
    if (ca == 0) return true;
  }
  // A name with no terminator within kObjectNameBytes does not match.
  return false;
}
}  // namespace

// Searches planes from low to high and each list from its head, so among equal names the one
// earliest in that order wins.
SceneObject* Obj_FindByName(const char* text) {
  if (!text || g_pool.live == 0) return nullptr;
  for (int32_t p = 0; p <= g_pool.highestPlane && p < kPlaneCount; ++p) {
    for (PlaneNode* n = g_pool.heads[p]; n; n = n->next) {
      SceneObject* o = n->object;
      if (o && IsLive(o) && SameName(o->name, text)) return o;
    }
  }
  return nullptr;
}

// The front is the tail of the object's own plane list; the plane does not change. An object that
// is already last is left alone.
void Obj_BringToFront(SceneObject* object) {
  if (!InPool(object) || !IsLive(object)) return;
  PlaneNode* before = nullptr;
  PlaneNode* node = FindNode(object, &before);
  if (!node || !node->next) return;
  if (before) before->next = node->next;
  else g_pool.heads[object->listPlane] = node->next;
  PlaneNode* last = node->next;
  while (last->next) last = last->next;
  last->next = node;
  node->next = nullptr;
}

void Obj_BringChainToFront(SceneObject* object) {
  // Each object in turn goes to the tail of its list, so those sharing a plane end up in chain
  // order with the last follower frontmost.
  WalkLinked(object, false, [](SceneObject* o, bool) { Obj_BringToFront(o); });
}

// A cursor of 0 starts the iteration, -1 goes on with the next plane that has objects, and any
// other value is a node index plus 1, so node 4 travels as 5. The function returns 0 when nothing
// is left up to lastPlane.
int Obj_EnumPlaneLists(int32_t cursor, int32_t lastPlane, int32_t* nextCursor,
                       SceneObject** object) {
  if (!g_pool.records) return 0;
  if (lastPlane > kMaxPlane) lastPlane = kMaxPlane;
  PlaneNode* node = nullptr;
  if (cursor == 0 || cursor == -1) {
    int32_t p = cursor == 0 ? 0 : g_pool.enumPlane + 1;
    for (; p <= lastPlane; ++p) {
      if (g_pool.heads[p]) {
        node = g_pool.heads[p];
        break;
      }
    }
    if (!node) return 0;
    g_pool.enumPlane = p;
  } else {
    if (cursor < 1 || cursor > g_pool.maximum + 1) return 0;
    node = &g_pool.nodes[cursor - 1];
    if (!node->object) return 0;  // the object went away since the cursor was handed out
  }
  if (object) *object = node->object;
  // The follower is fixed now, before the caller handles this object. The caller may therefore
  // destroy this object, but destroying the next one makes the following call return 0.
  if (nextCursor) *nextCursor = node->next ? static_cast<int32_t>(node->next - g_pool.nodes) + 1 : -1;
  return 1;
}

SceneObject* Obj_PlaneFirst(int32_t plane) {
  if (!g_pool.records || plane < 0 || plane > kMaxPlane) return nullptr;
  return g_pool.heads[plane] ? g_pool.heads[plane]->object : nullptr;
}

// Looks the object up from the head of its list on each call, so stepping through a long plane
// this way grows with the square of its length.
SceneObject* Obj_PlaneNext(const SceneObject* object) {
  if (!InPool(object) || !IsLive(object)) return nullptr;
  PlaneNode* node = FindNode(object, nullptr);
  return (node && node->next) ? node->next->object : nullptr;
}

// ---- Link chains ----

void Obj_AddToChain(SceneObject* object, SceneObject* other) {
  // Places other directly behind object. With the chains A-B and C-D, adding C to A gives A-C-D-B.
  if (!object || !other || object == other || object->next == other) return;
  // Saved before the links change, as it has to be joined on behind the inserted group.
  SceneObject* oldFollower = object->next;
  if (other->prev) {
    // Taken out of the middle of a chain: it moves alone, its neighbours close the gap.
    other->prev->next = other->next;
    if (other->next) other->next->prev = other->prev;
    // Cutting this link makes the loop below stop at once, so nothing but other itself moves.
    other->next = nullptr;
  }
  object->next = other;
  other->prev = object;
  // The first object of a separate chain brings its followers along. When object itself was
  // one of them, the group ends before it and object becomes the head, so no loop can form.
  SceneObject* last = other;
  for (int32_t steps = 0; last->next && steps <= WalkLimit(); ++steps) {
    // For X-O-F with X added to O, the group stops at X, O loses its predecessor, and the result
    // is O-X-F.
    if (last->next == object) {
      object->prev = nullptr;
      break;
    }
    last = last->next;
  }
  last->next = oldFollower;
  if (oldFollower) oldFollower->prev = last;
}

// Finds the end of the chain, or with stop the last object before the next chain start, and
// inserts there; a chain start that follows is moved behind the new objects.
void Obj_AppendLinked(SceneObject* object, SceneObject* other, int stop) {
  if (!object) return;
  SceneObject* last = object;
  for (int32_t steps = 0; last->next && steps <= WalkLimit(); ++steps) {
    if (stop && ObjectPoolIsChainStart(last->next)) break;
    last = last->next;
  }
  Obj_AddToChain(last, other);
}

void Obj_MoveLinked(SceneObject* object, int32_t dx, int32_t dy, int stop) {
  WalkLinked(object, stop != 0, [dx, dy](SceneObject* o, bool) {
    o->x += dx;
    o->y += dy;
  });
}

void Obj_DestroyLinked(SceneObject* object, int stop) {
  // Works because WalkLinked has read the follower before the object is destroyed.
  WalkLinked(object, stop != 0, [](SceneObject* o, bool) { Obj_Destroy(o); });
}

SceneObject* Obj_PrevChainStart(SceneObject* object) {
  if (!object) return nullptr;
  // Begins at the predecessor, so the object itself is not returned even when it is a chain start.
  SceneObject* o = object->prev;
  for (int32_t steps = 0; o && steps <= WalkLimit(); ++steps, o = o->prev)
    if (ObjectPoolIsChainStart(o)) return o;
  return nullptr;
}

SceneObject* Obj_NextChainStart(SceneObject* object) {
  if (!object) return nullptr;
  SceneObject* o = object->next;
  for (int32_t steps = 0; o && steps <= WalkLimit(); ++steps, o = o->next)
    if (ObjectPoolIsChainStart(o)) return o;
  return nullptr;
}

// Climbs from one chain start to the one before it and returns the topmost. Unmarked objects ahead
// of that are ignored, and an object with no chain start before it is returned itself.
SceneObject* Obj_GetChainHead(SceneObject* object) {
  if (!object) return nullptr;
  SceneObject* head = object;
  for (int32_t steps = 0; steps <= WalkLimit(); ++steps) {
    SceneObject* p = Obj_PrevChainStart(head);
    if (!p) break;
    head = p;
  }
  return head;
}

// Takes the object out and closes the gap, whereas Obj_CutBefore and Obj_CutAfter split the chain
// in two at the object.
void Obj_Unlink(SceneObject* object) {
  if (!object) return;
  if (object->prev) object->prev->next = object->next;
  if (object->next) object->next->prev = object->prev;
  object->prev = nullptr;
  object->next = nullptr;
}

void Obj_CutBefore(SceneObject* object) {
  if (!object) return;
  if (object->prev) object->prev->next = nullptr;
  object->prev = nullptr;
}

void Obj_CutAfter(SceneObject* object) {
  if (!object) return;
  if (object->next) object->next->prev = nullptr;
  object->next = nullptr;
}

void Obj_SwapChainPlaces(SceneObject* a, SceneObject* b) {
  if (!a || !b || a == b) return;
  // Puts neighbours in the order a, b, so one case below covers both.
  if (b->next == a) std::swap(a, b);
  if (a->next == b) {
    // Neighbours: p a b n becomes p b a n.
    SceneObject* p = a->prev;
    SceneObject* n = b->next;
    if (p) p->next = b;
    if (n) n->prev = a;
    b->prev = p;
    b->next = a;
    a->prev = b;
    a->next = n;
    return;
  }
  // The objects do not touch, so exchanging their links is enough; the neighbours are then pointed
  // at the new occupants. For neighbours this would leave each object linked to itself.
  std::swap(a->prev, b->prev);
  std::swap(a->next, b->next);
  if (a->prev) a->prev->next = a;
  if (a->next) a->next->prev = a;
  if (b->prev) b->prev->next = b;
  if (b->next) b->next->prev = b;
}

int32_t Obj_CountFollowers(SceneObject* object) {
  if (!object) return 0;
  int32_t count = 0;
  SceneObject* o = object->next;
  // The count doubles as the step limit. The walk ends before the next chain start in any case,
  // with no stop argument.
  for (; o && count <= WalkLimit() && !ObjectPoolIsChainStart(o); o = o->next) ++count;
  return count;
}

SceneObject* Obj_FindFollowerWithFlags(SceneObject* object, uint32_t bits, int stop) {
  if (!object) return nullptr;
  SceneObject* o = object->next;
  for (int32_t steps = 0; o && steps <= WalkLimit(); ++steps, o = o->next) {
    // Tested before the flags, so with stop a chain start is not returned even if it carries the
    // wanted bits.
    if (stop && ObjectPoolIsChainStart(o)) return nullptr;
    // One matching bit is enough; not all of them have to be set.
    if (o->stateFlags & bits) return o;
  }
  return nullptr;
}

SceneObject* Obj_FindPredecessorWithFlags(SceneObject* object, uint32_t bits, int stop) {
  if (!object) return nullptr;
  SceneObject* o = object->prev;
  for (int32_t steps = 0; o && steps <= WalkLimit(); ++steps, o = o->prev) {
    if (stop && ObjectPoolIsChainStart(o)) return nullptr;
    if (o->stateFlags & bits) return o;
  }
  return nullptr;
}

void Obj_SetFlagsLinked(SceneObject* object, uint32_t bits, int stop) {
  WalkLinked(object, stop != 0, [bits](SceneObject* o, bool) { o->stateFlags |= bits; });
}

void Obj_ClearFlagsLinked(SceneObject* object, uint32_t bits, int stop) {
  WalkLinked(object, stop != 0, [bits](SceneObject* o, bool) { o->stateFlags &= ~bits; });
}

void Obj_SetZoomLinked(SceneObject* object, int32_t zoomX, int32_t zoomY, int stop) {
  WalkLinked(object, stop != 0, [=](SceneObject* o, bool first) {
    o->zoomX = zoomX;
    o->zoomY = zoomY;
    o->flags |= kDrawZoom;
    // Marks the followers as scaled through their chain, which sets them apart from the first
    // object; Obj_ClearZoomLinked removes the mark again.
    if (!first) o->stateFlags |= kObjScaledWithChain;
  });
}

void Obj_SetZoomOfChainStarts(SceneObject* object, int32_t zoomX, int32_t zoomY) {
  WalkLinked(object, false, [=](SceneObject* o, bool first) {
    if (first) {
      o->zoomX = zoomX;
      o->zoomY = zoomY;
    } else if (ObjectPoolIsChainStart(o)) {
      o->zoomX = zoomX;
      o->zoomY = zoomY;
      o->flags |= kDrawZoom;
      o->stateFlags |= kObjScaledWithChain;
    }
  });
}

void Obj_ClearZoomLinked(SceneObject* object, int stop) {
  WalkLinked(object, stop != 0, [](SceneObject* o, bool) {
    // Only the marks are removed; the values in zoomX and zoomY stay in the record.
    o->flags &= ~static_cast<uint32_t>(kDrawZoom);
    o->stateFlags &= ~kObjScaledWithChain;
  });
}

void Obj_ShiftPlaneLinked(SceneObject* object, int32_t fromPlane, int32_t toPlane, int stop) {
  // Taken in 64 bits so that extreme arguments cannot overflow.
  int64_t delta = static_cast<int64_t>(toPlane) - fromPlane;
  WalkLinked(object, stop != 0, [delta](SceneObject* o, bool) {
    int64_t p = o->plane + delta;
    // A shift from 10 to 14 takes plane 3 to 7. A shift from 10 to 2 would take it to -5, so it
    // stays at 3, while results above kMaxPlane are capped. The object remains in its present
    // plane list, as listPlane is not touched.
    if (p < 0) return;
    o->plane = p > kMaxPlane ? kMaxPlane : static_cast<int32_t>(p);
  });
}

void Obj_SetStateFlags(SceneObject* object, uint32_t value) {
  // Replaces the whole word, so for an object in use the value must include kObjLive.
  if (object) object->stateFlags = value;
}

// Walks the chain itself instead of using WalkLinked, which reads the follower before the call.
void Obj_RunChainProcess(SceneObject* object, int stop) {
  if (!object) return;
  SceneObject* o = object;
  for (int32_t steps = 0; o && steps <= WalkLimit(); ++steps) {
    // An object destroyed meanwhile is passed over, but its next link still has its value and
    // leads the walk on.
    if (IsLive(o)) {
      if (ObjectProcessFn fn = Obj_GetProcessFunction(o->processCode))
        fn(o, static_cast<int32_t>(o->stateFlags));
    }
    // Read the link after the call: the process function may have destroyed its follower.
    o = o->next;
    if (o && stop && ObjectPoolIsChainStart(o)) break;
  }
}
