#pragma once
// The engine's object pool with the client's process table, for tests of anything that makes
// callback objects (windows, boxes, probes): start it, run engine frames, count live objects and
// make the next creation fail by filling the pool.

#include <cstdint>
#include <vector>

#include "client/menu/kit/v38_window.h"
#include "client/menu/kit/window_elements.h"
#include "client/world/hud_notices.h"
#include "client/world/hud_objects.h"
#include "client/world/process_table.h"
#include "engine/objects/frame_loop.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"

namespace qvtest {

inline bool StartHudPool(std::int32_t maximum = 512) {
  if (Obj_InitPool(maximum, World_GetProcessTable(), kObjClientProcessCodes) != 1) return false;
  return Hud_InstallCallbackDefinitions() == 1;
}
// Windows still open end with their destroy steps and own records (bodies, lists) that their
// destruction would free; the pool going with the test ends and frees them here, as a scene
// start does. The V38 windows go too: one left in the arena would keep pointing at its object
// in the freed pool, and the next case closing it would read there.
inline void StopHudPool() {
  Menu_DestroyAllWindows();
  Menu_FreeAllTracked();
  Menu_FreeAllUiRecords();
  Obj_FreePool();
  // A pool made again starts its handles over: the notices' objects (floating lines, marquee,
  // text box) of this one must not be found in the next.
  Hud_InitNoticeQueue();
}
// The pool with the world's pointer object (process 1, definition `definition`) made, so
// windows see the mouse as in the client.
inline bool StartHudPoolWithPointer(std::int32_t maximum, std::int32_t definition) {
  Obj_FreePool();
  if (!StartHudPool(maximum)) return false;
  SceneObject* p = Obj_NewDefinition(definition, 0);
  if (p == nullptr) return false;
  p->plane = 4000;
  p->processCode = 1;
  p->shapeId = -1;
  Obj_CommitBaseDefinitions();
  return Obj_Create(0, 0, definition, 0) != nullptr;
}
// One engine frame: the update pass, then the draw pass with the draw calls.
inline void HudFrame() { Obj_RunFrame(0, nullptr); }
inline void HudFrames(int n) {
  for (int i = 0; i < n; ++i) HudFrame();
}
inline std::int32_t HudLiveCount() { return Obj_GetCount(); }

// Takes every free object while it lives, so creations fail; gives them back when it goes.
class PoolFiller {
 public:
  PoolFiller() {
    while (SceneObject* o = Hud_CreateObject(0, 0, nullptr, 1, nullptr)) taken_.push_back(o);
  }
  ~PoolFiller() {
    for (SceneObject* o : taken_) Obj_Destroy(o);
  }
  PoolFiller(const PoolFiller&) = delete;
  PoolFiller& operator=(const PoolFiller&) = delete;

 private:
  std::vector<SceneObject*> taken_;
};

}  // namespace qvtest
