// Arbitrary bytes as a BMP file: the headers, palette and pixel rows must be checked against
// the file and the destination, so decoding reads and writes nothing outside them.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "client/world/bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const std::vector<uint8_t> file(data, data + size);
  // A destination of exactly the picture's size when the header asks for a small one, else a
  // small one the decoder must refuse to overrun.
  std::vector<uint16_t> out(64 * 64);
  for (int variant = 0; variant < 4; ++variant) {
    int32_t w = 0, h = 0;
    if (!World_DecodeBmp16(file.data(), file.size(), out.data(), out.size(), variant & 1, variant & 2, &w, &h)) continue;
    if (w <= 0 || h <= 0 || int64_t(w) * h > int64_t(out.size())) std::abort();
    volatile uint32_t sum = 0;
    for (int64_t i = 0; i < int64_t(w) * h; ++i) sum = sum + out[size_t(i)];
  }
  return 0;
}
