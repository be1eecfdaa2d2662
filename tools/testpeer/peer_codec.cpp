/*
 * Builds and takes apart the two layers of the wire format, with zlib doing the packing. The bytes
 * EncodeMessage returns can be the payload of EncodeFrame, and a payload cut out by
 * FrameReader::Next can go straight to DecodeMessage. Both layers use the same Checksum, taken
 * before any masking, so a decoder must unmask first and compare afterwards. State is kept only in
 * FrameReader, whose buffer and expected sequence move on together after a good frame; the other
 * functions depend on their arguments and the shared keys alone.
 */
#include "tools/testpeer/peer_codec.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/platform/format_keys.h"

namespace testpeer {

namespace {
uint16_t CodecGet16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t CodecGet32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
void CodecPut16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void CodecPut32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

// Sums overlapping four-byte little-endian windows, one per start offset, with weights 1, 4, 7 and
// so on, wrapping at 32 bits. The last window starts at n - 3, so its missing fourth byte counts
// as zero. For 01 02 03 04 the sum is 0x04030201 + 4 * 0x040302 = 0x04130E09.
uint32_t Checksum(const uint8_t* data, size_t n) {
  if (n == 0) return 0;
  uint32_t sum = 0, m = 1;
  const size_t last = n >= 3 ? n - 3 : 0;
  for (size_t i = 0; i <= last; ++i) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k)
      if (i + k < n) v |= static_cast<uint32_t>(data[i + k]) << (8 * k);
    sum += m * v;
    m += 3;
  }
  return sum;
}

// XOR undoes itself, so the same call scrambles and unscrambles. The key starts at index n % 10,
// which makes the length part of the key: a 12-byte header starts at index 2, and a block must be
// unscrambled at exactly the length it was scrambled with.
void Scramble(uint8_t* data, size_t n) {
  for (size_t i = 0; i < n; ++i) data[i] ^= qv::keys::kMessageKey[((n % 10) + i) % 10];
}

Bytes PackBlock(const Bytes& plain) {
  uLongf size = compressBound(static_cast<uLong>(plain.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, plain.data(), static_cast<uLong>(plain.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    return {};
  // compress2 has replaced the upper bound in size by the real length, so the unused tail is cut
  // off here.
  out.resize(size);
  if (!out.empty()) out[0] ^= qv::keys::kPackingKey;
  return out;
}

std::optional<Bytes> UnpackBlock(const Bytes& packed, size_t expected) {
  if (packed.empty()) return std::nullopt;
  Bytes src = packed;
  src[0] ^= qv::keys::kPackingKey;
  // The expected size caps the output: a stream that unpacks to more makes uncompress fail. A
  // shorter one succeeds with fewer bytes, so the caller has to compare sizes itself. One byte is
  // reserved for an expected size of 0 to give zlib a real buffer.
  Bytes out(expected ? expected : 1);
  uLongf size = static_cast<uLongf>(out.size());
  if (uncompress(out.data(), &size, src.data(), static_cast<uLong>(src.size())) != Z_OK) return std::nullopt;
  out.resize(size);
  return out;
}

Bytes EncodeMessage(const Message& m, const EncodeOptions& o) {
  Bytes body;
  uint16_t packedLength = 0;
  if ((o.pack && m.payload.size() > 20) || o.forcePack) {
    Bytes z = PackBlock(m.payload);
    if (!z.empty() && (o.forcePack || z.size() < m.payload.size())) {
      body = z;
      packedLength = static_cast<uint16_t>(z.size());
    }
  }
  // A packed length of 0 is the header's mark for a scrambled body, so packing that was not asked
  // for, failed or did not shrink the payload ends up here. A payload of 20 bytes is sent this way
  // unless forcePack is set.
  if (packedLength == 0) {
    body = m.payload;
    Scramble(body.data(), body.size());
  }
  uint8_t h[12] = {};
  CodecPut16(h, m.code);
  // This field holds the unpacked size even when the body is packed; the receiver uses it to size
  // its output.
  CodecPut16(h + 2, o.length ? *o.length : static_cast<uint16_t>(m.payload.size()));
  CodecPut32(h + 4, m.serial);
  CodecPut16(h + 8, o.packedLength ? *o.packedLength : packedLength);
  // Bytes 10 and 11 are still zero at this point, and DecodeMessage zeroes them again before it
  // sums. The header may be scrambled only after the checksum is in place.
  uint16_t sum = static_cast<uint16_t>(Checksum(h, 12));
  if (o.badChecksum) sum = static_cast<uint16_t>(sum ^ 0x0101);
  CodecPut16(h + 10, sum);
  Scramble(h, 12);
  Bytes out(12 + body.size());
  std::copy(h, h + 12, out.begin());
  std::copy(body.begin(), body.end(), out.begin() + 12);
  // Cutting comes last, so the header still states the full lengths under a valid checksum.
  if (o.truncateTo && *o.truncateTo < out.size()) out.resize(*o.truncateTo);
  return out;
}

std::optional<Message> DecodeMessage(const Bytes& bytes, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<Message> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (bytes.size() < 12) return fail("message shorter than its header");
  uint8_t h[12];
  std::memcpy(h, bytes.data(), 12);
  Scramble(h, 12);
  const uint16_t stated = CodecGet16(h + 10);
  h[10] = h[11] = 0;
  if (stated != static_cast<uint16_t>(Checksum(h, 12))) return fail("bad header checksum");
  Message m;
  m.code = CodecGet16(h);
  const uint16_t length = CodecGet16(h + 2);
  m.serial = CodecGet32(h + 4);
  const uint16_t packedLength = CodecGet16(h + 8);
  Bytes body(bytes.begin() + 12, bytes.end());
  if (packedLength != 0) {
    if (body.size() != packedLength) return fail("packed body length differs from the header");
    // A packed body is not scrambled as well, so it goes to zlib without a Scramble call.
    auto plain = UnpackBlock(body, length);
    if (!plain || plain->size() != length) return fail("packed body does not unpack to its length");
    m.payload = std::move(*plain);
    m.packed = true;
  } else {
    if (body.size() != length) return fail("body length differs from the header");
    Scramble(body.data(), body.size());
    m.payload = std::move(body);
  }
  return m;
}

Bytes EncodeFrame(const Bytes& payload, uint16_t sequence, const FrameOptions& o) {
  const uint16_t realLength = static_cast<uint16_t>(payload.size());
  const uint16_t length = o.length ? *o.length : realLength;
  uint16_t sum = static_cast<uint16_t>(Checksum(payload.data(), payload.size()));
  if (o.badChecksum) sum = static_cast<uint16_t>(sum ^ 0x8001);
  uint8_t h[6];
  CodecPut16(h, static_cast<uint16_t>(length ^ qv::keys::kFrameLengthMask));
  // The stated length masks the other two words, so a forged length is used here too: the reader
  // still recovers the right sequence and fails later, on the range, the missing bytes or the
  // checksum.
  CodecPut16(h + 2, static_cast<uint16_t>(sequence ^ static_cast<uint16_t>(length + qv::keys::kFrameSequenceOffset)));
  CodecPut16(h + 4, static_cast<uint16_t>(sum ^ static_cast<uint16_t>(length - qv::keys::kFrameChecksumOffset)));
  Bytes out(6 + payload.size());
  std::copy(h, h + 6, out.begin());
  std::copy(payload.begin(), payload.end(), out.begin() + 6);
  return out;
}

// A nullopt with the error left untouched means more bytes are needed; the text is not cleared
// here, so the caller must pass in an empty one to tell the cases apart. A bad frame stays in the
// buffer and is reported again by the next call.
std::optional<Bytes> FrameReader::Next(std::string* error) {
  // Six header bytes and at least one payload byte, since a length of 0 is refused below.
  if (buffer_.size() < 7) return std::nullopt;
  const uint8_t* h = buffer_.data();
  const uint16_t length = static_cast<uint16_t>(CodecGet16(h) ^ qv::keys::kFrameLengthMask);
  if (length == 0 || length > 30000) {
    if (error) *error = "frame length out of range";
    return std::nullopt;
  }
  if (buffer_.size() < 6u + length) return std::nullopt;
  const uint16_t sequence = static_cast<uint16_t>(CodecGet16(h + 2) ^ static_cast<uint16_t>(length + qv::keys::kFrameSequenceOffset));
  const uint16_t sum = static_cast<uint16_t>(CodecGet16(h + 4) ^ static_cast<uint16_t>(length - qv::keys::kFrameChecksumOffset));
  if (sequence != expectedSequence) {
    if (error) *error = "frame sequence " + std::to_string(sequence) + ", expected " + std::to_string(expectedSequence);
    return std::nullopt;
  }
  if (sum != static_cast<uint16_t>(Checksum(h + 6, length))) {
    if (error) *error = "bad frame checksum";
    return std::nullopt;
  }
  ++expectedSequence;
  // The payload is copied before the erase, because h points into the buffer.
  Bytes payload(h + 6, h + 6 + length);
  buffer_.erase(buffer_.begin(), buffer_.begin() + 6 + length);
  return payload;
}

bool ParseNumber(const std::string& s, long long* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  // Base 0 lets the prefix choose: "0x10" gives 16 and "010" gives 8. The end pointer must reach
  // the terminator, so "12a" fails, and on failure the caller's value is left as it was.
  const long long v = std::strtoll(s.c_str(), &end, 0);
  if (errno != 0 || *end != 0) return false;
  *out = v;
  return true;
}

}  // namespace testpeer
