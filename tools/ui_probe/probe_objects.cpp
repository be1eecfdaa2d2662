/*
 * Does the probe's work after a frame and holds the event log. AfterFrame advances the counter,
 * then sees to the pointer object, the menu windows and the screenshot's screen, with the state
 * shared in g_objects. Scene objects are kept as handles and looked up again on use, because they
 * can vanish between frames. The inPass flag decides which frame number LogEvent writes, so it has
 * to be set around work done between frames.
 */
#include "tools/ui_probe/probe_objects.h"

#include <map>

#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/v38_window.h"
#include "client/menu/kit/window_elements.h"
#include "client/world/control_services.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "tools/ui_probe/probe_contrast.h"

namespace uiprobe {

namespace {

constexpr std::int32_t kPointerPlane = 4000;

// A state of -1 marks a window not logged yet; its first pass writes "open" instead of a former
// state.
struct TrackedWindow {
  std::int32_t menu = -1;
  std::int32_t state = -1;
};

struct ProbeObjects {
  ObjectHandle pointer = 0;
  std::map<ObjectHandle, TrackedWindow> windows;
  std::string events;
  std::int32_t frame = 0;
  bool inPass = false;
};
ProbeObjects g_objects;

}  // namespace

const char* LifeStateName(std::int32_t s) {
  switch (s) {
    case MenuWindow_Opening: return "Opening";
    case MenuWindow_Show: return "Show";
    case MenuWindow_Active: return "Active";
    case MenuWindow_Closing: return "Closing";
    case MenuWindow_Destroy: return "Destroy";
    default: return "?";
  }
}

namespace {

// The client's process code of the pointer object, -1 when its table has none.
std::int32_t PointerCode() {
  // Found by comparing function addresses, so the probe needs no fixed number for the client's
  // pointer process.
  for (std::int32_t code = 0; code < kObjClientProcessCodes; ++code)
    if (Obj_GetProcessFunction(code) == &World_PointerProc) return code;
  return -1;
}

// A live pointer object the client made itself.
bool ClientPointerLive() {
  std::int32_t cursor = 0;
  for (;;) {
    SceneObject* o = nullptr;
    std::int32_t next = 0;
    if (!Obj_EnumPlaneLists(cursor, 4095, &next, &o)) return false;
    // The probe's own pointer runs the same process, so it is ruled out by handle; otherwise it
    // would pass for the client's.
    if (o != nullptr && (o->stateFlags & kObjLive) && Obj_GetHandle(o) != g_objects.pointer &&
        Obj_GetProcessFunction(o->processCode) == &World_PointerProc)
      return true;
    // The enumeration resumes from the cursor it handed back, and a cursor of 0 ends it. A step
    // may also yield no object, hence the null test above.
    cursor = next;
    if (cursor == 0) return false;
  }
}

// Does nothing while either pointer is alive, so a probe pointer that disappears is replaced on a
// later pass, unless the client has made its own by then.
void KeepPointer() {
  ProbeObjects& p = g_objects;
  if (Obj_FromHandle(p.pointer) != nullptr || ClientPointerLive()) return;
  const std::int32_t code = PointerCode();
  if (code < 0) return;
  // The definition has to exist before Obj_Create can use it; once it is registered, later passes
  // go straight to the creation.
  if (Obj_GetDefinition(kDefProbePointer) == nullptr) {
    SceneObject* d = Obj_NewDefinition(kDefProbePointer, 0);
    if (d == nullptr) return;
    d->plane = kPointerPlane;
    d->processCode = code;
    d->shapeId = -1;
    d->firstShapeId = -1;
    Obj_CommitBaseDefinitions();
  }
  SceneObject* pointer = Obj_Create(0, 0, kDefProbePointer, 0);
  p.pointer = pointer ? Obj_GetHandle(pointer) : 0;
}

// Windows of the registry are followed by handle from the frame they are seen open until their
// object is gone (they slide out after the registry let them go).
void TrackWindows() {
  ProbeObjects& p = g_objects;
  for (std::int32_t id = 0; id < kMenuIdCount; ++id) {
    SceneObject* w = Menu_Get(id);
    // A V38 window is followed by the object it drives.
    if (const V38::MenuWindow* v = V38::FindWindow(w)) w = v->object();
    const ObjectHandle h = w ? Obj_GetHandle(w) : 0;
    // A handle already followed keeps its entry; writing it anew would reset the state to -1 and
    // log the window as opened again.
    if (h == 0 || p.windows.count(h)) continue;
    p.windows[h] = TrackedWindow{id, -1};
  }
  // No step in the loop header: erase already returns the next entry, and a further increment
  // would skip it.
  for (auto it = p.windows.begin(); it != p.windows.end();) {
    SceneObject* w = Obj_FromHandle(it->first);
    if (w == nullptr) {
      LogEvent("menu " + std::to_string(it->second.menu) + " window gone");
      it = p.windows.erase(it);
      continue;
    }
    const std::int32_t state = ElementView(w).lifeState();
    // A move from Show to Active logs "Show -> Active", a first sighting in Opening logs "open
    // Opening", and an unchanged state logs nothing.
    if (state != it->second.state)
      LogEvent("menu " + std::to_string(it->second.menu) + " window " +
               (it->second.state < 0 ? std::string("open") : std::string(LifeStateName(it->second.state)) + " ->") + " " +
               LifeStateName(state));
    it->second.state = state;
    ++it;
  }
}

}  // namespace

void AfterFrame() {
  // Counted before the work below, so the lines it logs carry the frame that has just run.
  ++g_objects.frame;
  const bool was = g_objects.inPass;
  g_objects.inPass = true;
  KeepPointer();
  TrackWindows();
  KeepShotScreen();
  // Put back rather than cleared, because a caller may have switched the flag on already.
  g_objects.inPass = was;
}

std::int32_t TrackedWindowCount() { return static_cast<std::int32_t>(g_objects.windows.size()); }

SceneObject* ProbePointer() { return Obj_FromHandle(g_objects.pointer); }

void LogEvent(const std::string& line) {
  // The counter moves after a frame, so during a frame it is one behind. With it at 7, a line from
  // the running frame says 8; after the increment, a line logged in the pass says 8 too.
  g_objects.events +=
      "frame " + std::to_string(g_objects.inPass ? g_objects.frame : g_objects.frame + 1) + ": " + line + "\n";
}

void SetInPass(bool on) { g_objects.inPass = on; }

std::string TakeEvents() {
  std::string out;
  out.swap(g_objects.events);
  return out;
}

std::int32_t ProbeFrame() { return g_objects.frame; }

}  // namespace uiprobe
