#pragma once
// Drawing a shape by id for code that is not a scene object (status bars, frames, icons,
// effects of script natives), and queueing an object's shape together with a second shape
// (stencil and silhouette). Every call fills the one shared request and queues it; fields a
// call does not name keep what the previous call left. Main thread only, not re-entrant.
//
// Results: -1 for shape id -1 (nothing written), 0 when the shape cannot be had, otherwise
// the queue's result (the new entry's address, or 0 or less when nothing was queued).

#include <cstdint>

#include "engine/draw/draw_command.h"
#include "engine/resource/shape_image.h"

struct SceneObject;

DrawCommand* Gfx_GetSharedRequest();

intptr_t Gfx_DrawShape(uint32_t flags, int32_t x, int32_t y, ShapeId id, int32_t plane, uint32_t colour);
intptr_t Gfx_DrawShapeTinted(uint32_t flags, int32_t x, int32_t y, ShapeId id, int32_t plane, uint32_t colour,
                             uint32_t aux);
intptr_t Gfx_DrawShapeZoomed(uint32_t flags, int32_t x, int32_t y, ShapeId id, int32_t plane, uint32_t colour,
                             uint32_t aux, int32_t zoomX, int32_t zoomY);
intptr_t Gfx_DrawShapeClipped(uint32_t flags, int32_t x, int32_t y, ShapeId id, int32_t plane, uint32_t colour,
                              int32_t zoomX, int32_t zoomY, int32_t clipX1, int32_t clipY1, int32_t clipX2,
                              int32_t clipY2);

// The effect block of Gfx_DrawShapeWithEffect: the five effect words, a word that stood for
// the second shape's data (not read: the image is fetched by id) and the second shape's id.
struct DrawEffectBlock {
  int32_t effect[5];
  uint32_t secondData;
  ShapeId secondShape;
};
static_assert(sizeof(DrawEffectBlock) == 28);

// Gfx_DrawShapeClipped with the effect words and the second shape taken from `effect`;
// 0 (nothing queued) when there is no block or the second shape cannot be had.
intptr_t Gfx_DrawShapeWithEffect(uint32_t flags, int32_t x, int32_t y, ShapeId id, int32_t plane, uint32_t colour,
                                 int32_t zoomX, int32_t zoomY, int32_t clipX1, int32_t clipY1, int32_t clipX2,
                                 int32_t clipY2, const DrawEffectBlock* effect);

intptr_t Gfx_DrawObjectBlended(SceneObject* object, int32_t secondX, int32_t secondY, int32_t scaleX,
                               int32_t scaleY, ShapeId secondShape, int32_t planeWord);
intptr_t Gfx_DrawObjectBlendedAs(SceneObject* object, const SceneObject* second, int32_t above);
intptr_t Gfx_DrawObjectSilhouette(SceneObject* object, int32_t maskX, int32_t maskY, int32_t level,
                                  ShapeId maskShape);
intptr_t Gfx_DrawObjectSilhouetteAs(SceneObject* object, const SceneObject* mask);
