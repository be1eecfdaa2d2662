// Stand-in of the component window manager: window 10004 as an empty root window, run from one
// engine object on plane 396. Replaced in place by the window manager proper.

#include <exception>
#include <map>
#include <memory>

#include "client/pregame/components/ui_component.h"
#include "client/pregame/components/window_manager.h"
#include "client/shell/problem_reports.h"
#include "client/world/hud_objects.h"
#include "engine/display/display.h"
#include "engine/platform/platform.h"

namespace {

using KMWnd::CUIObject;

constexpr std::int32_t kHostPlane = 396;
constexpr std::int32_t kLoginWindow = 10004;

// The empty root a window id stands for until its window class exists.
class StandInWindow : public KMWnd::CUIComponentBase {
 public:
  using CUIComponentBase::CUIComponentBase;
};

// The host is kept as a handle and not as a pointer, so each use looks it up afresh and a host
// that is gone shows up as null. The map owns the windows.
struct Manager {
  ObjectHandle host = 0;
  std::uint32_t lastUpdateTick = 0;
  std::map<std::int32_t, std::unique_ptr<CUIObject>> windows;
  bool shutDown = false;

  ~Manager() { DestroyAll(); }
  // Leaves the map empty, so the destructor finds nothing to do when WndMgr_Shutdown has already
  // run.
  void DestroyAll() {
    KMWnd::UIPassScope scope;
    for (auto& [id, w] : windows) {
      w->DestroyChildren();
      KMWnd::DisposeObject(std::move(w));
    }
    windows.clear();
  }
};

Manager& M() {
  static Manager manager;
  return manager;
}

void Drop(std::int32_t id, const char* why) {
  Dbg_Log("component window %d dropped: %s\n", static_cast<int>(id), why);
  Manager& m = M();
  const auto it = m.windows.find(id);
  if (it == m.windows.end()) return;
  // The window leaves the map before its teardown, so a lookup by id made meanwhile no longer
  // finds it.
  std::unique_ptr<CUIObject> w = std::move(it->second);
  m.windows.erase(it);
  w->DestroyChildren();
  KMWnd::DisposeObject(std::move(w));
}

void HostProc(SceneObject* object, std::int32_t flags) {
  Manager& m = M();
  if (Hud_GetHandle(object) != m.host) return;
  KMWnd::UIPassScope scope;
  std::map<std::int32_t, CUIObject*> order;
  // The passes walk this copy of raw pointers, because Drop erases from the map and would
  // invalidate the iterator of a loop over it.
  for (auto& [id, w] : m.windows) order[id] = w.get();
  // A flags value of -1 is the draw pass; any other value runs the update pass below.
  if (flags == -1) {
    for (auto& [id, w] : order) {
      try {
        w->Draw(kHostPlane, 0, 0);
      } catch (const std::exception& e) {
        Drop(id, e.what());
      }
    }
    return;
  }
  if (object->stateFlags & kObjFirstFrame) {
    object->stateFlags &= ~kObjFirstFrame;
    object->stateFlags |= kObjDrawCall;
  }
  const std::uint32_t now = Plat_GetTicks();
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x00000010
  // gives 32.
  const std::int32_t elapsed = static_cast<std::int32_t>(now - m.lastUpdateTick);
  m.lastUpdateTick = now;
  for (auto& [id, w] : order) {
    // An earlier update in this pass may have removed the window, and its pointer in the copy
    // would then dangle.
    if (m.windows.count(id) == 0) continue;
    try {
      w->Update(1, 0, 0, elapsed);
    } catch (const std::exception& e) {
      Drop(id, e.what());
    }
  }
}

bool EnsureHost() {
  Manager& m = M();
  if (Hud_FromHandle(m.host) != nullptr) return true;
  SceneObject* o = Hud_CreateObject(0, 0, nullptr, kHostPlane, &HostProc);
  if (o == nullptr) return false;
  m.host = Hud_GetHandle(o);
  // Starting the clock here makes the first elapsed time count from the host's creation instead of
  // from tick 0.
  m.lastUpdateTick = Plat_GetTicks();
  return true;
}

std::unique_ptr<CUIObject> MakeWindow(std::int32_t id) {
  if (id != kLoginWindow) return nullptr;
  KMWnd::UIParams params;
  std::int32_t width = 0, height = 0;
  Gfx_GetScreenSize(&width, &height);
  params.SetLong(KMWnd::param_key::kWidth, width);
  params.SetLong(KMWnd::param_key::kHeight, height);
  params.SetLong(KMWnd::param_key::kPlane, kHostPlane);
  auto w = std::make_unique<StandInWindow>(nullptr, params);
  w->Create(params);
  return w;
}

}  // namespace

// An existing window is only made visible, whatever create says. A missing one is made when create
// is set, and 0 comes back for an id without a window.
std::int32_t WndMgr_Show(std::int32_t id, std::int32_t create) {
  Manager& m = M();
  if (m.shutDown) return 0;
  EnsureHost();
  if (const auto it = m.windows.find(id); it != m.windows.end()) {
    it->second->SetVisible(1);
    return 1;
  }
  if (!create) return 0;
  try {
    // The window is finished before it is stored, so an exception leaves no half-made entry in the
    // map.
    std::unique_ptr<CUIObject> w = MakeWindow(id);
    if (!w) return 0;
    m.windows[id] = std::move(w);
  } catch (const std::exception& e) {
    Dbg_Log("component window %d not made: %s\n", static_cast<int>(id), e.what());
    return 0;
  }
  return 1;
}

void WndMgr_Shutdown() {
  Manager& m = M();
  // The host goes first, so no pass is left to run on the windows destroyed next. The flag then
  // makes later WndMgr_Show calls answer 0.
  if (SceneObject* host = Hud_FromHandle(m.host)) Hud_DestroyObject(host);
  m.host = 0;
  m.DestroyAll();
  m.shutDown = true;
}

KMWnd::CUIObject* WndMgr_GetWindow(std::int32_t id) {
  const auto it = M().windows.find(id);
  return it == M().windows.end() ? nullptr : it->second.get();
}
