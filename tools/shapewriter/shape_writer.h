#pragma once
// Writes shape files in every layout the shape bank reads, and the shape-name table, from
// generated pixels or PNG pictures. Tests make their shape fixtures with this code.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/write_file.h"

namespace shapewriter {

// A picture to store: RGB565 pixels, which of them are drawn (the rest become gaps between
// runs), and for shapes with translucency one stored level byte per pixel (see StoredLevel).
struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  int32_t hotX = 0;
  int32_t hotY = 0;
  uint16_t fill = 0;             // fill colour of the expanded rectangle
  std::vector<uint16_t> pixels;  // width x height, RGB565
  std::vector<uint8_t> opaque;   // width x height, non-zero: part of a run; empty: all drawn
  std::vector<uint8_t> levels;   // width x height stored level bytes; empty: none

  bool IsOpaque(int32_t x, int32_t y) const {
    return opaque.empty() || opaque[static_cast<size_t>(y) * width + x] != 0;
  }
};

enum class Layout {
  kRows,      // kind 2: row offset table at +36, groups of x, count, pixels
  kItems512,  // +12 = 512: row offset table at +80, 8-byte items pointing at the data
};

struct Options {
  Layout layout = Layout::kRows;
  int32_t kind = 2;            // 2: 16-bit pixels; 4: 32-bit pixels with levels (512 layout)
  bool levelPlane = false;     // kind 2 rows: a level plane follows the rows (flag bit 29)
  bool displayFormat = false;  // flag bit 30: pixels are copied unchanged
  bool compress = false;       // flag bit 31: the body is one packed block
};

// File flags.
inline constexpr uint32_t kFlagPacked = 0x80000000u;
inline constexpr uint32_t kFlagDisplayFormat = 0x40000000u;
inline constexpr uint32_t kFlagLevelPlane = 0x20000000u;

// The bytes of a shape file. Empty when the picture is inconsistent (sizes, vector lengths).
std::vector<uint8_t> EncodeShape(const Picture& picture, const Options& options);

// A stored level byte that the reader turns into `level` (0..16).
uint8_t StoredLevel(int32_t level);
// What the reader makes of a stored level byte.
int32_t LevelOfStored(uint8_t stored);

// The bytes of a shape-name table: names upper-cased, sorted by unsigned bytes, packed.
std::vector<uint8_t> EncodeNameTable(std::vector<std::string> names);
// The names as the table stores them (upper-cased and sorted), for expected ids.
std::vector<std::string> SortedNames(std::vector<std::string> names);

// A picture with a deterministic pattern: gaps every few pixels, varied colours and levels.
Picture PatternPicture(int32_t width, int32_t height, uint32_t seed, bool withLevels);

// Reads a PNG into a picture: alpha 0 leaves the pixel out; with `levels` the alpha becomes
// the pixel's level. Answers false with a reason in `error`.
bool LoadPng(const std::string& path, bool levels, Picture* out, std::string* error);

using toolfiles::WriteFile;

}  // namespace shapewriter
