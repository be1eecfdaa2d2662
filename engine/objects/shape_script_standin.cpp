// Least forms of the shape-table scripts and character sprites until they land: no script
// table is loaded (every script is missing), stepping keeps the frame, and a sprite's world
// record is what the test hook attached. Weak, so the real definitions replace them.

#include <cstdint>
#include <unordered_map>

#include "engine/objects/object_pool.h"
#include "engine/objects/shape_script_standin.h"
#include "engine/platform/neighbour_calls.h"

struct WorldCharacter;

namespace {
std::unordered_map<const SceneObject*, WorldCharacter*>& Owners() {
  static std::unordered_map<const SceneObject*, WorldCharacter*> owners;
  return owners;
}
}  // namespace

void Shape_StandinAttachOwner(SceneObject* sprite, WorldCharacter* record) {
  if (record) Owners()[sprite] = record; else Owners().erase(sprite);
}

QV_WEAK std::int32_t Shape_StepAnimation(SceneObject* obj) { return obj ? 0 : 0; }
QV_WEAK std::int32_t Shape_StepAnimationChain(SceneObject* obj) { return Shape_StepAnimation(obj); }
QV_WEAK const std::int32_t* Shape_StartScript(SceneObject*, std::int32_t, std::int32_t) { return nullptr; }
QV_WEAK SceneObject* Shape_CopyAnimation(SceneObject* source, SceneObject* destination) {
  if (!source || !destination) return destination;
  destination->shapeId = source->shapeId;
  destination->delayCounter = source->delayCounter;
  destination->delayReload = source->delayReload;
  destination->framesLeft = source->framesLeft;
  destination->frameCount = source->frameCount;
  destination->firstShapeId = source->firstShapeId;
  return destination;
}
QV_WEAK std::int32_t Shape_GetScriptEntry(std::int32_t, std::int32_t*, std::int32_t*, std::int32_t*) { return 0; }
QV_WEAK WorldCharacter* Shape_GetSpriteOwner(SceneObject* sprite) {
  if (!sprite || !(sprite->stateFlags & kObjLive)) return nullptr;
  auto it = Owners().find(sprite);
  return it == Owners().end() ? nullptr : it->second;
}
// The record's current action byte (offset 109 of the server's layout); 0 without a record.
QV_WEAK std::int32_t Shape_GetSpriteAction(SceneObject* sprite) {
  const WorldCharacter* r = Shape_GetSpriteOwner(sprite);
  return r ? reinterpret_cast<const std::uint8_t*>(r)[109] : 0;
}
