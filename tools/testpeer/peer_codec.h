#pragma once
// The test peer's own codec of the wire format: frames (6-byte masked header, sequence,
// checksum) and messages (12-byte scrambled header, scrambled or packed payload). Written
// apart from the client's network code so that the two check each other.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testpeer {

using Bytes = std::vector<uint8_t>;

uint32_t Checksum(const uint8_t* data, size_t n);
void Scramble(uint8_t* data, size_t n);

// A packed block: a zlib stream whose first byte is masked with the packing key.
Bytes PackBlock(const Bytes& plain);
std::optional<Bytes> UnpackBlock(const Bytes& packed, size_t expected);

struct Message {
  uint16_t code = 0;
  uint32_t serial = 0;
  Bytes payload;
  bool packed = false;  // how it travelled (or should travel)
};

// How a message is put on the wire. `pack` packs a payload of more than 20 bytes when that
// makes it smaller; the overrides forge headers for malformed-input tests.
struct EncodeOptions {
  bool pack = false;
  bool forcePack = false;           // pack even when it does not shrink or the payload is small
  std::optional<uint16_t> length;   // header length field as sent
  std::optional<uint16_t> packedLength;
  bool badChecksum = false;
  std::optional<size_t> truncateTo; // cut the whole message to this many bytes
};

Bytes EncodeMessage(const Message& m, const EncodeOptions& options = {});
// Decodes a whole message; an error text on failure.
std::optional<Message> DecodeMessage(const Bytes& bytes, std::string* error);

// One frame around a payload with the given sequence number; the overrides forge it.
struct FrameOptions {
  std::optional<uint16_t> length;  // length word as sent (the payload is sent whole anyway)
  bool badChecksum = false;
};
Bytes EncodeFrame(const Bytes& payload, uint16_t sequence, const FrameOptions& options = {});

// Cuts frames from a byte stream and checks them against an expected sequence.
class FrameReader {
 public:
  void Append(const uint8_t* data, size_t n) { buffer_.insert(buffer_.end(), data, data + n); }
  // The next whole frame's payload; nullopt when incomplete. Sets `error` on a bad frame.
  std::optional<Bytes> Next(std::string* error);
  uint16_t expectedSequence = 1;

 private:
  Bytes buffer_;
};

// A whole decimal, hexadecimal (0x) or octal number of a script or scenario line; false for
// anything else, an empty text or a value out of range.
bool ParseNumber(const std::string& s, long long* out);

}  // namespace testpeer
