// Least form of the JPEG reader the splash needs, until the images module lands: one decoder
// prepared by Img_GetJpegSize and run out by Img_DecodeJpeg into 16-bit pixels (formats 0-3).
// libjpeg reports errors through a long jump; nothing with a destructor lives between the
// jump point and libjpeg's calls. Weak, so the real definitions replace these.

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

struct ErrorJump {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

struct Decoder {
  jpeg_decompress_struct info;
  ErrorJump error;
  bool prepared = false;
};

Decoder g_decoder;

void OnError(j_common_ptr info) {
  auto* e = reinterpret_cast<ErrorJump*>(info->err);
  std::longjmp(e->jump, 1);
}
void OnMessage(j_common_ptr) {}

void Destroy() {
  if (g_decoder.prepared) jpeg_destroy_decompress(&g_decoder.info);
  g_decoder.prepared = false;
}

std::uint16_t Pack(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::int32_t format) {
  if (format & 2) {
    // Rounded: bit 3 set when bit 2 is, which never overflows.
    r |= (r & 4) << 1;
    b |= (b & 4) << 1;
    if (format & 1) g |= (g & 4) << 1;
  }
  if (format & 1) return static_cast<std::uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
  return static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}

}  // namespace

__attribute__((weak)) std::int32_t Img_GetJpegSize(const void* data, std::int32_t size, std::int32_t* width,
                                                   std::int32_t* height) {
  Destroy();
  if (data == nullptr || size <= 0) return 0;
  Decoder& d = g_decoder;
  d.info.err = jpeg_std_error(&d.error.base);
  d.error.base.error_exit = OnError;
  d.error.base.output_message = OnMessage;
  if (setjmp(d.error.jump)) {
    Destroy();
    return 0;
  }
  jpeg_create_decompress(&d.info);
  d.prepared = true;
  jpeg_mem_src(&d.info, static_cast<const unsigned char*>(data), static_cast<unsigned long>(size));
  jpeg_read_header(&d.info, TRUE);
  if (width) *width = static_cast<std::int32_t>(d.info.image_width);
  if (height) *height = static_cast<std::int32_t>(d.info.image_height);
  return 1;
}

__attribute__((weak)) std::int32_t Img_DecodeJpeg(std::int32_t, std::int32_t, void* output, std::int32_t pitch,
                                                  std::int32_t format) {
  Decoder& d = g_decoder;
  if (!d.prepared || output == nullptr || format < 0 || format > 3) {
    Destroy();
    return 0;
  }
  if (setjmp(d.error.jump)) {
    Destroy();
    return 0;
  }
  jpeg_calc_output_dimensions(&d.info);
  const int components = d.info.output_components;
  JSAMPARRAY row = (*d.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d.info), JPOOL_IMAGE,
                                               d.info.output_width * components, 1);
  jpeg_start_decompress(&d.info);
  auto* out = static_cast<std::uint16_t*>(output);
  while (d.info.output_scanline < d.info.output_height) {
    const JDIMENSION y = d.info.output_scanline;
    jpeg_read_scanlines(&d.info, row, 1);
    std::uint16_t* line = out + static_cast<std::size_t>(y) * pitch;
    const unsigned char* p = row[0];
    for (JDIMENSION x = 0; x < d.info.output_width; ++x, p += components) {
      const std::uint32_t r = p[0], g = components >= 3 ? p[1] : p[0], b = components >= 3 ? p[2] : p[0];
      line[x] = Pack(r, g, b, format);
    }
  }
  jpeg_finish_decompress(&d.info);
  Destroy();
  return 1;
}
