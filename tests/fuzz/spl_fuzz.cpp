// Reads arbitrary bytes as a level picture's SPL shape and fills it as a picture would.
#include <cstddef>
#include <cstdint>

#include "client/world/level_pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (4u << 20)) return 0;
  std::int32_t w = 0, h = 0;
  World_CheckSpl(data, size, &w, &h);
  return 0;
}
