// Bilinear resize of 16-bit (555, 565) and 24-bit pixel buffers.
//
// The sample grid maps the first and last target pixels onto the first and last source
// pixels. Each output channel reads the four source pixels around its sample point; the
// second row and column are clamped to the source, so a 1-pixel axis reads its one pixel
// and the right and bottom edges never read past the buffer.

#include <cstring>

#include "engine/image/image.h"
#include "engine/platform/platform.h"

namespace {

// Channel values stay in the source's own range, such as 0 to 31 for a five-bit channel, and are
// held as floats so that blending keeps its fractions until Store packs the result.
struct Channels {
  float c[3];
};

inline Channels Load(const std::uint8_t* src, std::int32_t type, std::size_t index) {
  if (type == kResize24) {
    const std::uint8_t* p = src + index * 3;
    return {{float(p[0]), float(p[1]), float(p[2])}};
  }
  // The 16-bit pixel is copied out with memcpy because the byte pointer carries no alignment
  // promise; Store writes the same way.
  std::uint16_t v;
  std::memcpy(&v, src + index * 2, 2);
  if (type == kResize565) return {{float(v >> 11), float((v >> 5) & 0x3F), float(v & 0x1F)}};
  return {{float((v >> 10) & 0x1F), float((v >> 5) & 0x1F), float(v & 0x1F)}};
}

inline void Store(std::uint8_t* dst, std::int32_t type, std::size_t index, const std::int32_t ch[3]) {
  if (type == kResize24) {
    std::uint8_t* p = dst + index * 3;
    p[2] = static_cast<std::uint8_t>(ch[0]);
    p[1] = static_cast<std::uint8_t>(ch[1]);
    p[0] = static_cast<std::uint8_t>(ch[2]);
    return;
  }
  const std::uint16_t v = type == kResize565 ? static_cast<std::uint16_t>(ch[0] << 11 | ch[1] << 5 | ch[2])
                                             : static_cast<std::uint16_t>(ch[0] << 10 | ch[1] << 5 | ch[2]);
  std::memcpy(dst + index * 2, &v, 2);
}

}  // namespace

// Returns *target, or null on a bad argument, an unknown type or a failed allocation. When *target
// is null a buffer of width * height pixels is allocated and stored there; otherwise the caller's
// buffer must already be that large. Rows are packed with no padding on either side.
void* Img_ResizePixels(std::int32_t sourceWidth, std::int32_t sourceHeight, const void* source,
                       std::int32_t width, std::int32_t height, void** target, std::int32_t type) {
  if (!target || !source || sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0) return nullptr;
  if (type != kResize555 && type != kResize565 && type != kResize24) return nullptr;
  const std::size_t px = type == kResize24 ? 3 : 2;
  if (!*target) {
    *target = Plat_Alloc(static_cast<std::size_t>(width) * height * px);
    if (!*target) return nullptr;
  }
  auto* dst = static_cast<std::uint8_t*>(*target);
  const auto* src = static_cast<const std::uint8_t*>(source);
  // Equal sizes need no sampling, so the bytes are moved as they are; memmove allows source and
  // target to be the same buffer.
  if (width == sourceWidth && height == sourceHeight) {
    std::memmove(dst, src, static_cast<std::size_t>(width) * height * px);
    return *target;
  }
  // The step divides by size minus one so that the last target pixel lands on the last source
  // pixel: 5 source rows into 9 target rows give 4 / 8 = 0.5. A one-pixel target has no second end
  // to reach, so its step is 0 and it samples the first row or column.
  const float stepY = height > 1 ? float(sourceHeight - 1) / float(height - 1) : 0.0f;
  const float stepX = width > 1 ? float(sourceWidth - 1) / float(width - 1) : 0.0f;
  const std::int32_t lastRow = sourceHeight - 1, lastCol = sourceWidth - 1;
  for (std::int32_t i = 0; i < height; ++i) {
    const float sy = stepY * float(i);
    std::int32_t r = static_cast<std::int32_t>(sy);
    // The last target row keeps r one above the bottom and reaches the bottom through fy = 1. A
    // one-row source would give -1 here, hence the second clamp to 0.
    if (r > sourceHeight - 2) r = sourceHeight - 2;
    if (r < 0) r = 0;
    const std::int32_t r1 = r + 1 > lastRow ? lastRow : r + 1;
    const float fy = sy - float(r);
    for (std::int32_t j = 0; j < width; ++j) {
      const float sx = stepX * float(j);
      std::int32_t c = static_cast<std::int32_t>(sx);
      if (c > lastCol) c = lastCol;
      const std::int32_t c1 = c + 1 > lastCol ? lastCol : c + 1;
      const float fx = sx - float(c);
      const Channels p00 = Load(src, type, std::size_t(r) * sourceWidth + c);
      const Channels p01 = Load(src, type, std::size_t(r) * sourceWidth + c1);
      const Channels p10 = Load(src, type, std::size_t(r1) * sourceWidth + c);
      const Channels p11 = Load(src, type, std::size_t(r1) * sourceWidth + c1);
      std::int32_t ch[3];
      for (int k = 0; k < 3; ++k) {
        // Blends along both rows by fx, then between the rows by fy. The weights add up to 1, so
        // the result stays within the range of the four inputs, and the cast drops the fraction.
        const float v = ((1.0f - fx) * p00.c[k] + fx * p01.c[k]) * (1.0f - fy) +
                        fy * ((1.0f - fx) * p10.c[k] + fx * p11.c[k]);
        ch[k] = static_cast<std::int32_t>(v);
      }
      Store(dst, type, std::size_t(i) * width + j, ch);
    }
  }
  return *target;
}
