/*
 * Fills one static draw request and hands it to the draw list. The shape functions build on each
 * other, each setting its own fields before passing on to Gfx_DrawShape, while the object
 * functions copy a scene object's fields in directly; both ways end in FetchAndQueue. The request
 * is never cleared between calls, so a field that a function does not set still holds what an
 * earlier caller left there. Every field must therefore be written before the last step, which
 * queues the request.
 */
#include "engine/resource/draw_requests.h"

#include "engine/draw/draw.h"
#include "engine/objects/scene_object.h"
#include "engine/resource/shape_bank.h"

namespace {

DrawCommand g_request;

// Gives the entry's address as an integer, or, when no entry was made, whatever the call stored in
// `result`, which starts as 0.
intptr_t Queue(const DrawCommand* rq) {
  intptr_t result = 0;
  DrawListEntry* e = Gfx_AddDrawCommand(rq, &result);
  return e ? reinterpret_cast<intptr_t>(e) : result;
}

intptr_t FetchAndQueue(ShapeId id) {
  g_request.shape = Shape_Get(id, 0);
  if (!g_request.shape) return 0;
  return Queue(&g_request);
}

// Zero becomes 0x10000, the value used here for unzoomed shapes; anything else is held between 512
// and 0x8000000, so 100 and negative scales give 512.
int32_t ClampScale(int32_t s) {
  if (s == 0) return 0x10000;
  if (s < 512) return 512;
  if (s > 0x8000000) return 0x8000000;
  return s;
}

}  // namespace

// Hands out the same request the functions below write to, so a field set through this pointer
// lasts until one of them overwrites it.
DrawCommand* Gfx_GetSharedRequest() { return &g_request; }

// Sets only these five fields and the shape; zoom, clip, aux and effect values stay as they are,
// which is how the wider functions pass theirs along. An id of -1 leaves the request unchanged.
intptr_t Gfx_DrawShape(uint32_t flags, int32_t x, int32_t y, ShapeId id, int32_t plane, uint32_t colour) {
  if (id == -1) return -1;
  g_request.flags = flags;
  g_request.x = x;
  g_request.y = y;
  g_request.plane = plane;
  g_request.colour = colour;
  return FetchAndQueue(id);
}

intptr_t Gfx_DrawShapeTinted(uint32_t flags, int32_t x, int32_t y, ShapeId id, int32_t plane, uint32_t colour,
                             uint32_t aux) {
  if (id == -1) return -1;
  g_request.aux = aux;
  return Gfx_DrawShape(flags, x, y, id, plane, colour);
}

intptr_t Gfx_DrawShapeZoomed(uint32_t flags, int32_t x, int32_t y, ShapeId id, int32_t plane, uint32_t colour,
                             uint32_t aux, int32_t zoomX, int32_t zoomY) {
  if (id == -1) return -1;
  g_request.zoomX = zoomX;
  g_request.zoomY = zoomY;
  return Gfx_DrawShapeTinted(flags | kDrawZoom, x, y, id, plane, colour, aux);
}

// Adds no flag for the zoom, unlike Gfx_DrawShapeZoomed; the flags go through as the caller gave
// them.
intptr_t Gfx_DrawShapeClipped(uint32_t flags, int32_t x, int32_t y, ShapeId id, int32_t plane, uint32_t colour,
                              int32_t zoomX, int32_t zoomY, int32_t clipX1, int32_t clipY1, int32_t clipX2,
                              int32_t clipY2) {
  if (id == -1) return -1;
  g_request.zoomX = zoomX;
  g_request.zoomY = zoomY;
  g_request.clipX1 = clipX1;
  g_request.clipY1 = clipY1;
  g_request.clipX2 = clipX2;
  g_request.clipY2 = clipY2;
  return Gfx_DrawShape(flags, x, y, id, plane, colour);
}

intptr_t Gfx_DrawShapeWithEffect(uint32_t flags, int32_t x, int32_t y, ShapeId id, int32_t plane, uint32_t colour,
                                 int32_t zoomX, int32_t zoomY, int32_t clipX1, int32_t clipY1, int32_t clipX2,
                                 int32_t clipY2, const DrawEffectBlock* effect) {
  if (!effect) return 0;
  for (int i = 0; i < 5; ++i) g_request.effect[i] = effect->effect[i];
  g_request.shape2 = Shape_GetData(effect->secondShape);
  if (!g_request.shape2) return 0;
  return Gfx_DrawShapeClipped(flags, x, y, id, plane, colour, zoomX, zoomY, clipX1, clipY1, clipX2, clipY2);
}

// The object's place, colour and clip rectangle into the scratch request.
static void TakeObjectPlace(const SceneObject* object) {
  g_request.x = object->x;
  g_request.y = object->y;
  g_request.colour = object->colour;
  g_request.clipX1 = object->clipX1;
  g_request.clipY1 = object->clipY1;
  g_request.clipX2 = object->clipX2;
  g_request.clipY2 = object->clipY2;
}

intptr_t Gfx_DrawObjectBlended(SceneObject* object, int32_t secondX, int32_t secondY, int32_t scaleX,
                               int32_t scaleY, ShapeId secondShape, int32_t planeWord) {
  if (!object) return 0;
  // Set before the shape checks, so it stays set even when the function returns 0.
  object->stateFlags |= kObjSkipDrawOnce;  // the frame's own pass must not draw it again
  scaleX = ClampScale(scaleX);
  scaleY = ClampScale(scaleY);
  g_request.effect[0] = static_cast<int32_t>(object->colour);
  g_request.effect[1] = secondX;
  g_request.effect[2] = secondY;
  g_request.effect[3] = scaleX;
  g_request.effect[4] = scaleY;
  g_request.shape2 = Shape_GetData(secondShape);
  if (!g_request.shape2 || object->shapeId == -1) return 0;
  // The sign of planeWord carries the order: zero or more sets kDrawFirstInPlane, a negative word
  // clears it and leaves the plane in its low 16 bits.
  uint32_t flags = object->flags | kDrawStencil;
  if (planeWord >= 0) flags |= kDrawFirstInPlane;
  else flags &= ~kDrawFirstInPlane;
  g_request.flags = flags;
  g_request.plane = planeWord >= 0 ? planeWord : (planeWord & 0xFFFF);
  TakeObjectPlace(object);
  g_request.zoomX = object->zoomX;
  g_request.zoomY = object->zoomY;
  return FetchAndQueue(object->shapeId);
}

intptr_t Gfx_DrawObjectBlendedAs(SceneObject* object, const SceneObject* second, int32_t above) {
  if (!object || !second) return 0;
  bool zoomed = (second->flags & kDrawZoom) != 0;
  int32_t planeWord = second->plane;
  // One plane further with the top bit set: plane 5 becomes 0x80000006, which
  // Gfx_DrawObjectBlended reads as plane 6 without kDrawFirstInPlane.
  if (above) planeWord = static_cast<int32_t>(static_cast<uint32_t>(second->plane + 1) | 0x80000000u);
  return Gfx_DrawObjectBlended(object, second->x, second->y, zoomed ? second->zoomX : 0x10000,
                               zoomed ? second->zoomY : 0x10000, second->shapeId, planeWord);
}

intptr_t Gfx_DrawObjectSilhouette(SceneObject* object, int32_t maskX, int32_t maskY, int32_t level,
                                  ShapeId maskShape) {
  if (!object || object->shapeId == -1) return 0;
  bool zoomed = (object->flags & kDrawZoom) != 0;
  // Unlike ClampScale this turns 0 into 512, not 0x10000.
  auto clamp = [](int32_t s) { return s < 512 ? 512 : (s > 0x8000000 ? 0x8000000 : s); };
  g_request.zoomX = zoomed ? clamp(object->zoomX) : 0x10000;
  g_request.zoomY = zoomed ? clamp(object->zoomY) : 0x10000;
  g_request.shape2 = Shape_Get(maskShape, 0);
  g_request.flags = object->flags | kDrawSilhouette;
  TakeObjectPlace(object);
  g_request.plane = object->plane;
  // A level of -1 selects 5. Gfx_DrawObjectSilhouetteAs passes the mask's colour as the level, so
  // the colour 0xFFFFFFFF ends up here too.
  g_request.effect[0] = level == -1 ? 5 : level;
  g_request.effect[1] = maskX;
  g_request.effect[2] = maskY;
  g_request.effect[3] = 0x10000;
  g_request.effect[4] = 0x10000;
  return FetchAndQueue(object->shapeId);
}

intptr_t Gfx_DrawObjectSilhouetteAs(SceneObject* object, const SceneObject* mask) {
  if (!mask) return 0;
  return Gfx_DrawObjectSilhouette(object, mask->x, mask->y, static_cast<int32_t>(mask->colour), mask->shapeId);
}
