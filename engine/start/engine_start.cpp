/*
 * Passes each engine-wide call down to the layers in a fixed order and keeps no state of its own;
 * teardown runs opposite to start-up.
 */
#include "engine/start/engine_start.h"

#include "engine/draw/draw.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/level_files.h"
#include "engine/resource/shape_bank.h"

int Gfx_InitEngine(int drawListBytes, const char* rootPath, const char* shapeNameTable,
                   int arenaBytes, int pixelFormat, int maximumObjects, void* processTable) {
  if (!Gfx_InitDrawList(pixelFormat, drawListBytes)) return 0;
  if (!Shape_InitBank(rootPath, shapeNameTable, arenaBytes, pixelFormat)) return 0;
  // A failure here returns 0 with the draw list and shape bank still started, as nothing is rolled
  // back.
  if (!Obj_InitPool(maximumObjects, processTable)) return 0;
  return 1;
}

void Gfx_ShutdownEngine() {
  // Level data goes first, while the pool, bank and draw list still exist.
  Gfx_FreeLevel();
  Obj_FreePool();
  Shape_FreeBank();
  Gfx_FreeDrawList();
  Gfx_FreeColourTables();
}

void Gfx_ResizeScreen(int width, int height) {
  Gfx_SetDrawListScreenSize(width, height);
  // The camera limits of the loaded level follow the new screen size.
  Gfx_SetViewSize(width, height);
  Shape_RebuildScreenShapes();
}

void Gfx_SetPixelFormat(int pixelFormat) {
  // Both calls must get the same value, so colour tables and shapes agree on the format.
  Gfx_SetPixelFormatTables(pixelFormat);
  Shape_SetPixelFormat(pixelFormat);
}
