#include "engine/platform/packed_block.h"

#include <zlib.h>

#include "engine/platform/format_keys.h"

namespace {

constexpr std::uint32_t kNoLimitCapacity = 0x40000000u;
constexpr int kLevels = Z_BEST_COMPRESSION - Z_DEFAULT_COMPRESSION + 1;

// zlib's deflate state is about 256 KB: setting one up and freeing it for every block cost far
// more than packing a message (the allocator hands such blocks back to the system each time).
// Each thread keeps its streams and resets them between blocks; a reset stream makes the same
// bytes as a new one.
class ThreadStreams {
 public:
  ThreadStreams() = default;
  ThreadStreams(const ThreadStreams&) = delete;
  ThreadStreams& operator=(const ThreadStreams&) = delete;
  ~ThreadStreams() {
    for (DeflateSlot& d : deflaters_)
      if (d.ready) deflateEnd(&d.zs);
    if (inflaterReady_) inflateEnd(&inflater_);
  }

  // A deflate stream of the level, ready for a new block; null when zlib cannot make one.
  z_stream* Deflater(int level) {
    DeflateSlot& d = deflaters_[level - Z_DEFAULT_COMPRESSION];
    if (d.ready && deflateReset(&d.zs) == Z_OK) return &d.zs;
    if (d.ready) deflateEnd(&d.zs);
    d.zs = z_stream{};
    d.ready = deflateInit2(&d.zs, level, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    return d.ready ? &d.zs : nullptr;
  }

  z_stream* Inflater() {
    if (inflaterReady_ && inflateReset(&inflater_) == Z_OK) return &inflater_;
    if (inflaterReady_) inflateEnd(&inflater_);
    inflater_ = z_stream{};
    inflaterReady_ = inflateInit(&inflater_) == Z_OK;
    return inflaterReady_ ? &inflater_ : nullptr;
  }

 private:
  struct DeflateSlot {
    z_stream zs{};
    bool ready = false;
  };
  DeflateSlot deflaters_[kLevels];
  z_stream inflater_{};
  bool inflaterReady_ = false;
};

ThreadStreams& Streams() {
  thread_local ThreadStreams streams;
  return streams;
}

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

  z_stream* zs = Streams().Deflater(level);
  if (zs == nullptr) return 0;
  zs->next_in = static_cast<Bytef*>(const_cast<void*>(source));
  zs->avail_in = sourceLength;
  zs->next_out = static_cast<Bytef*>(destination);
  zs->avail_out = capacity;
  const int rc = deflate(zs, Z_FINISH);
  const uLong written = zs->total_out;
  zs->next_in = nullptr;  // the stream outlives the caller's buffers
  zs->next_out = nullptr;
  if (rc != Z_STREAM_END) return 0;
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

  z_stream* zs = Streams().Inflater();
  if (zs == nullptr) return 0;
  zs->next_out = static_cast<Bytef*>(destination);
  zs->avail_out = capacity;
  zs->next_in = &first;
  zs->avail_in = 1;
  int rc = inflate(zs, Z_NO_FLUSH);
  if (rc == Z_OK) {
    zs->next_in = const_cast<Bytef*>(in + 1);
    zs->avail_in = sourceLength - 1;
    rc = inflate(zs, Z_FINISH);
  }
  const uLong produced = zs->total_out;
  zs->next_in = nullptr;
  zs->next_out = nullptr;
  if (rc != Z_STREAM_END) return 0;
  return static_cast<std::uint32_t>(produced);
}
