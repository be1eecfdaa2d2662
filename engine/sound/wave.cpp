// RIFF WAVE images of sound effects. They come from the game directory or the archives, so
// every chunk length and offset is checked against the image before it is used.

#include <cstring>

#include "engine/platform/format_keys.h"
#include "engine/sound/sound.h"

namespace {

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool IsRiff(const uint8_t* image, uint32_t size) { return size >= 4 && std::memcmp(image, "RIFF", 4) == 0; }

}  // namespace

bool Snd_ParseWave(uint8_t* image, uint32_t size, WaveInfo* info) {
  if (!image || size < 4) return false;
  if (!IsRiff(image, size)) {
    uint32_t n = size < qv::keys::kWaveScrambleBytes ? size : qv::keys::kWaveScrambleBytes;
    Plat_XorBytes(image, qv::keys::kWaveScrambleKey, n);
    if (!IsRiff(image, size)) return false;
  }
  // The format chunk sits at 12: its length at 16, its record at 20.
  if (size < 20) return false;
  uint64_t formatLength = Le32(image + 16);
  if (formatLength < 16 || 20 + formatLength > size) return false;
  const uint8_t* record = image + 20;
  uint16_t tag = Le16(record);
  int channels = Le16(record + 2);
  uint32_t rate = Le32(record + 4);
  int bits = Le16(record + 14);
  if (tag != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate < 100 || rate > 384000) {
    return false;
  }
  // The next chunk follows the format record; a "fact" chunk there is stepped over.
  uint64_t chunk = 20 + formatLength;
  if (chunk + 8 > size) return false;
  if (std::memcmp(image + chunk, "fact", 4) == 0) {
    chunk += 8 + static_cast<uint64_t>(Le32(image + chunk + 4));
    if (chunk + 8 > size) return false;
  }
  if (std::memcmp(image + chunk, "data", 4) != 0) return false;
  uint64_t dataLength = Le32(image + chunk + 4);
  uint64_t dataOffset = chunk + 8;
  if (dataLength > size - dataOffset) dataLength = size - dataOffset;
  uint32_t frameBytes = static_cast<uint32_t>(channels * bits / 8);
  dataLength -= dataLength % frameBytes;
  if (dataLength == 0 || dataLength > os::kAudioMaxBufferBytes) return false;
  if (info) {
    info->format = os::PcmFormat{static_cast<int>(rate), channels, bits};
    info->dataOffset = static_cast<uint32_t>(dataOffset);
    info->dataBytes = static_cast<uint32_t>(dataLength);
  }
  return true;
}
