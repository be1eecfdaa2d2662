/*
 * Converts between PNG files and pixel rows in memory through libpng. Both writers give WriteRows
 * a callback that makes one RGB row at a time, while ReadRgb gathers a whole picture before it
 * touches its outputs. A libpng error jumps back to the setjmp of the running function, which then
 * skips its branch, leaves `ok` false and goes on to the common clean-up.
 */
#include "tools/windemo/screen_png.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace screenpng {

namespace {

// Writes `h` rows, each made by `fill(y, row)` into a buffer of w * 3 bytes.
template <typename Fill>
bool WriteRows(const std::string& path, std::int32_t w, std::int32_t h, Fill fill) {
  // Refused before the file is opened, because "wb" would empty an existing one.
  if (w <= 0 || h <= 0) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Made outside the setjmp branch, so a jump back from libpng does not skip its destructor.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
  bool ok = false;
  if (png && info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::int32_t y = 0; y < h; ++y) {
      fill(y, row.data());
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // fclose stands first so that the file is closed even when `ok` is false; a failure to flush the
  // last bytes also counts as a failed write.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

bool WriteScreen(const std::string& path, const std::uint16_t* px, std::int32_t pitchBytes, std::int32_t w,
                 std::int32_t h, bool is555) {
  if (px == nullptr) return false;
  return WriteRows(path, w, h, [&](std::int32_t y, std::uint8_t* row) {
    // The pitch counts bytes, so the row is found on a byte pointer before going back to 16-bit
    // pixels.
    const auto* src = reinterpret_cast<const std::uint16_t*>(reinterpret_cast<const std::uint8_t*>(px) +
                                                             static_cast<std::ptrdiff_t>(y) * pitchBytes);
    for (std::int32_t x = 0; x < w; ++x) {
      const std::uint32_t v = src[x];
      const std::uint32_t r = is555 ? (v >> 10) & 31 : (v >> 11) & 31;
      // Five green bits are doubled to share the six-bit scale below: 31 becomes 62 and comes out
      // as 62 * 255 / 63 = 250, while a full 63 in RGB565 gives 255.
      const std::uint32_t g = is555 ? ((v >> 5) & 31) * 2 : (v >> 5) & 63;
      const std::uint32_t b = v & 31;
      row[x * 3] = static_cast<std::uint8_t>(r * 255 / 31);
      row[x * 3 + 1] = static_cast<std::uint8_t>(g * 255 / 63);
      row[x * 3 + 2] = static_cast<std::uint8_t>(b * 255 / 31);
    }
  });
}

bool WriteRgb(const std::string& path, const std::uint8_t* rgb, std::int32_t w, std::int32_t h) {
  if (rgb == nullptr) return false;
  return WriteRows(path, w, h, [&](std::int32_t y, std::uint8_t* row) {
    const std::uint8_t* src = rgb + static_cast<std::size_t>(y) * w * 3;
    std::copy(src, src + static_cast<std::size_t>(w) * 3, row);
  });
}

bool ReadRgb(const std::string& path, std::vector<std::uint8_t>* rgb, std::int32_t* w, std::int32_t* h) {
  if (rgb == nullptr || w == nullptr || h == nullptr) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Filled locally, so a file that breaks off half-way leaves the caller's vector as it was.
  std::vector<std::uint8_t> pixels;
  png_uint_32 width = 0, height = 0;
  bool ok = false;
  if (png && info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, f);
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    // Only what the writers make: 8-bit RGB, no interlace, of a screen's size at most.
    if (png_get_bit_depth(png, info) == 8 && png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB &&
        png_get_interlace_type(png, info) == PNG_INTERLACE_NONE && width > 0 && height > 0 && width <= 8192 &&
        height <= 8192) {
      // With both sides held to 8192 this is at most 201,326,592 bytes.
      pixels.resize(static_cast<std::size_t>(width) * height * 3);
      for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, pixels.data() + static_cast<std::size_t>(y) * width * 3, nullptr);
      ok = true;
    }
  }
  png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
  std::fclose(f);
  if (!ok) return false;
  *rgb = std::move(pixels);
  *w = static_cast<std::int32_t>(width);
  *h = static_cast<std::int32_t>(height);
  return true;
}

}  // namespace screenpng
