#include "engine/objects/object_defs.h"

#include <cstring>
#include <new>

namespace {

struct Definitions {
  SceneObject** current = nullptr;  // 9000 template pointers by number
  SceneObject** base = nullptr;     // the permanent set
  SceneObject* storage = nullptr;   // 9000 records, filled upward
  int32_t used = 0;                 // records taken from the storage
  int32_t baseEnd = 0;              // end of the permanent templates
};

Definitions g_defs;

}  // namespace

int Obj_InitDefinitionTables() {
  Obj_FreeDefinitionTables();
  g_defs.current = new (std::nothrow) SceneObject*[kObjDefinitionCount]();
  g_defs.base = new (std::nothrow) SceneObject*[kObjDefinitionCount]();
  g_defs.storage = static_cast<SceneObject*>(
      ::operator new[](sizeof(SceneObject) * kObjDefinitionCount, std::nothrow));
  if (!g_defs.current || !g_defs.base || !g_defs.storage) {
    Obj_FreeDefinitionTables();
    return 0;
  }
  return 1;
}

void Obj_FreeDefinitionTables() {
  delete[] g_defs.current;
  delete[] g_defs.base;
  ::operator delete[](g_defs.storage, std::nothrow);
  g_defs = Definitions{};
}

SceneObject* Obj_GetDefinition(int32_t n) {
  if (!g_defs.current || n < 0 || n >= kObjDefinitionCount) return nullptr;
  return g_defs.current[n];
}

void Obj_RestoreBaseDefinitions() {
  if (!g_defs.current) return;
  std::memcpy(g_defs.current, g_defs.base, sizeof(SceneObject*) * kObjDefinitionCount);
  g_defs.used = g_defs.baseEnd;
}

int32_t Obj_CountDefinitions() {
  if (!g_defs.current) return 0;
  int32_t count = 0;
  for (int32_t i = 0; i < kObjDefinitionCount; ++i)
    if (g_defs.current[i]) ++count;
  return count;
}

int32_t Obj_NextDefinition(int32_t n) {
  if (!g_defs.current || n > kObjDefinitionCount - 1) return 0;
  if (n < 0) n = 0;
  for (int32_t i = n; i < kObjDefinitionCount; ++i)
    if (g_defs.current[i]) return i + 1;
  return 0;
}

SceneObject* Obj_DefinitionOfCursor(int32_t k) { return Obj_GetDefinition(k - 1); }

SceneObject* Obj_NewDefinition(int32_t n, int32_t group) {
  if (!g_defs.current || n < 0 || n >= kObjDefinitionCount) return nullptr;
  if (g_defs.used >= kObjDefinitionCount) return nullptr;
  SceneObject* record = &g_defs.storage[g_defs.used++];
  std::memset(static_cast<void*>(record), 0, sizeof(SceneObject));
  g_defs.current[n] = record;
  if (group == 0) g_defs.base[n] = record;
  return record;
}

void Obj_CommitBaseDefinitions() { g_defs.baseEnd = g_defs.used; }
