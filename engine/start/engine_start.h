#pragma once
// The engine's start-up and shutdown, and the two changes that reach every layer at once
// (screen size, pixel format). This module sits above the draw list, the shape bank and the
// object pool and is the only one that starts or stops all three, so none of them calls up into
// another. Main thread only.

// Starts the draw list, then the shape bank, then the object pool; the first failure answers 0
// without starting the rest, else 1. `pixelFormat` 1 = RGB555, 0 = RGB565.
int Gfx_InitEngine(int drawListBytes, const char* rootPath, const char* shapeNameTable,
                   int arenaBytes, int pixelFormat, int maximumObjects, void* processTable);
// Frees the level data, the object pool, the shape bank and the draw list with its tables.
void Gfx_ShutdownEngine();
// A new screen size for the draw list and the shape bank's built-in screen shapes.
void Gfx_ResizeScreen(int width, int height);
// A new pixel format for the colour tables and the shape bank (which drops its decoded shapes).
void Gfx_SetPixelFormat(int pixelFormat);
