#include "engine/start/engine_start.h"

#include "engine/draw/draw.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_bank.h"

// The level layer frees its data here when it is linked in.
void Gfx_FreeLevel() __attribute__((weak));

int Gfx_InitEngine(int drawListBytes, const char* rootPath, const char* shapeNameTable,
                   int arenaBytes, int pixelFormat, int maximumObjects, void* processTable) {
  if (!Gfx_InitDrawList(pixelFormat, drawListBytes)) return 0;
  if (!Shape_InitBank(rootPath, shapeNameTable, arenaBytes, pixelFormat)) return 0;
  if (!Obj_InitPool(maximumObjects, processTable)) return 0;
  return 1;
}

void Gfx_ShutdownEngine() {
  if (Gfx_FreeLevel) Gfx_FreeLevel();
  Obj_FreePool();
  Shape_FreeBank();
  Gfx_FreeDrawList();
  Gfx_FreeColourTables();
}

void Gfx_ResizeScreen(int width, int height) {
  Gfx_SetDrawListScreenSize(width, height);
  Shape_RebuildScreenShapes();
}

void Gfx_SetPixelFormat(int pixelFormat) {
  Gfx_SetPixelFormatTables(pixelFormat);
  Shape_SetPixelFormat(pixelFormat);
}
