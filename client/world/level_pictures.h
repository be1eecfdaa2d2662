#pragma once
// Level pictures: JPEG pictures loaded into shape-bank slots, each optionally with a companion
// ".SPL" file of the same directory and title that gives the picture its shape (rows with
// transparent parts); without one the picture is an opaque canvas of the JPEG's size. The last
// loaded picture's pixels and size are kept for the world view's backdrop. Also the stage
// picture object (process code 2) and the picture objects of the script natives.
//
// A JPEG is always decoded at its own size. When it has an SPL shape, or is loaded into a slot
// that already holds a shape, the two sizes must agree: a picture whose size disagrees fails
// (0, a new slot emptied again, an old slot's shape left as it was) and nothing is written past
// either picture. SPL files are checked against their size before anything is built.
//
// The SPL file (little-endian, packed): the 24-byte shape header (run count, height, width, hot
// x, hot y, byte size), then per run a 20-byte record (x and y from the hot spot, the pixel
// offset from the record, the pixel count, the offset to the next record; 0 in the last) with
// its 16-bit pixels after it. Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/objects/scene_object.h"

#pragma pack(push, 1)
struct SplRun {
  std::int32_t x, y;
  std::int32_t pixelOffset;
  std::int32_t count;
  std::int32_t nextOffset;
};
#pragma pack(pop)
static_assert(sizeof(SplRun) == 20 && offsetof(SplRun, count) == 12);

inline constexpr std::int32_t kPictureMaxSide = 4096;
inline constexpr std::int32_t kSplMaxRuns = 1 << 20;

// An SPL file of the pixels that differ from `key` (tools and tests make pictures with it).
std::vector<std::uint8_t> World_EncodeSpl(const std::uint16_t* pixels, std::int32_t width, std::int32_t height,
                                          std::uint16_t key);

// Checks an SPL file as the loader does and fills every run from a picture of its size: 1 with
// the shape's size, 0 with World_PictureProblem() for a file that does not hold together.
std::int32_t World_CheckSpl(const std::uint8_t* data, std::size_t size, std::int32_t* width, std::int32_t* height);

// Loads the picture into `slot` (its shape reused) or, with slot 0, a new free slot: the slot,
// or 0 on failure. Slot -1 or an empty path does nothing (0).
std::int32_t World_LoadPicture(const char* path, std::int32_t slot);
// The last loaded picture (null and 0 before one).
const std::uint16_t* World_GetLastPicture(std::int32_t* width, std::int32_t* height);
// Why the last picture failed ("" after a success).
const char* World_PictureProblem();

// Flag 0: the object shows the bank shape of that name; 1: it becomes a picture object that
// loads the named picture into a slot of its own.
void World_SetObjectPicture(SceneObject* object, const char* name, std::int32_t asPicture);
// The process of picture objects made by the script natives: loads its picture once, reloads it
// into the same slot when the pictures are re-made, and keeps its place from the view origin.
// The shape it shows (-1 none).
std::int32_t World_PictureProc(SceneObject* object, std::int32_t flags);
// The stage picture object (process code 2).
void World_StagePictureProc(SceneObject* object, std::int32_t flags);
// The stage's floor on the object's plane through the view (shaded by the light map at night);
// the stage picture and the floor animation draw it.
void World_DrawStageGround(const SceneObject* object);
// Whether the current stage has no picture (the backdrop layers then sit a plane lower).
std::int32_t World_HasNoStagePicture();
