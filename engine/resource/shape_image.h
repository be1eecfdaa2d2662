// Decoded shapes: the run-length image format the span generators walk directly.
//
// A ShapeImage is a 24-byte header followed by run records. A decoded run record is followed
// by its pixels (16-bit, in the display's 565 or 555 format) and, for shapes with translucency,
// one level byte 0..16 per pixel. Records of canvases and of images built over a caller's
// pixels point elsewhere through their pixel offset; their byte size stays 0.
//
// The 32-bit design packed a record into 20 bytes with a 32-bit pixel offset. Here the pixel
// offset is pointer-sized, because an image built over a caller's pixels may lie anywhere in a
// 64-bit address space; a record is kShapeRunBytes (24) bytes. Every rule that counts record
// bytes (the level test, canvas sizes) uses kShapeRunBytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

using ShapeId = int32_t;

inline constexpr ShapeId kShapeNone = -1;
inline constexpr int32_t kShapeFixedCount = 4000000;     // ids below: positions in the name table
inline constexpr int32_t kShapeDynamicFirst = 4000000;   // first of the dynamic slots
inline constexpr int32_t kShapeDynamicCount = 96;
inline constexpr int32_t kShapeSlotCount = kShapeFixedCount + kShapeDynamicCount;  // 4,000,096

#pragma pack(push, 1)
struct ShapeImage {
  int32_t runCount;   // number of run records
  int32_t height;     // rows
  int32_t width;
  int32_t hotX;       // hot spot
  int32_t hotY;
  int32_t byteSize;   // total bytes of a decoded image; 0 for canvases and built images
};

struct ShapeRun {
  int32_t x;            // first pixel, relative to the hot spot
  int32_t y;            // row, relative to the hot spot
  int64_t pixelOffset;  // bytes from the start of this record to its first pixel (24: follows it)
  int32_t count;        // pixels in the run
  int32_t nextOffset;   // bytes from this record to the next; 0 in the last record of a decoded image
};
#pragma pack(pop)

static_assert(sizeof(ShapeImage) == 24);
static_assert(offsetof(ShapeImage, runCount) == 0);
static_assert(offsetof(ShapeImage, byteSize) == 20);
static_assert(sizeof(ShapeRun) == 24);
static_assert(offsetof(ShapeRun, pixelOffset) == 8);
static_assert(offsetof(ShapeRun, count) == 16);
static_assert(offsetof(ShapeRun, nextOffset) == 20);

inline constexpr int32_t kShapeHeaderBytes = static_cast<int32_t>(sizeof(ShapeImage));
inline constexpr int32_t kShapeRunBytes = static_cast<int32_t>(sizeof(ShapeRun));

// The first run record (only meaningful when runCount > 0).
inline ShapeRun* ShapeImage_FirstRun(ShapeImage* img) {
  return reinterpret_cast<ShapeRun*>(reinterpret_cast<uint8_t*>(img) + sizeof(ShapeImage));
}
inline const ShapeRun* ShapeImage_FirstRun(const ShapeImage* img) {
  return reinterpret_cast<const ShapeRun*>(reinterpret_cast<const uint8_t*>(img) +
                                           sizeof(ShapeImage));
}

// The record after `run`. Walk at most runCount records: the last decoded record's next offset is 0.
inline ShapeRun* ShapeRun_Next(ShapeRun* run) {
  return reinterpret_cast<ShapeRun*>(reinterpret_cast<uint8_t*>(run) + run->nextOffset);
}
inline const ShapeRun* ShapeRun_Next(const ShapeRun* run) {
  return reinterpret_cast<const ShapeRun*>(reinterpret_cast<const uint8_t*>(run) +
                                           run->nextOffset);
}

inline uint16_t* ShapeRun_Pixels(ShapeRun* run) {
  return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(run) + run->pixelOffset);
}
inline const uint16_t* ShapeRun_Pixels(const ShapeRun* run) {
  return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(run) +
                                           run->pixelOffset);
}

// Records of images with level bytes follow 3-byte-per-pixel runs, so their pixels may start
// at an odd address: read and write them through these, never through a plain uint16_t*.
inline uint16_t ShapePixel_Load(const uint16_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void ShapePixel_Store(uint16_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// A record carries a level plane (one byte 0..16 per pixel, behind its pixels) when its next
// offset is kShapeRunBytes + 3 x count. The last record of a decoded image has next offset 0, so ask the
// image (ShapeImage_HasLevels) rather than a single record when walking.
inline bool ShapeRun_HasLevels(const ShapeRun* run) {
  return run->nextOffset == kShapeRunBytes + 3 * run->count;
}
inline const uint8_t* ShapeRun_Levels(const ShapeRun* run) {
  return reinterpret_cast<const uint8_t*>(ShapeRun_Pixels(run)) + 2 * static_cast<size_t>(run->count);
}

// Whether a decoded image carries level bytes: every record of one image does or none does.
// The first record decides; when it is also the last (next offset 0), the byte size does.
inline bool ShapeImage_HasLevels(const ShapeImage* img) {
  if (img->runCount <= 0) return false;
  const ShapeRun* r = ShapeImage_FirstRun(img);
  if (r->nextOffset != 0) return ShapeRun_HasLevels(r);
  return r->pixelOffset == kShapeRunBytes &&
         img->byteSize == kShapeHeaderBytes + kShapeRunBytes + 3 * r->count;
}
