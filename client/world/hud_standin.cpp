// Least HUD object stand-in (see hud_standin.h); weak where the real world scene will define
// the same services.

#include "client/world/hud_standin.h"

#include <map>
#include <memory>
#include <vector>

namespace {

// A map from handle to object owns each HUD object here, together with its process function and
// layer. Creation hands out a raw pointer that stays valid until Hud_DestroyObject erases the
// entry, and lookups by pointer search the map. Hud_StandinRunFrame drives the callbacks in handle
// order, and tests can force one creation to fail.
struct HudObject {
  std::unique_ptr<SceneObject> object;
  HudProcessFn process;
  std::int32_t layer;
};

struct HudState {
  std::map<ObjectHandle, HudObject> objects;
  // Starts at 1 because handle 0 means no object.
  ObjectHandle next = 1;
  bool failNext = false;
};
HudState& Hud() {
  static HudState s;
  return s;
}

}  // namespace

__attribute__((weak)) SceneObject* Hud_CreateObject(std::int32_t x, std::int32_t y, SceneObject*, std::int32_t layer,
                                                    HudProcessFn process) {
  HudState& h = Hud();
  if (h.failNext) {
    h.failNext = false;
    return nullptr;
  }
  auto object = std::make_unique<SceneObject>();
  object->x = x;
  object->y = y;
  object->stateFlags = kObjLive | kObjFirstFrame;
  SceneObject* raw = object.get();
  const ObjectHandle handle = h.next++;
  // The serial keeps only the handle's low 16 bits; lookups use the full map key.
  object->serial = static_cast<std::uint16_t>(handle);
  h.objects[handle] = HudObject{std::move(object), process, layer};
  return raw;
}

ObjectHandle Hud_GetHandle(const SceneObject* object) {
  if (object == nullptr) return 0;
  for (const auto& [handle, o] : Hud().objects) {
    if (o.object.get() == object) return handle;
  }
  return 0;
}

SceneObject* Hud_FromHandle(ObjectHandle handle) {
  auto it = Hud().objects.find(handle);
  return it == Hud().objects.end() ? nullptr : it->second.object.get();
}

void Hud_DestroyObject(SceneObject* object) {
  const ObjectHandle handle = Hud_GetHandle(object);
  if (handle != 0) Hud().objects.erase(handle);
}

void Hud_StandinRunFrame() {
  // Callbacks may create or destroy objects, so the handles are copied first. Objects created
  // during the frame wait for the next one.
  std::vector<ObjectHandle> handles;
  for (const auto& [handle, o] : Hud().objects) handles.push_back(handle);
  for (ObjectHandle handle : handles) {
    auto it = Hud().objects.find(handle);
    if (it == Hud().objects.end()) continue;
    SceneObject* object = it->second.object.get();
    const HudProcessFn process = it->second.process;
    if (process) process(object, static_cast<std::int32_t>(object->stateFlags));
    // Looked up again because the process call may have destroyed the object; the state flags are
    // read only if it still exists.
    it = Hud().objects.find(handle);
    if (it != Hud().objects.end() && (object->stateFlags & kObjDrawCall) && process) process(object, -1);
  }
}

void Hud_StandinFailNextCreate() { Hud().failNext = true; }
std::int32_t Hud_StandinLiveCount() { return static_cast<std::int32_t>(Hud().objects.size()); }
std::int32_t Hud_StandinLayerOf(const SceneObject* object) {
  const ObjectHandle handle = Hud_GetHandle(object);
  return handle ? Hud().objects[handle].layer : -1;
}
