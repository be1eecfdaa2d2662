#include "engine/objects/frame_loop.h"

#include <vector>

#include "engine/draw/draw.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/motion.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/os/time.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_bank.h"

namespace {

uint32_t g_loadStatus = 0;
ObjVisitWatch g_visitWatch = nullptr;

// Brackets one object's call for the watcher.
struct VisitWatchScope {
  explicit VisitWatchScope(const SceneObject* o) {
    if (g_visitWatch) g_visitWatch(o);
  }
  ~VisitWatchScope() {
    if (g_visitWatch) g_visitWatch(nullptr);
  }
};

struct FrameTimer {
  uint32_t period = 0;
  uint32_t lastFrame = 0;
  uint32_t accumulated = 0;
  uint32_t lastDuration = 0;
  int32_t lateCount = 0;
};
FrameTimer g_timer;

// Objects a walk has already handled, by slot, stamped with the walk number and the serial,
// so that a walk that has to start over (its next node was destroyed or reused by a process
// function) neither repeats nor loses anyone. Grows only when the pool's maximum grows.
struct WalkMarks {
  std::vector<uint64_t> marks;
  uint64_t walk = 0;

  void Begin() {
    size_t want = static_cast<size_t>(Obj_GetMaximum()) + 1;
    if (marks.size() < want) marks.assign(want, 0);
    ++walk;
  }
  uint64_t Stamp(const SceneObject* o) const { return (walk << 16) | o->serial; }
  bool Seen(const SceneObject* o) const {
    int32_t slot = Obj_GetSlotIndex(o);
    return slot >= 0 && static_cast<size_t>(slot) < marks.size() && marks[slot] == Stamp(o);
  }
  void Mark(const SceneObject* o) {
    int32_t slot = Obj_GetSlotIndex(o);
    if (slot >= 0 && static_cast<size_t>(slot) < marks.size()) marks[slot] = Stamp(o);
  }
};
WalkMarks g_marks;

bool PlanesEmpty(int32_t from, int32_t to) {
  for (int32_t p = from; p <= to; ++p) {
    if (Obj_PlaneFirst(p)) return false;
  }
  return true;
}

// Walks the plane lists in order, calling visit(object) once for each live object of planes
// firstPlane..lastPlane() (re-read at every step, so planes filled during the walk are
// reached). The next node is read before visit runs; when visit changed the lists under
// it, the walk starts over and skips what it has handled. visit returns false to stop.
template <typename LastPlane, typename Visit>
void WalkPlanes(int32_t firstPlane, LastPlane lastPlane, Visit visit) {
  g_marks.Begin();
  SceneObject* o = nullptr;
  int32_t next = 0;
  if (!Obj_EnumPlaneLists(0, lastPlane(), &next, &o) || !o) return;
  for (;;) {
    int32_t plane = o->listPlane;
    SceneObject* expected = nullptr;
    uint16_t expectedSerial = 0;
    int32_t after = 0;
    if (next > 0 && Obj_EnumPlaneLists(next, kMaxPlane, &after, &expected) && expected) {
      expectedSerial = expected->serial;
    }
    if (plane >= firstPlane && (o->stateFlags & kObjLive) && !g_marks.Seen(o)) {
      g_marks.Mark(o);
      if (!visit(o)) return;
    }
    bool restart = false;
    if (next > 0) {
      SceneObject* now = nullptr;
      if (Obj_EnumPlaneLists(next, kMaxPlane, &after, &now) && now && now == expected &&
          now->serial == expectedSerial) {
        o = now;
        next = after;
        continue;
      }
      restart = true;  // the next node went away or was reused
    } else {
      // End of this plane's list: on to the next plane that has one, checking that the
      // pool's place in the walk was not moved by a process function's own iteration.
      int32_t last = lastPlane();
      SceneObject* following = nullptr;
      int found = Obj_EnumPlaneLists(-1, last, &after, &following);
      if (found && !following) return;
      int32_t foundPlane = found ? following->listPlane : last + 1;
      int32_t gapEnd = foundPlane - 1 < last ? foundPlane - 1 : last;
      if (foundPlane <= plane || !PlanesEmpty(plane + 1, gapEnd)) {
        restart = true;
      } else {
        if (!found) return;
        o = following;
        next = after;
        continue;
      }
    }
    if (restart && (!Obj_EnumPlaneLists(0, lastPlane(), &next, &o) || !o)) return;
  }
}

inline ObjectProcessFn ProcessOf(const SceneObject* o) { return Obj_GetProcessFunction(o->processCode); }

void QueueWithDrawCall(SceneObject* o) {
  ObjectProcessFn fn = (o->stateFlags & kObjDrawCall) ? ProcessOf(o) : nullptr;
  SceneObject* head = (o->stateFlags & kObjScaledWithChain) ? Obj_GetChainHead(o) : nullptr;
  if (head && head != o) {
    int32_t savedX = o->x, savedY = o->y;
    if (head->zoomX != 0) {
      int64_t dx = static_cast<int64_t>(o->x) - head->x;
      o->x = static_cast<int32_t>(head->x + ((dx * head->zoomX) >> 16));
    }
    if (head->zoomY != 0) {
      int64_t dy = static_cast<int64_t>(o->y) - head->y;
      o->y = static_cast<int32_t>(head->y + ((dy * head->zoomY) >> 16));
    }
    Gfx_AddDrawCommand(o);
    if (fn) fn(o, -1);
    o->x = savedX;
    o->y = savedY;
    return;
  }
  Gfx_AddDrawCommand(o);
  if (fn) fn(o, -1);
}

// Fetches the object's images; false when a fetch failed.
bool FetchImages(SceneObject* o) {
  bool ok = true;
  o->shape = Shape_Get(o->shapeId, 0);
  if (!o->shape) ok = false;
  if (o->flags & kDrawSecondShape) {
    o->shape2 = Shape_Get(o->shape2Id, 0);
    if (!o->shape2) ok = false;
  }
  return ok;
}

}  // namespace

void Obj_ResetFrameState() { g_loadStatus = 0; }

void Obj_SetVisitWatch(ObjVisitWatch watch) { g_visitWatch = watch; }

void Obj_NoteShapeArenaReset() { g_loadStatus |= 1u; }

int32_t Obj_FrameLoadStatus() {
  if (g_loadStatus & 1u) {
    uint32_t count = ((g_loadStatus >> 8) & 0xFFu) + 1;
    if (count > 0xFF) count = 0xFF;
    g_loadStatus = count << 8;
    return count > 1 ? 2 : 0;
  }
  g_loadStatus = 0;
  return 1;
}

int32_t Obj_RunFrame(int32_t firstPlane, FrameAfterProcessFn afterProcess) {
  Obj_ClearHitRects();
  if (Obj_GetCount() <= 0) return Obj_FrameLoadStatus();

  WalkPlanes(firstPlane, [] { return Obj_GetHighestPlane(); }, [](SceneObject* o) {
    const VisitWatchScope watch(o);
    if (ObjectProcessFn fn = ProcessOf(o)) fn(o, static_cast<int32_t>(o->stateFlags));
    return true;
  });

  if (Gfx_GetShadeRedraw()) {
    Gfx_UpdateShadeMap(-1);
    Gfx_SetShadeRedraw(0);
  } else {
    Gfx_UpdateShadeMap(g_timer.lateCount < 2 ? 2 : g_timer.lateCount);
  }

  if (afterProcess) afterProcess();

  bool dropped = false;
  WalkPlanes(0, [] { return Obj_GetHighestPlane(); }, [&dropped](SceneObject* o) {
    const VisitWatchScope watch(o);
    if (o->stateFlags & kObjSkipDrawOnce) {
      o->stateFlags &= ~kObjSkipDrawOnce;
      return true;
    }
    if (o->shapeId == -1) {
      if ((o->stateFlags & kObjDrawCall)) {
        if (ObjectProcessFn fn = ProcessOf(o)) fn(o, -1);
      }
      return true;
    }
    if (!FetchImages(o) && Obj_FrameLoadStatus() == 0) {
      Gfx_ResetDrawList();
      dropped = true;
      return false;
    }
    QueueWithDrawCall(o);
    return true;
  });
  if (dropped) return 0;
  return Obj_FrameLoadStatus();
}

int32_t Obj_DrawPlanes(int32_t lastPlane, void* pixels, int32_t pitch) {
  if (Obj_GetCount() <= 0) return 1;
  Gfx_ResetDrawList();
  int32_t limit = lastPlane & 0x7FFFFFFF;
  WalkPlanes(0, [limit] {
    int32_t h = Obj_GetHighestPlane();
    return h < limit ? h : limit;
  }, [](SceneObject* o) {
    if ((o->stateFlags & kObjSkipDrawOnce) || (o->motionFlags & kMotionInvisible)) return true;
    if (o->shapeId == -1) {
      if ((o->stateFlags & kObjDrawCall)) {
        if (ObjectProcessFn fn = ProcessOf(o)) fn(o, -1);
      }
      return true;
    }
    if (!FetchImages(o)) Gfx_ResetDrawList();
    QueueWithDrawCall(o);
    return true;
  });
  void* oldPixels = nullptr;
  int oldPitch = 0;
  Gfx_GetRenderTarget(&oldPixels, &oldPitch);
  Gfx_SetRenderTarget(pixels, pitch);
  Gfx_RenderDrawListTo();
  Gfx_SetRenderTarget(oldPixels, oldPitch);
  Gfx_ResetDrawList();
  return 1;
}

// ---- frame timer ----

std::int32_t Plat_SetFrameRate(std::int32_t rate) {
  if (rate < 1) rate = 1;
  g_timer.period = static_cast<uint32_t>((1000 + rate - 1) / rate);
  g_timer.accumulated = 0;
  g_timer.lastFrame = Plat_GetTicks();
  g_timer.lastDuration = 16;
  return 1;
}

void Plat_ResetFrameTimer() {
  g_timer.lastFrame = Plat_GetTicks();
  g_timer.accumulated = 0;
}

void Plat_WaitFrame() {
  for (;;) {
    uint32_t t = Plat_GetTicks();
    int32_t d = static_cast<int32_t>(t - g_timer.lastFrame);
    uint32_t gone = d < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(d)) : static_cast<uint32_t>(d);
    uint32_t sum = g_timer.accumulated + gone;
    if (sum >= g_timer.period) {
      g_timer.lastDuration = sum;
      g_timer.accumulated = sum - g_timer.period;
      g_timer.lastFrame = t;
      return;
    }
    // Sleeps to just short of the mark and spins the rest (the virtual clock jumps).
    os::WaitUntil(os::TickMs() + (g_timer.period - sum));
  }
}

int32_t Plat_FrameTimer(int32_t maxLate) {
  if (g_timer.period == 0) return 1;  // never started: nothing to pace
  uint32_t now = Plat_GetTicks();
  uint32_t elapsed = g_timer.accumulated + (now - g_timer.lastFrame);
  g_timer.lastDuration = elapsed;
  if (elapsed < g_timer.period) {
    Plat_WaitFrame();
    g_timer.lateCount = 0;
    return 1;
  }
  g_timer.lastFrame = now;
  elapsed -= g_timer.period;
  if (elapsed < g_timer.period) {
    g_timer.accumulated = elapsed;
    g_timer.lateCount = 0;
    return 1;
  }
  ++g_timer.lateCount;
  if (g_timer.lateCount <= maxLate) {
    g_timer.accumulated = elapsed;
    return 0;
  }
  g_timer.lateCount = 0;
  g_timer.accumulated = elapsed % g_timer.period;
  return 1;
}

int32_t Plat_GetCurrentFps() {
  return g_timer.lastDuration == 0 ? 1000 : static_cast<int32_t>(1000 / g_timer.lastDuration);
}
int32_t Plat_GetLateFrameCount() { return g_timer.lateCount; }
int32_t Plat_GetFramePeriod() { return static_cast<int32_t>(g_timer.period); }
