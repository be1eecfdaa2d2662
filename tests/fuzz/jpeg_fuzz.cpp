// Arbitrary bytes as a JPEG picture in memory: every libjpeg error must come back as a
// failure result through the error manager, and a picture that reads must decode into a
// buffer of exactly its size in every output format.

#include <cstdint>
#include <vector>

#include "engine/image/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<uint8_t> file(data, data + size);
  const int32_t format = size > 0 ? data[size - 1] % 6 : 0;
  int32_t w = 0, h = 0;
  if (Img_GetJpegSize(file.data(), static_cast<int32_t>(file.size()), &w, &h) != 1) return 0;
  // Pictures libjpeg accepts can be far larger than the fuzzer's memory.
  if (w <= 0 || h <= 0 || int64_t(w) * h > 4 * 1024 * 1024) {
    Img_GetJpegSize(nullptr, 0, &w, &h);  // ends the prepared decoder
    return 0;
  }
  const size_t bytes = format == kJpegOutBgr24 ? 3 : format == kJpegOutXrgb32 ? 4 : 2;
  std::vector<uint8_t> out(size_t(w) * h * bytes);
  Img_DecodeJpeg(0, 0, out.data(), w, format);
  return 0;
}
