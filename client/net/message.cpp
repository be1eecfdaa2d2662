/*
 * Turns a code, serial and payload into one block, header first, and reverses this for received
 * and stored messages. Net_SendMessage, Net_SendOnConnection and Net_BuildMessage share Build and
 * differ in whose buffer it fills and where the block goes next. Net_CheckAndUnpack restores a
 * received body and copies what passed into the last-message record, which is kept only once
 * Net_ResetLastMessage has created it. The compression mode, send buffer and record are plain
 * globals without locks.
 */
#include "client/net/message.h"
#include "client/net/wrong_length.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "client/net/dispatch.h"
#include "client/net/frame.h"
#include "client/net/server.h"
#include "engine/platform/format_keys.h"
#include "engine/platform/os/shared_file.h"
#include "engine/platform/packed_block.h"

namespace {

int g_compressionMode = 0;
uint8_t* g_sendBuffer = nullptr;  // 30001 bytes, kept for the life of the process
LastMessageRecord* g_last = nullptr;
int g_lastPayloadSize = 0;

// In mode 0 packing is the default and a flag turns it off; in other modes a flag has to ask for
// it.
bool MayPack(int flags) {
  if (g_compressionMode == 0) return (flags & kSendNeverPack) == 0;
  return (flags & kSendMayPack) != 0;
}

// Builds header and body into `out` (room for 12 + 29988 bytes); answers the total.
int Build(uint8_t* out, int code, uint32_t serial, const void* payload, int length, bool mayPack) {
  MessageHeader h{};
  h.code = static_cast<uint16_t>(code);
  h.length = static_cast<uint16_t>(length);
  h.serial = serial;
  h.packedLength = 0;
  h.checksum = 0;
  uint8_t* body = out + kNetMessageHeader;
  int bodyLength = 0;
  if (payload && length > 0) {
    if (mayPack && length > kNetPackThreshold) {
      uint32_t packed = Data_Pack(body, payload, static_cast<uint32_t>(length), kNetMaxMessagePayload);
      // The packed form is kept only when it is shorter. A 100-byte payload that packs to 120
      // leaves bodyLength at 0, so the copy below overwrites the attempt and packedLength stays 0,
      // which tells the receiver to unscramble instead.
      if (packed >= 1 && packed < static_cast<uint32_t>(length)) {
        h.packedLength = static_cast<uint16_t>(packed);
        bodyLength = static_cast<int>(packed);
      }
    }
    if (bodyLength == 0) {
      std::memcpy(body, payload, static_cast<size_t>(length));
      Net_Scramble(body, length);
      bodyLength = length;
    }
  } else {
    // With no payload the stated length is forced to 0, so the header never announces bytes that
    // do not follow.
    h.length = static_cast<uint16_t>(payload ? length : 0);
  }
  std::memcpy(out, &h, sizeof h);
  // The sum is taken over the plain header with its checksum field 0, then stored, and the header
  // is scrambled last. A reader has to go backwards: unscramble, clear the field, sum.
  const uint16_t sum = static_cast<uint16_t>(Net_Checksum16(0, out, kNetMessageHeader));
  std::memcpy(out + offsetof(MessageHeader, checksum), &sum, 2);
  Net_Scramble(out, kNetMessageHeader);
  return kNetMessageHeader + bodyLength;
}

void RecordLast(const MessageHeader* header, const uint8_t* payload, int length) {
  if (!g_last) return;
  g_last->header = *header;
  if (length > 0) {
    g_lastPayloadSize = length;
    std::memcpy(g_last->payload, payload, static_cast<size_t>(length < 64 ? length : 64));
  }
}

// Leaves the checksum field at 0 whatever the result, so a caller that must hand back the header
// as received needs its own copy.
bool HeaderChecksumOk(MessageHeader* h) {
  const uint16_t stated = h->checksum;
  h->checksum = 0;
  return stated == static_cast<uint16_t>(Net_Checksum16(0, h, kNetMessageHeader));
}

}  // namespace

void Net_SetCompressionMode(int mode) { g_compressionMode = mode; }
int Net_GetCompressionMode() { return g_compressionMode; }

int Net_Scramble(void* buffer, int length) {
  if (length <= 0) return 0;
  auto* b = static_cast<uint8_t*>(buffer);
  // The starting key index depends on the length, so a buffer must be unscrambled with the same
  // length it was scrambled with. For 23 bytes it starts at 3, is 1 after the first eight bytes
  // and 9 after the next eight, and the last seven use 9, 0, 1, 2, 3, 4, 5; the answer is 6.
  int k = length % 10;
  // Eight bytes at a time against the key repeated.
  static const auto kRepeated = [] {
    // The key index is at most 9 and eight bytes are read from it, so the repeated table lets the
    // read run past the key's end without wrapping.
    struct Table { uint8_t bytes[10 + 8]; } t{};
    for (int i = 0; i < 18; ++i) t.bytes[i] = qv::keys::kMessageKey[i % 10];
    return t;
  }();
  int i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t v, key;
    std::memcpy(&v, b + i, 8);
    std::memcpy(&key, kRepeated.bytes + k, 8);
    v ^= key;
    std::memcpy(b + i, &v, 8);
    k += 8;
    if (k >= 10) k -= 10;
  }
  for (; i < length; ++i) {
    b[i] ^= qv::keys::kMessageKey[k];
    if (++k == 10) k = 0;
  }
  return k;
}

int Net_SendMessage(int id, uint32_t serial, int code, const void* payload, int length, int flags) {
  // The unsigned cast turns a negative length into a huge one, so one comparison refuses both
  // ends.
  if (id < 0 || static_cast<unsigned>(length) > static_cast<unsigned>(kNetMaxMessagePayload)) return 0;
  if (!g_sendBuffer) {
    g_sendBuffer = new (std::nothrow) uint8_t[kNetMaxPayload + 1];
    if (!g_sendBuffer) return 0;  // nothing can be built; nothing is sent
  }
  const int total = Build(g_sendBuffer, code, serial, payload, length, MayPack(flags));
  // Id 0 is the default connection. The send monitor is called here only for blocks going to a
  // peer.
  if (id == 0) return Net_QueueSendDefault(g_sendBuffer, total, flags & kSendNow);
  Net_CallSendMonitor(g_sendBuffer, total, id);
  return Net_SendToPeer(id, g_sendBuffer, total, flags & kSendNow);
}

int Net_SendOnConnection(Connection* c, uint32_t serial, int code, const void* payload, int length,
                         int flags) {
  if (!c || static_cast<unsigned>(length) > static_cast<unsigned>(kNetMaxMessagePayload)) return 0;
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kNetMaxPayload + 1]);
  if (!buffer) return 0;
  // The compression mode is not consulted on this path: packing is allowed unless the flags forbid
  // it.
  const int total = Build(buffer.get(), code, serial, payload, length, (flags & kSendNeverPack) == 0);
  return Net_QueueSendOn(c, buffer.get(), total, flags & kSendNow);
}

int Net_BuildMessage(int code, uint32_t serial, const void* payload, int length, int flags, void* out,
                     int capacity) {
  if (!out || static_cast<unsigned>(length) > static_cast<unsigned>(kNetMaxMessagePayload)) return 0;
  // This is enough for the copy at the end too, since a packed body is kept only when shorter than
  // the payload: the total never exceeds length + 12.
  if (capacity < length + kNetMessageHeader) return 0;
  // Packing may need the whole room; build in a full-sized buffer when the caller's is tight.
  if (capacity >= kNetMaxPayload) return Build(static_cast<uint8_t*>(out), code, serial, payload, length, MayPack(flags));
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kNetMaxPayload + 1]);
  if (!buffer) return 0;
  const int total = Build(buffer.get(), code, serial, payload, length, MayPack(flags));
  std::memcpy(out, buffer.get(), static_cast<size_t>(total));
  return total;
}

int Net_SendBlock(int id, const void* block, int length, int sendNow) {
  if (id < 0) return 0;
  if (id == 0) return Net_QueueSendDefault(block, length, sendNow);
  return Net_SendToPeer(id, block, length, sendNow);
}

const uint8_t* Net_CheckAndUnpack(MessageHeader* h, uint8_t* body, int bodyLength, uint8_t* out, int flagByte) {
  if (!h || bodyLength < 0) return nullptr;
  // The checksum test clears a field of the caller's header, so each refusal from there on puts
  // this copy back.
  const MessageHeader original = *h;
  // A packed body is accepted only with a flag byte of 1; this is refused before the header is
  // touched.
  if (h->packedLength != 0 && flagByte != 1) return nullptr;
  if (!HeaderChecksumOk(h)) {
    *h = original;
    return nullptr;
  }
  const uint8_t* payload = nullptr;
  if (h->packedLength != 0) {
    if (bodyLength != h->packedLength || h->length < 1 || h->length > kNetMaxPayload || !out) {
      *h = original;
      return nullptr;
    }
    uint32_t got = Data_Unpack(out, body, static_cast<uint32_t>(bodyLength), h->length);
    if (got != h->length) {
      *h = original;
      return nullptr;
    }
    payload = out;
  } else {
    if (bodyLength != h->length) {
      *h = original;
      return nullptr;
    }
    Net_Scramble(body, h->length);
    payload = body;
  }
  // Recorded after the body is restored, so the record holds readable payload bytes and a refused
  // message leaves it alone.
  RecordLast(h, payload, h->length);
  return payload;
}

int Net_UnpackMessage(int mode, uint8_t* message, int totalLength, int capacity, int id) {
  if (totalLength <= 0 || !message) return 0;
  if (totalLength < kNetMessageHeader || capacity < totalLength) return -3;
  MessageHeader h;
  std::memcpy(&h, message, sizeof h);
  if (!(mode & 1)) {
    Net_Scramble(&h, kNetMessageHeader);
    if (!HeaderChecksumOk(&h)) return -2;
  }
  uint8_t* body = message + kNetMessageHeader;
  const int bodyLength = totalLength - kNetMessageHeader;
  // Every payload reaches its handler followed by two zero bytes, inside the caller's buffer.
  if (kNetMessageHeader + h.length + 2 > capacity) return -3;
  static uint8_t inflated[kNetMaxPayload + 2];
  const uint8_t* payload = body;
  if (mode & 1) {
    if (bodyLength != h.length) return -3;
  } else if ((mode & 2) || h.packedLength == 0) {
    if (h.packedLength != 0 || bodyLength != h.length) return -3;
    Net_Scramble(body, h.length);
  } else {
    if (bodyLength != h.packedLength || h.length < 1 || h.length > kNetMaxPayload) return -3;
    // Unpacked into a separate buffer because the packed bytes still sit where the payload will
    // go. Below 29500 bytes it is copied back for a caller that reads the message itself; the
    // handler gets the separate buffer either way.
    uint32_t got = Data_Unpack(inflated, body, static_cast<uint32_t>(bodyLength), h.length);
    if (got != h.length) return -3;
    inflated[h.length] = 0;
    inflated[h.length + 1] = 0;
    if (h.length < 29500) std::memcpy(body, inflated, h.length);
    payload = inflated;
  }
  body[h.length] = 0;
  body[h.length + 1] = 0;
  // The caller's buffer now holds the plain header with checksum 0, so it would no longer pass the
  // checksum test as a scrambled message.
  if (!(mode & 1)) std::memcpy(message, &h, sizeof h);
  if (mode & 4) return 0;
  MessageHandler handler = Net_HandlerOf(h.code);
  if (!handler) return -1;
  if (handler == Net_DefaultReplyHandler) return 1;
  const NetHandlingScope handling(h.code);
  handler(payload, h.length, id, &h);
  return 0;
}

void Net_ResetLastMessage() {
  if (!g_last) g_last = new (std::nothrow) LastMessageRecord;
  if (g_last) std::memset(g_last, 0, sizeof *g_last);
  g_lastPayloadSize = 0;
}

void Net_FreeLastMessage() {
  delete g_last;
  g_last = nullptr;
  g_lastPayloadSize = 0;
}

const LastMessageRecord* Net_GetLastMessage() { return g_last; }
int Net_GetLastPayloadSize() { return g_lastPayloadSize; }

void Net_DumpLastMessage(const char* fileName) {
  if (!g_last || !fileName) return;
  std::string out;
  char piece[96];
  const auto put = [&out, &piece](int n) {
    // snprintf answers the length it wanted to write, which can exceed the buffer; the append is
    // cut to the 95 characters that are really there.
    if (n > 0) out.append(piece, static_cast<std::size_t>(n) < sizeof piece ? static_cast<std::size_t>(n) : sizeof piece - 1);
  };
  put(std::snprintf(piece, sizeof piece, "Last size = %d, Proto = %d\r\n", g_lastPayloadSize, g_last->header.code));
  put(std::snprintf(piece, sizeof piece, "Data size = %d, Compress size = %d\r\n", g_last->header.length,
                    g_last->header.packedLength));
  out += "\r\n";
  const int n = g_lastPayloadSize < 64 ? g_lastPayloadSize : 64;
  for (int row = 0; row < n; row += 16) {
    const int count = n - row < 16 ? n - row : 16;
    for (int i = 0; i < 16; ++i) {
      if (i == 8) out += "- ";
      if (i < count) {
        put(std::snprintf(piece, sizeof piece, "%02X ", g_last->payload[row + i]));
      } else {
        // Missing bytes take the same three columns as a hex pair, which keeps the text column
        // aligned. With 20 bytes the second row has 4 pairs and 12 blanks.
        out += "   ";
      }
    }
    out += "     ";
    for (int i = 0; i < count; ++i) {
      const uint8_t b = g_last->payload[row + i];
      out += static_cast<char>(b < 32 ? '.' : b);
    }
    out += "\r\n";
  }
  const std::string path(fileName);
  os::WriteFileReplacing(path, path + ".tmp", out);
}
