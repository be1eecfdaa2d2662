// The splash picture's JPEG path: size, then decode into 16-bit pixels in every format the
// boot may ask for. Any bytes end in a picture or a refusal, never a crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/shell/boot_services.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  std::int32_t w = 0, h = 0;
  if (!Img_GetJpegSize(data, static_cast<std::int32_t>(size), &w, &h)) return 0;
  // Larger pictures are refused by the boot before it allocates; keep the fuzzer's memory small.
  if (w <= 0 || h <= 0 || w > 1024 || h > 1024) {
    Img_DecodeJpeg(0, 0, nullptr, 0, 2);  // releases the prepared decoder
    return 0;
  }
  std::vector<std::uint16_t> pixels(static_cast<std::size_t>(w) * h);
  Img_DecodeJpeg(0, 0, pixels.data(), w, static_cast<std::int32_t>(size % 4));
  return 0;
}
