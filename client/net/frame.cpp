/*
 * Turns queued blocks into masked frames on the way out and the received byte stream back into
 * blocks on the way in. A flush alternates packing the send list into the send buffer with writing
 * that buffer; a receive appends one read to the receive buffer, then cuts it. Both directions
 * keep their progress in the Connection: fill counts, sequence numbers and chunk lists. Raw
 * connections bypass headers, sequence numbers and checksums.
 */
#include "client/net/frame.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/platform/format_keys.h"
#include "engine/platform/platform.h"

namespace {

// Weight for the next window, carried between calls so that a sum can be continued. It is shared
// by every caller, so a checksum started with seed 0 between two parts of a continued sum would
// spoil the second part.
uint32_t g_multiplier = 1;

// Copies through memcpy because the checksum windows start at every byte offset, so the address is
// often unaligned.
inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;  // little-endian host
}

inline uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

}  // namespace

// Adds overlapping four-byte windows, one starting at each byte, with weights 1, 4, 7 and so on,
// wrapping at 32 bits. For bytes 01 02 03 04 the windows are 0x04030201 times 1 and 0x00040302
// times 4, giving 0x04130E09.
uint32_t Net_Checksum16(uint32_t seed, const void* data, int length) {
  uint32_t m = 1;
  if (seed == 0) {
    g_multiplier = 1;
  } else {
    m = g_multiplier;
  }
  if (length <= 0 || !data) return seed;
  const auto* p = static_cast<const uint8_t*>(data);
  const int n = length;
  uint32_t sum = seed;
  int i = 0;
  // Whole four-byte windows.
  for (; i + 4 <= n; ++i) {
    sum += m * Load32(p + i);
    m += 3;
  }
  // The windows that run past the end (bytes past it count as 0); there are n - 2 windows
  // in all for n >= 3, and one for 1 or 2 bytes.
  const int last = n >= 3 ? n - 3 : 0;
  for (; i <= last; ++i) {
    uint32_t v = 0;
    for (int k = 0; k < 4 && i + k < n; ++k) v |= static_cast<uint32_t>(p[i + k]) << (8 * k);
    sum += m * v;
    m += 3;
  }
  g_multiplier = m;
  return sum;
}

// The other two masks are derived from the plain length, so a reader must unmask the length first.
// The casts wrap the offset results to 16 bits, and Net_CutFrames repeats the same arithmetic.
FrameHeader Net_MaskFrameHeader(uint16_t length, uint16_t sequence, uint16_t checksum) {
  FrameHeader h;
  h.maskedLength = static_cast<uint16_t>(length ^ qv::keys::kFrameLengthMask);
  h.maskedSequence = static_cast<uint16_t>(sequence ^ static_cast<uint16_t>(length + qv::keys::kFrameSequenceOffset));
  h.maskedChecksum = static_cast<uint16_t>(checksum ^ static_cast<uint16_t>(length - qv::keys::kFrameChecksumOffset));
  return h;
}

int Net_CutFrames(Connection* c) {
  uint8_t* buf = c->receiveBuffer;
  const int fill = c->receiveFill;
  if (fill < kNetFrameHeader + 1) return 0;
  int pos = 0;
  int frames = 0;
  while (fill - pos > kNetFrameHeader) {
    const uint8_t* h = buf + pos;
    const uint16_t length = static_cast<uint16_t>(Load16(h) ^ qv::keys::kFrameLengthMask);
    // The length is checked before it is used to wait for or to read the payload.
    if (length == 0 || length > kNetMaxPayload) {
      Net_SetLastError(kNetErrBadFrame);
      return -2;
    }
    if (fill - pos - kNetFrameHeader < length) break;  // incomplete: wait for the rest
    const uint16_t sequence =
        static_cast<uint16_t>(Load16(h + 2) ^ static_cast<uint16_t>(length + qv::keys::kFrameSequenceOffset));
    if (sequence != c->receiveSequence) {
      Net_SetLastError(kNetErrBadFrame);
      return -2;
    }
    ++c->receiveSequence;
    const uint16_t checksum =
        static_cast<uint16_t>(Load16(h + 4) ^ static_cast<uint16_t>(length - qv::keys::kFrameChecksumOffset));
    const uint8_t* payload = h + kNetFrameHeader;
    if (checksum != static_cast<uint16_t>(Net_Checksum16(0, payload, length))) {
      Net_SetLastError(kNetErrBadFrame);
      return -2;
    }
    if (!Net_PushReceived(c, payload, length)) break;
    ++c->receivedCount;
    ++frames;
    pos += kNetFrameHeader + length;
  }
  if (frames == 0) return 0;
  // An incomplete frame moves to the front so the next read appends to it. With 20 bytes held and
  // an 11-byte frame cut, 9 remain; the regions may overlap, hence memmove.
  const int rest = fill - pos;
  if (rest > 0) std::memmove(buf, buf + pos, static_cast<size_t>(rest));
  buf[rest] = 0;
  c->receiveFill = rest;
  return frames;
}

int Net_ReceiveFrames(Connection* c) {
  if (!c || c->socket < 0) return -2;
  // A full buffer skips the read: recv with size 0 would return 0 and be taken for a closed peer.
  if (c->receiveFill < kNetBufferSize) {
    ssize_t got = ::recv(c->socket, c->receiveBuffer + c->receiveFill,
                         static_cast<size_t>(kNetBufferSize - c->receiveFill), 0);
    if (got < 0) {
      int code = wsa::FromErrno(errno);
      if (code == wsa::kWouldBlock) return 0;
      Net_SetLastError(code);
      return -2;
    }
    if (got == 0) {
      Net_SetLastError(kNetErrPeerClosed);
      return -1;
    }
    c->receiveFill += static_cast<int32_t>(got);
    // The fill can equal kNetBufferSize here, so the array needs one byte beyond that size.
    c->receiveBuffer[c->receiveFill] = 0;
  }
  if (c->options & kConnRaw) {
    if (c->receiveFill < 1) return 0;
    int r = 0;
    if (Net_PushReceived(c, c->receiveBuffer, c->receiveFill)) {
      ++c->receivedCount;
      r = 1;
    }
    c->receiveFill = 0;
    c->receiveBuffer[0] = 0;
    return r;
  }
  return Net_CutFrames(c);
}

namespace {

// The list must not be empty. Ownership of the chunk passes to the caller, which frees it after
// copying.
NetChunk* TakeFirstSend(Connection* c) {
  NetChunk* chunk = c->sendHead;
  c->sendHead = chunk->next;
  if (!c->sendHead) c->sendTail = nullptr;
  return chunk;
}

}  // namespace

int Net_PackSendQueue(Connection* c) {
  int packed = 0;
  if (c->options & kConnRaw) {
    if (!c->sendHead) {
      c->pendingBytes = 0;
      return 0;
    }
    NetChunk* chunk = c->sendHead;
    // Raw mode moves at most one chunk per call, whereas the framed loop below takes as many as
    // fit.
    if (static_cast<int>(chunk->length) + c->sendFill <= kNetBufferSize) {
      TakeFirstSend(c);
      std::memcpy(c->sendBuffer + c->sendFill, chunk->bytes(), chunk->length);
      c->sendFill += static_cast<int32_t>(chunk->length);
      if (c->options & kConnPendingLimit) {
        c->pendingBytes -= static_cast<int32_t>(chunk->length);
        if (c->pendingBytes < 0) c->pendingBytes = 0;
      }
      Plat_Free(chunk);
      packed = 1;
    }
    return packed;
  }
  uint16_t sequence = c->sendSequence;
  while (c->sendHead) {
    NetChunk* chunk = c->sendHead;
    const int length = static_cast<int>(chunk->length);
    if (c->sendFill + kNetFrameHeader + length > kNetBufferSize) break;  // waits for the next flush
    TakeFirstSend(c);
    uint8_t* at = c->sendBuffer + c->sendFill;
    // The payload goes in first, leaving room for the header, because the header carries the
    // checksum computed over it.
    std::memcpy(at + kNetFrameHeader, chunk->bytes(), static_cast<size_t>(length));
    const uint16_t checksum = static_cast<uint16_t>(Net_Checksum16(0, at + kNetFrameHeader, length));
    FrameHeader h = Net_MaskFrameHeader(static_cast<uint16_t>(length), sequence, checksum);
    std::memcpy(at, &h, sizeof h);
    ++sequence;
    c->sendFill += kNetFrameHeader + length;
    if (c->options & kConnPendingLimit) {
      c->pendingBytes -= length;
      if (c->pendingBytes < 0) c->pendingBytes = 0;
    }
    Plat_Free(chunk);
    ++packed;
  }
  if (!c->sendHead) c->pendingBytes = 0;
  c->sendSequence = sequence;
  return packed;
}

int Net_FlushSendQueue(Connection* c, int32_t now) {
  if (!c) return -1;
  int result = 0;
  for (;;) {
    Net_PackSendQueue(c);
    result = Net_SendBuffered(c, now);
    // One pass is enough unless kConnWriteAgain is set; then it repeats while writes make progress
    // and data remains. If the passes write 500 and then 0 bytes, the answer is 0, not 500.
    if (!(c->options & kConnWriteAgain) || result <= 0) break;
    if (!c->sendHead && c->sendFill == 0) break;
  }
  return result;
}
