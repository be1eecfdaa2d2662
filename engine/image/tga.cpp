// TGA reading and writing.

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/image/image.h"
#include "engine/platform/platform.h"
#include "engine/resource/file_layer.h"

namespace {

const char* (*g_resolveDataPath)(const char* relative) = nullptr;

// Maps a path for the archive lookups; without a resolver the path is used unchanged. Disk opens
// take the caller's path directly and do not pass through here.
const char* GameFilePath(const char* path) { return g_resolveDataPath ? g_resolveDataPath(path) : path; }

// Overwritten by both Img_DecodeTga and Img_ReadTgaHeader, and all zero until one of them has read
// a full header.
TgaHeader g_lastHeader{};

// Largest TGA file read whole.
constexpr std::uint32_t kMaxFileBytes = 256u * 1024 * 1024;

// Rounds to the nearest five-bit step before the later shift by 3. A value of 4 becomes 12 and
// shifts to 1, where plain truncation gives 0. When bit 3 is already set nothing changes, so 255
// cannot overflow.
inline std::uint32_t TgaRound3(std::uint32_t c) { return (c & 4) ? (c | 8) : c; }

// Packs after rounding the five-bit channels. Green in 565 keeps six bits, which still include bit
// 2, so it is shifted without rounding.
std::uint16_t Shifted(std::uint32_t r, std::uint32_t g, std::uint32_t b, bool is555) {
  if (is555) return static_cast<std::uint16_t>((TgaRound3(r) >> 3) << 10 | (TgaRound3(g) >> 3) << 5 | TgaRound3(b) >> 3);
  return static_cast<std::uint16_t>((TgaRound3(r) >> 3) << 11 | (g >> 2) << 5 | TgaRound3(b) >> 3);
}

// Maps 0 to 255 proportionally onto the channel range, rounding down: 128 gives 128 * 31 / 255 =
// 15, and only 255 gives the full 31.
std::uint16_t Scaled(std::uint32_t r, std::uint32_t g, std::uint32_t b, bool is555) {
  if (is555) return static_cast<std::uint16_t>((r * 31 / 255) << 10 | (g * 31 / 255) << 5 | b * 31 / 255);
  return static_cast<std::uint16_t>((r * 31 / 255) << 11 | (g * 63 / 255) << 5 | b * 31 / 255);
}

std::uint16_t Plain(std::uint32_t r, std::uint32_t g, std::uint32_t b, bool is555) {
  if (is555) return static_cast<std::uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
  return static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}

// Run-length data into `out` (bytes per pixel bpp); never reads or writes past either end.
void UnpackRuns(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize,
                std::size_t bpp) {
  std::size_t ip = 0, op = 0;
  while (ip < inSize && op < outSize) {
    const std::uint8_t h = in[ip++];
    std::size_t count = (h & 0x7Fu) + 1;
    // Counts whole pixels, so a run longer than the remaining output is cut short rather than
    // written past the end. The matching limit on the input side is applied below for literal
    // packets.
    const std::size_t room = (outSize - op) / bpp;
    if (count > room) count = room;
    if (count == 0) break;
    if (h & 0x80) {
      if (inSize - ip < bpp) break;
      for (std::size_t k = 0; k < count; ++k, op += bpp) std::memcpy(out + op, in + ip, bpp);
      ip += bpp;
    } else {
      const std::size_t have = (inSize - ip) / bpp;
      if (count > have) count = have;
      if (count == 0) break;
      std::memcpy(out + op, in + ip, count * bpp);
      ip += count * bpp;
      op += count * bpp;
    }
  }
}

// The archive flag says which family of calls the handle belongs to. A read that ends early still
// returns true with the vector cut to the bytes received, so callers must check the size, as
// Img_DecodeTga does.
bool ReadWhole(PlatHandle h, bool archive, std::vector<std::uint8_t>& out) {
  const std::uint32_t size = archive ? Pak_GetFileSize(h) : Plat_GetFileSize(h);
  if (size == 0xFFFFFFFFu || size > kMaxFileBytes) return false;
  out.resize(size);
  std::uint32_t got = 0;
  while (got < size) {
    const std::int32_t n = archive ? Pak_ReadFile(h, out.data() + got, size - got)
                                   : Plat_ReadFile(h, out.data() + got, size - got);
    if (n <= 0) break;
    got += static_cast<std::uint32_t>(n);
  }
  out.resize(got);
  return true;
}

// Reads a TGA file whole: the disk file first, then (when allowed) the game file.
bool LoadFile(const char* path, bool gameFiles, std::vector<std::uint8_t>& out) {
  if (!path) return false;
  PlatHandle h = Plat_CreateFile(path, 0);
  if (h != kPlatInvalidHandle) {
    // Once the disk file opens, its result is final: a failed read does not fall back to the
    // archive.
    const bool ok = ReadWhole(h, false, out);
    Plat_CloseFile(h);
    return ok;
  }
  if (!gameFiles) return false;
  const PackFileHandle p = Pak_OpenFile(GameFilePath(path), 0);
  if (p < 0) return false;
  const bool ok = ReadWhole(p, true, out);
  Pak_CloseFile(p);
  return ok;
}

}  // namespace

void Img_SetDataPathResolver(const char* (*resolve)(const char* relative)) { g_resolveDataPath = resolve; }

const TgaHeader& Img_GetLastTgaHeader() { return g_lastHeader; }

// Decodes into the caller's buffer, or into one from Plat_Alloc when pixels is null; the caller
// then holds the only pointer to it. A given buffer must hold width * height 16-bit pixels.
// Returns null on rejection, and no check after the allocation can fail, so a rejected file leaks
// nothing.
std::uint16_t* Img_DecodeTga(const void* data, std::size_t size, std::uint16_t* pixels, std::int32_t is555,
                             std::int32_t scale, std::int32_t* width, std::int32_t* height) {
  if (!data || size < sizeof(TgaHeader)) return nullptr;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  TgaHeader hd;
  std::memcpy(&hd, bytes, sizeof hd);
  // The remembered header and the size outputs are set before the checks below, so they can
  // describe an image that is then refused. Callers must go by the returned pointer.
  g_lastHeader = hd;
  if (width) *width = hd.width;
  if (height) *height = hd.height;
  const std::uint32_t bits = hd.bitsPerPixel;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return nullptr;
  const std::size_t bpp = bits / 8;
  const std::size_t w = hd.width, h = hd.height;
  const std::size_t count = w * h;
  if (count == 0 || static_cast<std::int64_t>(count) > kTgaMaxPixels) return nullptr;

  std::size_t pos = sizeof(TgaHeader) + hd.idLength;
  if (pos > size) return nullptr;
  const bool mapped = bits == 8 && hd.colourMapType != 0;
  const bool is5 = is555 != 0;
  std::uint16_t palette[256];
  if (bits == 8) {
    if (mapped) {
      // A mapped image is read as having 256 entries of three bytes, 768 in all, stored blue
      // first; hence the e[2], e[1], e[0] order. Converting them once here leaves one table lookup
      // per pixel.
      if (size - pos < 768) return nullptr;
      for (int i = 0; i < 256; ++i) {
        const std::uint8_t* e = bytes + pos + i * 3;
        palette[i] = scale ? Scaled(e[2], e[1], e[0], is5) : Plain(e[2], e[1], e[0], is5);
      }
      pos += 768;
    } else {
      // Without a colour map the byte is a grey level, so an equivalent grey table lets both kinds
      // share the 8-bit row loop.
      for (std::uint32_t i = 0; i < 256; ++i) palette[i] = scale ? Scaled(i, i, i, is5) : Plain(i, i, i, is5);
    }
  }
  // A file must be able to give at least one pixel in 128 (the longest run of one packet);
  // anything larger is a header that does not belong to this file.
  const std::size_t rest = size - pos;
  if (count > rest * 128) return nullptr;

  const std::uint8_t* src = bytes + pos;
  std::size_t srcSize = rest;
  std::vector<std::uint8_t> unpacked;
  // Bit 3 of the image type marks run-length data. It is expanded into a zero-filled buffer of the
  // full image size, so a stream that ends early leaves zero bytes instead of undefined ones.
  if (hd.imageType & 8) {
    unpacked.assign(count * bpp, 0);
    UnpackRuns(src, rest, unpacked.data(), unpacked.size(), bpp);
    src = unpacked.data();
    srcSize = unpacked.size();
  }

  if (!pixels) {
    pixels = static_cast<std::uint16_t*>(Plat_Alloc(count * 2));
    if (!pixels) return nullptr;
  }
  // Cleared first because truncated raw data stops the row loop early; the pixels it does not
  // reach stay 0.
  std::memset(pixels, 0, count * 2);

  const bool topFirst = (hd.descriptor & 0x20) != 0;
  const std::size_t rowBytes = w * bpp;
  for (std::size_t k = 0; k < h; ++k) {
    const std::size_t at = k * rowBytes;
    if (at >= srcSize) break;
    const std::size_t n = std::min(w, (srcSize - at) / bpp);
    const std::uint8_t* in = src + at;
    // Without the top-first bit the file's first row is the bottom one: with h = 4, file row 0
    // goes to output row 3.
    std::uint16_t* out = pixels + (topFirst ? k : h - 1 - k) * w;
    switch (bits) {
      case 8:
        for (std::size_t x = 0; x < n; ++x) out[x] = palette[in[x]];
        break;
      case 16:
        for (std::size_t x = 0; x < n; ++x) {
          const std::uint16_t p = static_cast<std::uint16_t>(in[2 * x] | in[2 * x + 1] << 8);
          // File pixels are 555. For 565, red and green move up one bit and blue stays: 0x7FFF
          // becomes 0xFFC0 | 0x1F = 0xFFDF. The new lowest green bit is 0, and the file's top bit
          // falls off in the cast.
          out[x] = is5 ? p : static_cast<std::uint16_t>((p & ~0x1Fu) * 2 | (p & 0x1Fu));
        }
        break;
      default:
        for (std::size_t x = 0; x < n; ++x) {
          const std::uint8_t* q = in + x * bpp;
          out[x] = scale ? Scaled(q[2], q[1], q[0], is5) : Shifted(q[2], q[1], q[0], is5);
        }
        break;
    }
  }
  return pixels;
}

// Reads just the header, from disk or else from the archive. Returns 0 and leaves the outputs and
// the remembered header alone unless all header bytes arrive.
std::int32_t Img_ReadTgaHeader(const char* path, std::int32_t* width, std::int32_t* height) {
  if (!path) return 0;
  TgaHeader hd;
  std::int32_t got = 0;
  PlatHandle h = Plat_CreateFile(path, 0);
  if (h != kPlatInvalidHandle) {
    got = Plat_ReadFile(h, &hd, sizeof hd);
    Plat_CloseFile(h);
  } else {
    const PackFileHandle p = Pak_OpenFile(GameFilePath(path), 0);
    if (p < 0) return 0;
    got = Pak_ReadFile(p, &hd, sizeof hd);
    Pak_CloseFile(p);
  }
  if (got != static_cast<std::int32_t>(sizeof hd)) return 0;
  g_lastHeader = hd;
  if (width) *width = hd.width;
  if (height) *height = hd.height;
  return 1;
}

std::uint16_t* Img_LoadTga(const char* path, std::uint16_t* pixels, std::int32_t is555, std::int32_t scale) {
  std::vector<std::uint8_t> file;
  if (!LoadFile(path, true, file)) return nullptr;
  return Img_DecodeTga(file.data(), file.size(), pixels, is555, scale, nullptr, nullptr);
}

std::uint16_t* Img_LoadTgaFromFile(const char* path, std::uint16_t* pixels, std::int32_t is555,
                                   std::int32_t scale) {
  std::vector<std::uint8_t> file;
  if (!LoadFile(path, false, file)) return nullptr;
  return Img_DecodeTga(file.data(), file.size(), pixels, is555, scale, nullptr, nullptr);
}

// Takes 565 pixels stored top row first and writes an uncompressed 24-bit file. Returns 1 only
// when the write reports the full size.
std::int32_t Img_WriteTga(const char* path, std::int32_t width, std::int32_t height, const std::uint16_t* pixels) {
  if (!path || !pixels || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return 0;
  TgaHeader hd{};
  hd.imageType = 2;
  hd.width = static_cast<std::uint16_t>(width);
  hd.height = static_cast<std::uint16_t>(height);
  hd.bitsPerPixel = 24;
  std::vector<std::uint8_t> out(sizeof hd + static_cast<std::size_t>(width) * height * 3);
  std::memcpy(out.data(), &hd, sizeof hd);
  std::uint8_t* o = out.data() + sizeof hd;
  // The descriptor is left at 0, which means bottom row first, so rows are emitted from the last
  // to the first. Each pixel becomes blue, green, red with its low bits zero: 0xFFFF gives F8, FC,
  // F8.
  for (std::int32_t y = height - 1; y >= 0; --y) {
    const std::uint16_t* row = pixels + static_cast<std::size_t>(y) * width;
    for (std::int32_t x = 0; x < width; ++x) {
      const std::uint32_t p = row[x];
      *o++ = static_cast<std::uint8_t>((p << 3) & 0xFF);
      *o++ = static_cast<std::uint8_t>((p >> 3) & 0xFC);
      *o++ = static_cast<std::uint8_t>((p >> 8) & 0xF8);
    }
  }
  PlatHandle h = Plat_CreateFileAlways(path, 0);
  if (h == kPlatInvalidHandle) return 0;
  const std::int32_t n = Plat_WriteFile(h, out.data(), static_cast<std::uint32_t>(out.size()));
  Plat_CloseFile(h);
  return n == static_cast<std::int32_t>(out.size()) ? 1 : 0;
}
