// Arbitrary bytes as a sound-effect image: the RIFF walk must stay inside the image and
// answer only regions that lie within it.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/sound/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // An exact-size copy, so that any read past the image is caught.
  std::vector<uint8_t> image(data, data + size);
  WaveInfo info{};
  if (Snd_ParseWave(image.data(), static_cast<uint32_t>(image.size()), &info)) {
    if (static_cast<uint64_t>(info.dataOffset) + info.dataBytes > image.size()) std::abort();
    uint32_t frame = static_cast<uint32_t>(info.format.channels * info.format.bits / 8);
    if (frame == 0 || info.dataBytes == 0 || info.dataBytes % frame != 0) std::abort();
    volatile uint32_t sum = 0;
    for (uint32_t i = 0; i < info.dataBytes; ++i) sum = sum + image[info.dataOffset + i];
  }
  return 0;
}
