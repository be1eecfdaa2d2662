#pragma once
// The shape bank: shape files decoded on demand into one arena, the most recently used kept
// while there is room, start-up shapes pinned; canvases and images over callers' pixels in the
// 96 dynamic slots; the two built-in screen shapes. Main thread only.
//
// Image addresses of cached shapes stay valid only until the next compaction or reset:
// callers keep ids across frames, not addresses.

#include <cstddef>
#include <cstdint>

#include "engine/resource/shape_image.h"

struct SceneObject;

inline constexpr uint32_t kShapeReadBufferBytes = 714400;
inline constexpr int32_t kShapeListNodes = 1000;
inline constexpr int32_t kShapeMaxStates = 3;
inline constexpr int32_t kShapeRowPixels = 1920;    // widest screen the screen shapes cover
inline constexpr int32_t kShapeScreenRows = 1200;   // tallest screen the screen shapes cover
inline constexpr int32_t kShapePreloadEntries = 10;

// Shape file header flags.
inline constexpr uint32_t kShpPacked = 0x80000000u;
inline constexpr uint32_t kShpDisplayFormat = 0x40000000u;
inline constexpr uint32_t kShpLevelPlane = 0x20000000u;
inline constexpr uint32_t kShpHeaderBytes = 36;
// A decoded shape's width and hot spot lie within this many pixels of 0 (a file saying otherwise
// is bad): drawing adds them to screen positions in 32 bits.
inline constexpr int32_t kShapeMaxExtent = 1 << 15;

// Start-up and shutdown.
int Shape_InitBank(const char* root, const char* nameTable, int arenaBytes, int is555);
void Shape_FreeBank();

// Lookups and loading.
ShapeImage* Shape_Get(ShapeId id, int32_t unused = 0);
ShapeImage* Shape_GetData(ShapeId id);
int Shape_Load(ShapeId id);
int Shape_LoadByName(const char* name);
int Shape_LoadIntoBank(ShapeId id, int cache, void* buffer, uint32_t size);
int Shape_GetInfo(ShapeId id, int32_t* hotX, int32_t* hotY, int32_t* width, int32_t* height);
int Shape_GetObjectInfo(const SceneObject* object, int32_t* hotX, int32_t* hotY, int32_t* width,
                        int32_t* height);
void Shape_Touch(ShapeId id);

// Cache control.
void Shape_ResetBank();
void Shape_RestorePinned();
int Shape_PushBankState();
int Shape_PopBankState(int level);
void Shape_SetPixelFormat(int is555);
int Shape_GetPixelFormat();

// Built-in screen shapes.
void Shape_RebuildScreenShapes();
ShapeImage* Shape_GetScreenBlack();
ShapeImage* Shape_GetScreenWhite();

// Decoding. Writes the image of a shape file (header already unpacked) at dest: 1 with the
// bytes used, 0 when it does not fit into freeBytes, −1 for a bad file (a width or hot spot
// beyond kShapeMaxExtent included).
int Shape_DecodeImage(const void* file, uint32_t fileSize, void* dest, uint32_t freeBytes,
                      uint32_t* usedBytes);
// Level byte of the file turned into a level 0..16.
int32_t Shape_LevelOfStored(uint8_t stored);
uint16_t Gfx_Rgb565To555(uint16_t v);

// Canvases and images over callers' pixels.
int32_t Shape_CalcCanvasSize(int32_t width, int32_t height, int32_t extraRows,
                             int32_t* headerBytes);
ShapeImage* Shape_CreateCanvas(void* buffer, int32_t width, int32_t height, int32_t extraRows,
                               ShapeId slot);
// Every row of the canvas shows the same `row` of width pixels; buffer needs
// Shape_CalcCanvasSize(width, 0, height) bytes, or null for new memory.
// Canvas header bytes are (height + extra rows) x kShapeRunBytes + 24.
ShapeImage* Shape_CreateSharedRowCanvas(void* buffer, const uint16_t* row, int32_t width,
                                        int32_t height, ShapeId slot);
void* Shape_CreateFromPixels(uint16_t* pixels, int32_t width, int32_t height, int32_t stride,
                             void* header, ShapeId slot);
// Records for every run of pixels that differ from the key colour. `capacity` bounds the bytes
// written at header (null result when the runs would pass it).
void* Shape_BuildFromPixels(uint16_t* pixels, int32_t width, int32_t height, int32_t stride,
                            void* header, int32_t hotX, int32_t hotY, uint16_t key,
                            size_t capacity = SIZE_MAX);
// Number of runs Shape_BuildFromPixels makes, for sizing its header buffer.
int32_t Shape_CountRuns(const uint16_t* pixels, int32_t width, int32_t height, int32_t stride,
                        uint16_t key);
int Shape_RegisterImage(ShapeId slot, ShapeImage* image, int32_t headerBytes);
uint16_t* Shape_GetPixels(ShapeImage* image);
uint16_t* Shape_GetPixelsById(ShapeId id);
int32_t Shape_ImageBytes(const ShapeImage* image, int32_t headerBytes);
void* Shape_PixelsAt(void* address, int32_t offset);
void Shape_SetHotSpot(int32_t x, int32_t y, ShapeImage* image);
void Shape_SetHotSpotById(int32_t x, int32_t y, ShapeId slot);

// Dynamic slots.
ShapeId Shape_FindFreeSlots(int32_t n);
void Shape_ClearSlots(ShapeId first, int32_t n);
void Shape_ClearDynamic(ShapeId first);
void Shape_FreeSlots(ShapeId first, int32_t n);
void Shape_FreeDynamic(ShapeId first);

// Preload queue.
void Shape_PreloadQueued();
int Shape_QueuePreload(ShapeId first, int32_t count, int32_t perFrame);
void Shape_ClearPreloadQueue();
int Shape_IsPreloadDone(ShapeId first);

// Whole pictures outside the arena (caller frees with Plat_Free).
uint16_t* Shape_LoadExpanded(int is555, ShapeId id, int32_t* width, int32_t* height,
                             int32_t* hotX, int32_t* hotY, uint16_t* fill);
uint16_t* Shape_LoadExpandedByName(int is555, const char* name, int32_t* width, int32_t* height,
                                   int32_t* hotX, int32_t* hotY, uint16_t* fill);
uint8_t* Shape_LoadRawFile(ShapeId id, int32_t* width, int32_t* height, int32_t* hotX,
                           int32_t* hotY, uint16_t* fill, uint32_t* size = nullptr);
uint8_t* Shape_LoadRawFileByName(const char* name, int32_t* width, int32_t* height,
                                 int32_t* hotX, int32_t* hotY, uint16_t* fill,
                                 uint32_t* size = nullptr);
int Shape_CopyRunsToBuffer(const void* file, uint32_t fileSize, uint16_t* pixels, int32_t stride,
                           int is555);
int Shape_CopyRunsToBufferClipped(const void* file, uint32_t fileSize, uint16_t* pixels,
                                  int32_t x, int32_t y, int32_t bufferWidth, int32_t rowCount,
                                  int is555);

// Bank figures for tools and tests.
struct ShapeBankStats {
  size_t arenaBytes;
  size_t startOffset;    // behind the rows and the screen shapes
  size_t currentOffset;  // where the next image goes
  size_t pinnedOffset;   // end of the pinned images
  size_t reserve;
  int32_t states;        // saved states
  uint32_t arenaResets;  // times the frame-reload flag was raised
};
ShapeBankStats Shape_GetBankStats();
