#include "client/shell/packed_block.h"

#include <zlib.h>

#include "engine/platform/format_keys.h"

namespace {

constexpr std::uint32_t kNoLimitCapacity = 0x40000000u;

}  // namespace

std::uint32_t Data_Pack(void* destination, const void* source, std::uint32_t sourceLength,
                        std::uint32_t capacity) {
  return Data_PackLevel(destination, source, sourceLength, capacity, Z_DEFAULT_COMPRESSION);
}

std::uint32_t Data_PackLevel(void* destination, const void* source, std::uint32_t sourceLength,
                             std::uint32_t capacity, int level) {
  if (destination == nullptr || (source == nullptr && sourceLength != 0)) return 0;
  if (capacity == 0) capacity = kNoLimitCapacity;
  if (level < Z_DEFAULT_COMPRESSION || level > Z_BEST_COMPRESSION) level = Z_DEFAULT_COMPRESSION;

  z_stream zs{};
  if (deflateInit2(&zs, level, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return 0;
  zs.next_in = static_cast<Bytef*>(const_cast<void*>(source));
  zs.avail_in = sourceLength;
  zs.next_out = static_cast<Bytef*>(destination);
  zs.avail_out = capacity;
  const int rc = deflate(&zs, Z_FINISH);
  const uLong written = zs.total_out;
  if (rc != Z_STREAM_END) {
    deflateEnd(&zs);
    return 0;
  }
  if (deflateEnd(&zs) != Z_OK) return 0;
  static_cast<std::uint8_t*>(destination)[0] ^= qv::keys::kPackingKey;
  return static_cast<std::uint32_t>(written);
}

std::uint32_t Data_Unpack(void* destination, const void* source, std::uint32_t sourceLength,
                          std::uint32_t capacity) {
  // An empty source has no first byte to unmask; it is simply not a block.
  if (sourceLength == 0 || source == nullptr || destination == nullptr || capacity == 0) return 0;

  const auto* in = static_cast<const std::uint8_t*>(source);
  // The masked first byte is unmasked in a copy and fed to zlib on its own, then the rest
  // straight from the caller's buffer: the caller's bytes stay untouched even if zlib fails.
  Bytef first = static_cast<Bytef>(in[0] ^ qv::keys::kPackingKey);

  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return 0;
  zs.next_out = static_cast<Bytef*>(destination);
  zs.avail_out = capacity;
  zs.next_in = &first;
  zs.avail_in = 1;
  int rc = inflate(&zs, Z_NO_FLUSH);
  if (rc == Z_OK) {
    zs.next_in = const_cast<Bytef*>(in + 1);
    zs.avail_in = sourceLength - 1;
    rc = inflate(&zs, Z_FINISH);
  }
  const uLong produced = zs.total_out;
  const int endRc = inflateEnd(&zs);
  if (rc != Z_STREAM_END || endRc != Z_OK) return 0;
  return static_cast<std::uint32_t>(produced);
}
