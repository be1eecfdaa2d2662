// Arbitrary bytes as a TGA file: the header, colour map and run-length data must be checked
// against the file, so decoding reads nothing outside it and allocates only what the file
// can fill.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/image/image.h"
#include "engine/platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<uint8_t> file(data, data + size);
  for (int variant = 0; variant < 2; ++variant) {
    int32_t w = 0, h = 0;
    uint16_t* p = Img_DecodeTga(file.data(), file.size(), nullptr, variant, variant, &w, &h);
    if (!p) continue;
    if (w <= 0 || h <= 0 || int64_t(w) * h > kTgaMaxPixels) std::abort();
    volatile uint32_t sum = 0;
    for (int64_t i = 0; i < int64_t(w) * h; ++i) sum = sum + p[i];
    Plat_Free(p);
  }
  return 0;
}
