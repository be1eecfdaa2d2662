// The BMP reader (see bmp_reader.h).

#include "client/world/bmp_reader.h"

#include <cstring>
#include <vector>

#include "engine/platform/platform.h"

namespace {

// Turns an uncompressed bitmap into 16-bit pixels in two stages: the file is read whole into
// memory, then decoded from there. World_LoadBmp16 joins the stages and chooses the destination,
// while World_DecodeBmp16 can be used alone on bytes already in memory. World_ReadBmpHeader reads
// just the headers, for callers that need the size first. Nothing is kept between calls. The
// decoder makes its checks before it writes the first pixel, so a refused picture leaves the
// destination as it was.
constexpr std::uint16_t kBmpType = 19778;
constexpr std::size_t kHeadersBytes = sizeof(BmpFileHeader) + sizeof(BmpInfoHeader);
constexpr std::size_t kPaletteBytes = 1024;

// A 5-bit channel of a 24-bit pixel: c >> 3, its lowest bit also set when bit 2 of c is.
std::uint16_t Five(std::uint8_t c, bool scaled, bool extraBit) {
  // Scaling maps 0..255 evenly onto 0..31, rounding down: 128 gives 15 here, but 16 by the shift
  // below.
  if (scaled) return static_cast<std::uint16_t>(c * 31 / 255);
  // For example, 68 shifts to 8, and since its bit 2 is set the result becomes 9. A value that is
  // already odd stays the same.
  return static_cast<std::uint16_t>((c >> 3) | (extraBit && (c & 4) ? 1 : 0));
}

// The channels come in the file's order, blue first. White packs to 0xFFFF in 5-6-5 and to 0x7FFF
// in 5-5-5.
std::uint16_t Pack(std::uint8_t b, std::uint8_t g, std::uint8_t r, bool format555, bool scaled, bool extraBit) {
  const std::uint16_t red = Five(r, scaled, extraBit), blue = Five(b, scaled, extraBit);
  if (format555) {
    // Scaled green passes through 6 bits first and is rounded down twice: 100 becomes 24, then 11,
    // where a direct step to 5 bits would give 12.
    const std::uint16_t green = scaled ? static_cast<std::uint16_t>((g * 63 / 255) * 31 / 63) : Five(g, false, extraBit);
    return static_cast<std::uint16_t>((red << 10) | (green << 5) | blue);
  }
  const std::uint16_t green = scaled ? static_cast<std::uint16_t>(g * 63 / 255) : static_cast<std::uint16_t>(g >> 2);
  return static_cast<std::uint16_t>((red << 11) | (green << 5) | blue);
}

// The headers are copied out because the data has no guaranteed alignment. Both structures are
// filled even when the type is wrong, so the result must be tested before they are used.
bool ReadHeaders(const std::uint8_t* data, std::size_t size, BmpFileHeader& file, BmpInfoHeader& info) {
  if (data == nullptr || size < kHeadersBytes) return false;
  std::memcpy(&file, data, sizeof file);
  std::memcpy(&info, data + sizeof file, sizeof info);
  return file.type == kBmpType;
}

bool ReadDiskFile(const char* path, std::vector<std::uint8_t>& bytes) {
  if (path == nullptr) return false;
  const PlatHandle h = Plat_CreateFile(path, 0);
  if (h == kPlatInvalidHandle) return false;
  const std::uint32_t size = Plat_GetFileSize(h);
  // The size is limited before the buffer grows to it; 0xFFFFFFFF counts as a failed query. An
  // empty file passes here and is refused later by ReadHeaders.
  bool ok = size != 0xFFFFFFFFu && size <= kBmpMaxFileBytes;
  if (ok) {
    bytes.resize(size);
    ok = size == 0 || Plat_ReadFile(h, bytes.data(), size) == static_cast<std::int32_t>(size);
  }
  Plat_CloseFile(h);
  return ok;
}

}  // namespace

// The sizes start at 0, so each failure leaves 0, 0. On success they are the file's own numbers
// without a range check, so a top-down picture reports a negative height.
std::int32_t World_ReadBmpHeader(const char* path, std::int32_t* width, std::int32_t* height) {
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
  if (path == nullptr) return 0;
  const PlatHandle h = Plat_CreateFile(path, 0);
  if (h == kPlatInvalidHandle) return 0;
  std::uint8_t head[kHeadersBytes];
  const bool full = Plat_ReadFile(h, head, sizeof head) == static_cast<std::int32_t>(sizeof head);
  Plat_CloseFile(h);
  BmpFileHeader file{};
  BmpInfoHeader info{};
  if (!full || !ReadHeaders(head, sizeof head, file, info)) return 0;
  if (width != nullptr) *width = info.width;
  if (height != nullptr) *height = info.height;
  return 1;
}

bool World_DecodeBmp16(const std::uint8_t* data, std::size_t size, std::uint16_t* destination,
                       std::size_t destinationPixels, bool format555, bool scaled, std::int32_t* width,
                       std::int32_t* height) {
  BmpFileHeader file{};
  BmpInfoHeader info{};
  if (!ReadHeaders(data, size, file, info)) return false;
  if (info.planes != 1 || info.compression != 0) return false;
  // Top-down (negative) heights, empty pictures and pictures larger than any portrait are refused.
  if (info.width <= 0 || info.height <= 0 || info.width > kBmpMaxSide || info.height > kBmpMaxSide) return false;
  const std::size_t w = static_cast<std::size_t>(info.width), h = static_cast<std::size_t>(info.height);
  if (destination == nullptr || destinationPixels < w * h) return false;
  // The size is handed out before the depth, row and palette checks, so it may be set even when
  // the result is false.
  if (width != nullptr) *width = info.width;
  if (height != nullptr) *height = info.height;

  const std::uint16_t bits = info.bitsPerPixel;
  std::size_t rowBytes = 0;
  switch (bits) {
    case 4: rowBytes = (w + 1) / 2; break;
    case 8: rowBytes = w; break;
    case 16: rowBytes = w * 2; break;
    case 24: rowBytes = w * 3; break;
    default: return true;  // other depths leave the output as it is
  }
  // Rows are padded to a multiple of 4 bytes: a 24-bit row of 5 pixels takes 15 bytes and is
  // stored in 16.
  rowBytes = (rowBytes + 3) & ~std::size_t{3};
  const std::size_t offset = file.dataOffset;
  // The offset is tested first so that the subtraction cannot wrap. Dividing by the row size
  // avoids a product that could overflow; each row must be present with its padding.
  if (offset > size || (size - offset) / rowBytes < h) return false;

  std::uint16_t palette[256] = {};
  if (bits <= 8) {
    if (size < kHeadersBytes + kPaletteBytes) return false;
    const std::uint8_t* p = data + kHeadersBytes;
    // Entries are 4 bytes, of which the last is ignored. The table is read whole for 4-bit
    // pictures too, although their indexes stay within 0..15.
    for (int i = 0; i < 256; ++i) palette[i] = Pack(p[4 * i], p[4 * i + 1], p[4 * i + 2], format555, scaled, false);
  }

  for (std::size_t row = 0; row < h; ++row) {
    const std::uint8_t* src = data + offset + row * rowBytes;
    // The file stores the bottom row first. With 3 rows of 4 pixels, file row 0 goes to pixel 8
    // and row 2 to pixel 0.
    std::uint16_t* out = destination + (h - 1 - row) * w;
    for (std::size_t x = 0; x < w; ++x) {
      switch (bits) {
        case 4: {
          const std::uint8_t byte = src[x / 2];
          // The high half of a byte is the left pixel: 0x3A gives index 3, then 10.
          out[x] = palette[(x & 1) == 0 ? byte >> 4 : byte & 0x0F];
          break;
        }
        case 8: out[x] = palette[src[x]]; break;
        case 16: {
          const std::uint16_t p = static_cast<std::uint16_t>(src[2 * x] | (src[2 * x + 1] << 8));
          // Red and green move up one bit to make room for 6-bit green, whose lowest bit stays 0:
          // 0x7FFF becomes 0xFFDF. The top bit of the source is dropped.
          out[x] = format555 ? p : static_cast<std::uint16_t>(((p >> 5) << 6) | (p & 0x1F));
          break;
        }
        default: out[x] = Pack(src[3 * x], src[3 * x + 1], src[3 * x + 2], format555, scaled, true); break;
      }
    }
  }
  return true;
}

std::uint16_t* World_LoadBmp16(const char* path, std::uint16_t* destination, std::int32_t format555,
                               std::int32_t scaled, std::size_t destinationPixels) {
  std::vector<std::uint8_t> bytes;
  if (!ReadDiskFile(path, bytes)) return nullptr;
  BmpFileHeader file{};
  BmpInfoHeader info{};
  if (!ReadHeaders(bytes.data(), bytes.size(), file, info)) return nullptr;
  // The sides are checked here as well as in the decoder, because the allocation below depends on
  // them.
  if (info.width <= 0 || info.height <= 0 || info.width > kBmpMaxSide || info.height > kBmpMaxSide) return nullptr;
  const std::size_t pixels = static_cast<std::size_t>(info.width) * static_cast<std::size_t>(info.height);
  std::uint16_t* out = destination;
  std::size_t room = destinationPixels;
  if (out == nullptr) {
    out = static_cast<std::uint16_t*>(Plat_Alloc(pixels * 2));
    if (out == nullptr) return nullptr;
    // A picture of an unsupported depth decodes as a success without writing pixels, so a new
    // buffer must start out black.
    std::memset(out, 0, pixels * 2);
    room = pixels;
  }
  if (!World_DecodeBmp16(bytes.data(), bytes.size(), out, room, format555 != 0, scaled != 0, nullptr, nullptr)) {
    // A buffer made here is released on failure; the caller's own is not.
    if (destination == nullptr) Plat_Free(out);
    return nullptr;
  }
  return out;
}
