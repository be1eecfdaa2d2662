// Callback objects in the engine pool (see hud_objects.h).

#include "client/world/hud_objects.h"

#include "client/tables/text_tables.h"
#include "client/world/floating_notice.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"

namespace {

// Callback objects are pool objects built from one of four definitions picked by plane, each
// carrying the function that the engine frame runs through Hud_CallbackProcess. Creation picks the
// definition, installs whichever are absent on first need, then stamps the exact plane and
// callback on the object. Handles and destruction pass straight to the pool. A separate
// process-wide flag records whether the interface is hidden.
struct CallbackDefinition {
  std::int32_t number;
  std::int32_t plane;  // the plane list its objects are kept in
};
// One per plane band; the list plane is the band's lowest window plane so that windows keep the
// order of their bands.
constexpr CallbackDefinition kCallbackDefinitions[] = {{104, 392}, {107, 393}, {108, 395}, {109, 397}};

}  // namespace

std::int32_t Hud_CallbackDefinition(std::int32_t plane) {
  if (plane < 393) return 104;
  if (plane < 395) return 107;
  if (plane < 397) return 108;
  return 109;
}

std::int32_t Hud_InstallCallbackDefinitions() {
  bool made = false;
  for (const CallbackDefinition& d : kCallbackDefinitions) {
    // A definition that already exists is left untouched, so loaded data wins over the values
    // below and a repeated call changes nothing.
    if (Obj_GetDefinition(d.number) != nullptr) continue;
    SceneObject* t = Obj_NewDefinition(d.number, 0);
    if (t == nullptr) return 0;
    t->plane = d.plane;
    t->processCode = kHudCallbackProcessCode;
    t->shapeId = -1;
    t->firstShapeId = -1;
    made = true;
  }
  // The commit runs only when this call added something.
  if (made) Obj_CommitBaseDefinitions();
  return 1;
}

SceneObject* Hud_CreateObject(std::int32_t x, std::int32_t y, SceneObject* parent, std::int32_t plane,
                              HudProcessFn process) {
  const std::int32_t definition = Hud_CallbackDefinition(plane);
  if (Obj_GetDefinition(definition) == nullptr && !Hud_InstallCallbackDefinitions()) return nullptr;
  SceneObject* o = Obj_Create(x, y, definition, 0);
  if (o == nullptr) return nullptr;
  // The definition carries only its band's plane: plane 394 picks 107, set up with 393, so the
  // exact value must be written here.
  o->plane = plane;
  o->callback = process;
  if (parent != nullptr) Obj_SetParent(o, parent);
  return o;
}

void Hud_CallbackProcess(SceneObject* object, std::int32_t flags) {
  if (object != nullptr && object->callback != nullptr) object->callback(object, flags);
}

ObjectHandle Hud_GetHandle(const SceneObject* object) { return Obj_GetHandle(object); }
SceneObject* Hud_FromHandle(ObjectHandle handle) { return Obj_FromHandle(handle); }
void Hud_DestroyObject(SceneObject* object) { Obj_Destroy(object); }

namespace {
std::int32_t g_hudInterfaceHidden = 0;
}  // namespace

std::int32_t Hud_IsInterfaceHidden() { return g_hudInterfaceHidden; }
void Hud_SetInterfaceHidden(std::int32_t hidden) { g_hudInterfaceHidden = hidden != 0 ? 1 : 0; }
// The sense is inverted: sliding in (non-zero) clears the hidden flag.
void Hud_SlidePanels(std::int32_t in) { Hud_SetInterfaceHidden(in == 0 ? 1 : 0); }

