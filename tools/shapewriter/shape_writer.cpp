/*
 * Encodes pictures as shape files and name lists as name tables, all in memory. Pictures come from
 * a PNG or a seeded pattern; after a check of their sizes they go to the row layout or the item
 * layout, and both store the same runs of drawn pixels. Offsets are patched into tables reserved
 * earlier, once the place of the data is known. An empty result means failure.
 */
#include "tools/shapewriter/shape_writer.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/platform/packed_block.h"

namespace shapewriter {
namespace {

// Little-endian, over bytes that must already exist; it does not grow the vector.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Append16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

struct Run {
  int32_t x;
  int32_t count;
};

// Runs of drawn pixels in one row; a run never exceeds 65535 pixels.
std::vector<Run> RowRuns(const Picture& p, int32_t y) {
  std::vector<Run> runs;
  int32_t x = 0;
  while (x < p.width) {
    while (x < p.width && !p.IsOpaque(x, y)) ++x;
    if (x >= p.width) break;
    int32_t start = x;
    while (x < p.width && p.IsOpaque(x, y) && x - start < 0xFFFF) ++x;
    runs.push_back({start, x - start});
  }
  return runs;
}

// The encoders index these vectors without bounds checks, so a wrong length has to stop here. The
// limit of 0x7FFF also keeps x and count inside their 16-bit fields.
bool Consistent(const Picture& p) {
  if (p.width < 0 || p.height < 0 || p.width > 0x7FFF || p.height > 0x7FFF) return false;
  size_t n = static_cast<size_t>(p.width) * p.height;
  if (p.pixels.size() != n) return false;
  if (!p.opaque.empty() && p.opaque.size() != n) return false;
  if (!p.levels.empty() && p.levels.size() != n) return false;
  return true;
}

// Discards what `out` held, so it must come first. The size field is 0 for plain rows, the
// unpacked body size for packed rows, and 512 for the item layout.
void WriteHeader(std::vector<uint8_t>& out, const Picture& p, uint32_t flags, uint32_t kind,
                 uint32_t sizeField) {
  out.assign(36, 0);
  std::memcpy(out.data(), "TLHS", 4);
  Put32(out, 4, flags);
  Put32(out, 8, kind);
  Put32(out, 12, sizeField);
  Put32(out, 16, p.fill);
  Put32(out, 20, static_cast<uint32_t>(p.width));
  Put32(out, 24, static_cast<uint32_t>(p.height));
  Put32(out, 28, static_cast<uint32_t>(p.hotX));
  Put32(out, 32, static_cast<uint32_t>(p.hotY));
}

uint8_t LevelByte(const Picture& p, int32_t x, int32_t y) {
  // A picture without levels counts as level 16 throughout.
  return p.levels.empty() ? StoredLevel(16) : p.levels[static_cast<size_t>(y) * p.width + x];
}

std::vector<uint8_t> EncodeRows(const Picture& p, const Options& o) {
  uint32_t flags = 0;
  if (o.displayFormat) flags |= kFlagDisplayFormat;
  if (o.levelPlane) flags |= kFlagLevelPlane;
  std::vector<uint8_t> out;
  WriteHeader(out, p, flags, 2, 0);
  size_t table = out.size();
  // With a level plane the table gets one more entry, which holds the plane's offset.
  out.resize(table + 4 * (static_cast<size_t>(p.height) + (o.levelPlane ? 1 : 0)), 0);
  // Room for every pixel and a few runs a row up front: growing byte by byte copied the whole
  // shape again at each doubling, most of the sample game's writing time.
  const size_t pixels = static_cast<size_t>(p.width) * p.height;
  out.reserve(out.size() + 2 * pixels + 16 * static_cast<size_t>(p.height) + (o.levelPlane ? pixels : 0));
  std::vector<uint8_t> plane;
  if (o.levelPlane) plane.reserve(pixels);
  for (int32_t y = 0; y < p.height; ++y) {
    // Offsets count from the start of the file: with two rows and no plane, the table fills bytes
    // 36 to 43 and the first row starts at 44.
    Put32(out, table + 4 * y, static_cast<uint32_t>(out.size()));
    for (const Run& r : RowRuns(p, y)) {
      Append16(out, static_cast<uint32_t>(r.x));
      Append16(out, static_cast<uint32_t>(r.count));
      for (int32_t i = 0; i < r.count; ++i) {
        Append16(out, p.pixels[static_cast<size_t>(y) * p.width + r.x + i]);
        // Only drawn pixels add a byte, in the order of the runs, so the plane has no room for
        // gaps.
        if (o.levelPlane) plane.push_back(LevelByte(p, r.x + i, y));
      }
    }
    // Ends the row, also an empty one. No run can start at 0xFFFF, since widths stop at 0x7FFF.
    Append16(out, 0xFFFF);
  }
  if (o.levelPlane) {
    Put32(out, table + 4 * static_cast<size_t>(p.height), static_cast<uint32_t>(out.size()));
    out.insert(out.end(), plane.begin(), plane.end());
  }
  if (!o.compress) return out;

  // The header stays unpacked. Table offsets still count from the file start, so an offset of 44
  // is byte 8 of the unpacked body.
  std::vector<uint8_t> body(out.begin() + 36, out.end());
  // Leaves room for data that does not shrink: a body of 1000 bytes gets a buffer of 1074.
  std::vector<uint8_t> packed(body.size() + body.size() / 100 + 64);
  uint32_t n = Data_Pack(packed.data(), body.data(), static_cast<uint32_t>(body.size()),
                         static_cast<uint32_t>(packed.size()));
  if (n == 0 && !body.empty()) return {};
  std::vector<uint8_t> file;
  WriteHeader(file, p, flags | kFlagPacked, 2, static_cast<uint32_t>(body.size()));
  file.insert(file.end(), packed.begin(), packed.begin() + n);
  return file;
}

std::vector<uint8_t> EncodeItems512(const Picture& p, const Options& o) {
  uint32_t flags = o.displayFormat ? kFlagDisplayFormat : 0;
  std::vector<uint8_t> out;
  WriteHeader(out, p, flags, static_cast<uint32_t>(o.kind), 512);
  // Pads the 36-byte header up to the row table at 80.
  out.resize(80, 0);
  size_t table = out.size();
  out.resize(table + 4 * static_cast<size_t>(p.height), 0);
  // Item lists first, then the data they point at.
  std::vector<std::vector<Run>> rows(p.height);
  size_t listBytes = 0;
  for (int32_t y = 0; y < p.height; ++y) {
    rows[y] = RowRuns(p, y);
    // One item more than there are runs, for the ending item: a row with two runs takes 24 bytes.
    listBytes += 8 * (rows[y].size() + 1);
  }
  size_t listAt = out.size();
  size_t dataAt = listAt + listBytes;
  out.resize(dataAt, 0);
  for (int32_t y = 0; y < p.height; ++y) {
    Put32(out, table + 4 * y, static_cast<uint32_t>(listAt));
    for (const Run& r : rows[y]) {
      // Pixel data is appended while the lists are filled in place. Both are addressed by index,
      // since growing the vector may move its storage.
      size_t data = out.size();
      for (int32_t i = 0; i < r.count; ++i) {
        uint16_t v = p.pixels[static_cast<size_t>(y) * p.width + r.x + i];
        if (o.kind == 4) {
          // The shifts leave the low bits zero, so full blue 31 becomes 248 and full green 63
          // becomes 252.
          out.push_back(static_cast<uint8_t>((v & 0x1F) << 3));          // blue
          out.push_back(static_cast<uint8_t>(((v >> 5) & 0x3F) << 2));   // green
          out.push_back(static_cast<uint8_t>((v >> 11) << 3));          // red
          out.push_back(LevelByte(p, r.x + i, y));
        } else {
          Append16(out, v);
        }
      }
      // An item is the count, then x, as 16-bit values, then the file offset of the run's pixels.
      out[listAt + 0] = static_cast<uint8_t>(r.count);
      out[listAt + 1] = static_cast<uint8_t>(r.count >> 8);
      out[listAt + 2] = static_cast<uint8_t>(r.x);
      out[listAt + 3] = static_cast<uint8_t>(r.x >> 8);
      Put32(out, listAt + 4, static_cast<uint32_t>(data));
      listAt += 8;
    }
    listAt += 8;  // the ending item: count 0
  }
  return out;
}

}  // namespace

std::vector<uint8_t> EncodeShape(const Picture& picture, const Options& options) {
  if (!Consistent(picture)) return {};
  if (options.layout == Layout::kRows) {
    if (options.kind != 2) return {};
    return EncodeRows(picture, options);
  }
  // The packed form clears the size field that marks this layout, so it is never packed.
  if (options.compress || options.levelPlane) return {};
  return EncodeItems512(picture, options);
}

uint8_t StoredLevel(int32_t level) {
  if (level <= 1) return static_cast<uint8_t>(level < 0 ? 0 : level);
  if (level <= 5) return static_cast<uint8_t>(2 * level);
  if (level >= 16) return 200;
  // Rounds up so that the reader's division, which rounds down, returns the same level: 6 gives 75
  // - 64 = 11, and back 75 * 16 / 200 = 6. The smallest result, 11, stays clear of the doubled
  // values up to 10.
  return static_cast<uint8_t>((level * 200 + 15) / 16 - 64);
}

int32_t LevelOfStored(uint8_t m) {
  if (m < 2) return m;
  if (m <= 10) return m / 2;
  // The sum is an int and does not wrap at 256, so stored bytes above 136 all read as 16.
  if (m + 64 > 200) return 16;
  return (m + 64) * 16 / 200;
}

// Duplicates are kept, each with its own position.
std::vector<std::string> SortedNames(std::vector<std::string> names) {
  for (auto& n : names)
    for (auto& c : n)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return std::strcmp(a.c_str(), b.c_str()) < 0;  // strcmp compares unsigned bytes
  });
  return names;
}

std::vector<uint8_t> EncodeNameTable(std::vector<std::string> names) {
  names = SortedNames(std::move(names));
  // Offsets first, then the NUL-ended names, with offsets counted from the block's start. "A" and
  // "BC" get offsets 8 and 10 in a block of 13 bytes.
  std::vector<uint8_t> block(4 * names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    Put32(block, 4 * i, static_cast<uint32_t>(block.size()));
    block.insert(block.end(), names[i].begin(), names[i].end());
    block.push_back(0);
  }
  std::vector<uint8_t> out(36, 0);
  std::memcpy(out.data(), "SNDS", 4);
  Put32(out, 4, 1);
  Put32(out, 8, static_cast<uint32_t>(names.size()));
  Put32(out, 12, static_cast<uint32_t>(block.size()));
  // Without names the table is a 32-byte header, with no packed-size field and no data.
  if (block.empty()) {
    out.resize(32);
    return out;
  }
  std::vector<uint8_t> packed(block.size() + block.size() / 100 + 64);
  uint32_t n = Data_Pack(packed.data(), block.data(), static_cast<uint32_t>(block.size()),
                         static_cast<uint32_t>(packed.size()));
  if (n == 0) return {};
  Put32(out, 32, n);
  out.insert(out.end(), packed.begin(), packed.begin() + n);
  return out;
}

Picture PatternPicture(int32_t width, int32_t height, uint32_t seed, bool withLevels) {
  Picture p;
  p.width = width;
  p.height = height;
  p.hotX = width / 2;
  p.hotY = height - 1;
  p.fill = 0x1234;
  size_t n = static_cast<size_t>(width) * height;
  p.pixels.resize(n);
  p.opaque.resize(n);
  if (withLevels) p.levels.resize(n);
  uint32_t s = seed * 2654435761u + 12345u;
  for (size_t i = 0; i < n; ++i) {
    // Unsigned arithmetic wraps by definition, so a seed gives the same picture on every platform.
    s = s * 1103515245u + 12345u;
    p.pixels[i] = static_cast<uint16_t>(s >> 9);
    // Gaps of a few pixels every so often, and one fully empty row in tall pictures.
    size_t y = i / width, x = i % width;
    // With seed 0, row 0 has gaps at x = 0, 1, 11, 12 and so on; each further row shifts them by 3
    // to the left.
    bool gap = ((x + y * 3 + seed) % 11) < 2 || (height > 4 && y == 2);
    p.opaque[i] = gap ? 0 : 1;
    if (withLevels) p.levels[i] = static_cast<uint8_t>((s >> 17) % 256);
  }
  return p;
}

bool LoadPng(const std::string& path, bool levels, Picture* out, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    if (error) *error = image.message;
    return false;
  }
  // Must be set before PNG_IMAGE_SIZE, which works out the buffer size from the format.
  image.format = PNG_FORMAT_RGBA;
  if (image.width > 0x7FFF || image.height > 0x7FFF) {
    // Needed on this path because the read is dropped before png_image_finish_read, which
    // otherwise releases the image.
    png_image_free(&image);
    if (error) *error = "picture too large";
    return false;
  }
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    if (error) *error = image.message;
    return false;
  }
  // Filled apart from `*out`, so a failed load leaves the caller's picture unchanged.
  Picture p;
  p.width = static_cast<int32_t>(image.width);
  p.height = static_cast<int32_t>(image.height);
  size_t n = static_cast<size_t>(p.width) * p.height;
  p.pixels.resize(n);
  p.opaque.resize(n);
  if (levels) p.levels.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* px = &rgba[4 * i];
    // Drops the low bits of each channel: 255, 128, 0 becomes 0xFC00.
    p.pixels[i] = static_cast<uint16_t>(((px[0] >> 3) << 11) | ((px[1] >> 2) << 5) | (px[2] >> 3));
    // Any alpha above 0 is drawn, even where the level rounds to 0, as with alpha 1.
    p.opaque[i] = px[3] != 0;
    // Scales alpha to 0..16 with rounding: 128 gives 2175 / 255 = 8, stored as 36.
    if (levels) p.levels[i] = StoredLevel((px[3] * 16 + 127) / 255);
  }
  *out = std::move(p);
  return true;
}

}  // namespace shapewriter
