#pragma once
// A reader of uncompressed Windows bitmaps on disk (never from the archives), used for a
// player's custom portrait: 4, 8 (256-entry palette), 16 (5-5-5) and 24-bit pictures become
// 16-bit pixels, top row first, in 5-6-5 or 5-5-5.
//
// Everything in the file is checked before use: the type "BM", planes 1, compression 0, a
// width and a height of 1..kBmpMaxSide (a negative, top-down height is refused), the palette
// and every pixel row inside the file, and the destination's room. A refused file gives the
// failure result, never a read or a write outside the buffers. Main thread only.

#include <cstddef>
#include <cstdint>

inline constexpr std::int32_t kBmpMaxSide = 4096;
inline constexpr std::uint32_t kBmpMaxFileBytes = 64u << 20;

#pragma pack(push, 1)
struct BmpFileHeader {
  std::uint16_t type;  // "BM" = 19778
  std::uint32_t fileSize;
  std::uint16_t reserved1, reserved2;
  std::uint32_t dataOffset;
};
struct BmpInfoHeader {
  std::uint32_t headerSize;
  std::int32_t width;
  std::int32_t height;
  std::uint16_t planes;
  std::uint16_t bitsPerPixel;
  std::uint32_t compression;
  std::uint32_t imageSize;
  std::int32_t xPerMetre, yPerMetre;
  std::uint32_t coloursUsed, coloursImportant;
};
#pragma pack(pop)
static_assert(sizeof(BmpFileHeader) == 14);
static_assert(sizeof(BmpInfoHeader) == 40);

// 1 when both headers were read in full and the type is "BM", with the header's width and
// height; 0 (and 0, 0) otherwise.
std::int32_t World_ReadBmpHeader(const char* path, std::int32_t* width, std::int32_t* height);

// Decodes a bitmap held in memory into `destination` (room for `destinationPixels` pixels).
// True with the picture's size; false for a refused file or a destination too small.
bool World_DecodeBmp16(const std::uint8_t* data, std::size_t size, std::uint16_t* destination,
                       std::size_t destinationPixels, bool format555, bool scaled, std::int32_t* width,
                       std::int32_t* height);

// Loads a bitmap file: into `destination` when given (it must hold `destinationPixels`
// pixels, at least width x height), else into a new buffer of width x height pixels from
// Plat_Alloc (the caller frees it with Plat_Free). The pixel buffer, or null on failure.
std::uint16_t* World_LoadBmp16(const char* path, std::uint16_t* destination, std::int32_t format555,
                               std::int32_t scaled, std::size_t destinationPixels);
