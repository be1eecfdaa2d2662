#include "engine/objects/object_defs.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/platform/errors.h"
#include "engine/resource/deftext.h"
#include "engine/resource/shape_bank.h"
#include "engine/platform/zeroed_pages.h"
#include "engine/resource/shape_names.h"

namespace {

// The records are taken in blocks of 256 as the templates need them: a game defines far fewer
// than the 9000 it may (the sample game some tens), and the whole 4 MB taken at once lay in the
// middle of the start-up's heap, pushing every later block megabytes further out (each 2 MB of
// that heap a huge page to fault in and clear). A record keeps its address for good: blocks are
// added, never moved.
constexpr int32_t kDefinitionsPerBlock = 256;
constexpr int32_t kDefinitionBlocks = (kObjDefinitionCount + kDefinitionsPerBlock - 1) / kDefinitionsPerBlock;

struct Definitions {
  SceneObject** current = nullptr;  // 9000 template pointers by number
  SceneObject** base = nullptr;     // the permanent set
  std::unique_ptr<SceneObject[]> blocks[kDefinitionBlocks];  // records, filled upward
  int32_t used = 0;                 // records taken from the blocks
  int32_t baseEnd = 0;              // end of the permanent templates
};

Definitions g_defs;

// Record `i` of the storage, its block made when first reached; null without the memory.
SceneObject* StorageRecord(int32_t i) {
  std::unique_ptr<SceneObject[]>& block = g_defs.blocks[i / kDefinitionsPerBlock];
  if (!block) block.reset(new (std::nothrow) SceneObject[kDefinitionsPerBlock]);
  return block ? &block[i % kDefinitionsPerBlock] : nullptr;
}

}  // namespace

int Obj_InitDefinitionTables() {
  Obj_FreeDefinitionTables();
  g_defs.current = new (std::nothrow) SceneObject*[kObjDefinitionCount]();
  g_defs.base = new (std::nothrow) SceneObject*[kObjDefinitionCount]();
  if (!g_defs.current || !g_defs.base) {
    Obj_FreeDefinitionTables();
    return 0;
  }
  return 1;
}

void Obj_FreeDefinitionTables() {
  delete[] g_defs.current;
  delete[] g_defs.base;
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
  SceneObject* record = StorageRecord(g_defs.used);
  if (record == nullptr) return nullptr;
  ++g_defs.used;
  std::memset(static_cast<void*>(record), 0, sizeof(SceneObject));
  g_defs.current[n] = record;
  if (group == 0) g_defs.base[n] = record;
  return record;
}

void Obj_CommitBaseDefinitions() { g_defs.baseEnd = g_defs.used; }

namespace {

constexpr int32_t kErrNoMemory = 10;
constexpr int32_t kErrBadValue = 11;
constexpr uint32_t kScratchBytes = 1024000;

// Reads a numeric key into out; a missing key leaves the preset. A value that is no number
// goes to the resolver, or is reported without one.
void ReadNumber(DefinitionBlock block, const char* key, DefinitionResolver resolver, int32_t* out) {
  const char* value = Res_GetValue(key, 1, block);
  if (!value) return;
  int32_t v = 0;
  if (Res_EvalNumber(value, &v)) {
    *out = v;
  } else if (resolver) {
    *out = resolver(value);
  } else {
    Plat_ReportError(kErrBadValue, value, nullptr);
  }
}

template <typename T>
void ReadInto(DefinitionBlock block, const char* key, DefinitionResolver resolver, T* field) {
  int32_t v = static_cast<int32_t>(*field);
  ReadNumber(block, key, resolver, &v);
  *field = static_cast<T>(v);
}

// Frees the parsed text however the loader ends (a reported error unwinds through here).
struct TextGuard {
  ~TextGuard() { Res_FreeTexts(); }
};

void FillTemplate(SceneObject* d, DefinitionBlock block, DefinitionResolver resolver,
                  bool loadFrames, int32_t group, plat::ZeroedPages& scratch) {
  if (const char* name = Res_GetValue("obj_Name", 1, block)) {
    size_t n = strnlen(name, kObjectNameBytes - 1);
    std::memcpy(d->name, name, n);
    d->name[n] = '\0';
  }
  ReadInto(block, "obj_Mode", resolver, &d->flags);
  ReadInto(block, "obj_Plane", resolver, &d->plane);
  ReadInto(block, "obj_X1", resolver, &d->clipX1);
  ReadInto(block, "obj_Y1", resolver, &d->clipY1);
  d->clipX2 = Gfx_GetScreenWidth();
  ReadInto(block, "obj_X2", resolver, &d->clipX2);
  d->clipY2 = Gfx_GetScreenHeight();
  ReadInto(block, "obj_Y2", resolver, &d->clipY2);
  ReadInto(block, "obj_ZoomX", resolver, &d->zoomX);
  ReadInto(block, "obj_ZoomY", resolver, &d->zoomY);
  ReadInto(block, "obj_Data", resolver, &d->colour);
  ReadInto(block, "obj_ShapeSub", resolver, &d->aux);
  ReadInto(block, "obj_Process_Code", resolver, &d->processCode);
  ReadInto(block, "obj_Collide_X1", resolver, &d->collideX1);
  ReadInto(block, "obj_Collide_Y1", resolver, &d->collideY1);
  ReadInto(block, "obj_Collide_X2", resolver, &d->collideX2);
  ReadInto(block, "obj_Collide_Y2", resolver, &d->collideY2);
  ReadInto(block, "obj_Shape_Delay", resolver, &d->delayCounter);
  d->delayReload = d->delayCounter;
  ReadInto(block, "obj_Attribute", resolver, &d->stateFlags);
  ReadInto(block, "obj_Score", resolver, &d->score);
  ReadInto(block, "obj_HitPoint", resolver, &d->hitPoints);
  static const char* const kDataKeys[kObjDataWords] = {
      "obj_Data1", "obj_Data2", "obj_Data3", "obj_Data4", "obj_Data5",
      "obj_Data6", "obj_Data7", "obj_Data8", "obj_Data9", "obj_DataA",
      "obj_DataB", "obj_DataC", "obj_DataD", "obj_DataE", "obj_DataF"};
  for (int32_t i = 0; i < kObjDataWords; ++i) ReadInto(block, kDataKeys[i], resolver, &d->data[i]);
  d->framesLeft = 1;
  ReadInto(block, "obj_Shape_Number", resolver, &d->framesLeft);
  d->frameCount = static_cast<uint16_t>(d->framesLeft);
  if (const char* shape = Res_GetValue("obj_Shape_Name", 1, block)) {
    ShapeId id = Shape_FindByName(shape);
    if (id == kShapeNone) Plat_ReportError(kErrBadValue, shape, nullptr);
    d->shapeId = id;
    d->firstShapeId = id;
    if (loadFrames && id >= 0) {
      for (int32_t k = 0; k < d->frameCount && id + k < kShapeFixedCount; ++k)
        Shape_LoadIntoBank(id + k, group, scratch.data(), static_cast<uint32_t>(scratch.size()));
    }
  }
}

}  // namespace

void Res_LoadObjectDefinitions(const char* path, uint32_t flags, DefinitionResolver resolver) {
  if (!(flags & kDefKeepEarlier)) Obj_RestoreBaseDefinitions();
  if (!g_defs.current || !path) return;
  if (!Res_LoadText(path)) return;
  TextGuard freeTexts;
  const int32_t group = static_cast<int32_t>(flags & 0xFF);
  const bool always = (flags & kDefAlwaysLoadShapes) != 0;
  const bool never = !always && (flags & kDefNeverLoadShapes) != 0;
  bool loadNow = always;
  // The shape loader's scratch: zero pages, so only what a load touches costs anything.
  plat::ZeroedPages scratch;
  if (!scratch.Allocate(kScratchBytes)) {
    Plat_ReportError(kErrNoMemory, nullptr, nullptr);
    return;
  }
  for (DefinitionBlock block = Res_FindBlock("object", 1); block;
       block = Res_NextBlock("object", block)) {
    if (!always && !never) {
      int32_t readShape = 0;
      if (Res_GetValue("obj_ReadShape", 1, block)) {
        ReadNumber(block, "obj_ReadShape", resolver, &readShape);
        loadNow = readShape == 0;
      }
    }
    int32_t code = -1;
    if (!Res_GetValue("obj_Code", 1, block)) continue;
    ReadNumber(block, "obj_Code", resolver, &code);
    if (code < 0 || code >= kObjDefinitionCount) continue;
    SceneObject* d = Obj_NewDefinition(code, group);
    if (!d) continue;  // the storage is full
    FillTemplate(d, block, resolver, loadNow, group, scratch);
  }
  if (group == 0) Obj_CommitBaseDefinitions();
}
