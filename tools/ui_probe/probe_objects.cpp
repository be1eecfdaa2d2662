#include "tools/ui_probe/probe_objects.h"

#include <array>

#include "client/menu/edit_groups.h"
#include "client/menu/widgets.h"
#include "client/world/ui_services_standin.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "tools/ui_probe/test_window.h"

namespace uiprobe {

namespace {

constexpr std::int32_t kCodeWindow = 16, kCodeButton = 17, kCodeEdit = 18, kCodePointer = 19;
constexpr std::int32_t kTableSize = kObjClientProcessCodes;

struct ProbeObjects {
  std::array<ObjectProcessFn, kTableSize> table{};
  bool defined = false;
  bool clientPointer = false;  // the client's own table runs a pointer object
  ObjectHandle pointer = 0;
  std::string events;
  std::int32_t frame = 0;
  bool inPass = false;
};
ProbeObjects g_objects;

void Define(std::int32_t number, std::int32_t plane, std::int32_t code) {
  if (Obj_GetDefinition(number) != nullptr) return;
  SceneObject* d = Obj_NewDefinition(number, 0);
  if (d == nullptr) return;
  d->plane = plane;
  d->processCode = code;
  d->shapeId = -1;
  d->firstShapeId = -1;
}


}  // namespace

void EnsureProbeObjects() {
  ProbeObjects& p = g_objects;
  ++p.frame;
  std::int32_t count = 0;
  const ObjectProcessFn* table = Obj_GetProcessTable(&count);
  if (table != p.table.data()) {
    // The client's entries stay; only its empty codes take the probe's functions.
    p.table.fill(nullptr);
    p.clientPointer = false;
    for (std::int32_t i = 0; i < count && i < kTableSize; ++i) {
      p.table[static_cast<std::size_t>(i)] = table[i];
      if (table[i] == &World_PointerProc) p.clientPointer = true;
    }
    const std::pair<std::int32_t, ObjectProcessFn> own[] = {{kCodeWindow, &TestWindowProcess},
                                                            {kCodeButton, &Menu_ButtonProc},
                                                            {kCodeEdit, &Menu_EditBoxProc},
                                                            {kCodePointer, &World_PointerProc}};
    for (const auto& [code, fn] : own)
      if (p.table[static_cast<std::size_t>(code)] == nullptr) p.table[static_cast<std::size_t>(code)] = fn;
    Obj_SetProcessTable(p.table.data(), kTableSize);
  }
  if (!p.defined) {
    Define(kDefProbeWindow, 396, kCodeWindow);
    Define(kDefProbeButton, 396, kCodeButton);
    Define(kDefProbeEdit, 396, kCodeEdit);
    Define(kDefProbePointer, 4000, kCodePointer);
    Obj_CommitBaseDefinitions();
    p.defined = true;
  }
  if (Obj_FromHandle(p.pointer) == nullptr && !p.clientPointer) {
    SceneObject* pointer = Obj_Create(0, 0, kDefProbePointer, 0);
    p.pointer = pointer ? Obj_GetHandle(pointer) : 0;
  }
}

SceneObject* ProbePointer() { return Obj_FromHandle(g_objects.pointer); }

void LogEvent(const std::string& line) {
  g_objects.events += "frame " + std::to_string(g_objects.inPass ? g_objects.frame : g_objects.frame + 1) + ": " + line + "\n";
}

void SetInPass(bool on) { g_objects.inPass = on; }

std::string TakeEvents() {
  std::string out;
  out.swap(g_objects.events);
  return out;
}

std::int32_t ProbeFrame() { return g_objects.frame; }

}  // namespace uiprobe
