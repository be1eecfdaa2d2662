#pragma once
// The message layer: every request and reply is a 12-byte header followed by the payload,
// which travels packed (a packed block) or scrambled with the message key. Net_SendMessage
// is the one call by which the client sends; Net_CheckAndUnpack checks a received header and
// restores its payload before dispatch.

#include <cstddef>
#include <cstdint>

#include "client/net/socket.h"
#include "client/tables/game_hooks.h"
#include "client/tables/text_fields.h"

#pragma pack(push, 1)
struct MessageHeader {
  uint16_t code;          // 0..4999
  uint16_t length;        // payload length before packing
  uint32_t serial;        // request serial, echoed by the reply; 0 = no request
  uint16_t packedLength;  // packed body length; 0 = the body is the scrambled payload
  uint16_t checksum;      // low word of Net_Checksum16 over the header with this field 0
};
#pragma pack(pop)
static_assert(sizeof(MessageHeader) == 12);
static_assert(offsetof(MessageHeader, serial) == 4);
static_assert(offsetof(MessageHeader, packedLength) == 8);
static_assert(offsetof(MessageHeader, checksum) == 10);

inline constexpr int kNetMessageHeader = 12;
inline constexpr int kNetMaxMessagePayload = kNetMaxPayload - kNetMessageHeader;  // 29988
inline constexpr int kNetPackThreshold = 20;  // payloads this small are never packed

// Send flags: NetSendFlags (game_hooks.h, where the bottom folders send through).

// The header of the last message that passed its checks (unscrambled, checksum 0) and its
// first 64 payload bytes.
#pragma pack(push, 1)
struct LastMessageRecord {
  MessageHeader header;
  uint8_t payload[64];
  uint8_t terminator;
};
#pragma pack(pop)
static_assert(sizeof(LastMessageRecord) == 77);

int Net_SendMessage(int connectionId, uint32_t serial, int code, const void* payload, int length, int flags);
void Net_SetCompressionMode(int mode);
int Net_GetCompressionMode();
int Net_SendOnConnection(Connection* connection, uint32_t serial, int code, const void* payload, int length,
                         int flags);
int Net_BuildMessage(int code, uint32_t serial, const void* payload, int length, int flags, void* out,
                     int capacity);
int Net_SendBlock(int connectionId, const void* block, int length, int sendNow);

// XORs byte i of the buffer with key byte ((length mod 10) + i) mod 10; answers the key index
// after the last byte. Applying it twice restores the buffer.
int Net_Scramble(void* buffer, int length);
inline int Net_Unscramble(void* buffer, int length) { return Net_Scramble(buffer, length); }

// Checks an unscrambled header and restores the payload: the payload (the body, unscrambled
// in place, or outBuffer, which must hold 30002 bytes), or null when the message is refused.
const uint8_t* Net_CheckAndUnpack(MessageHeader* header, uint8_t* body, int bodyLength, uint8_t* outBuffer,
                                  int flagByte);

// Replays a whole stored message held in a caller's buffer of `capacity` bytes. mode bit 0:
// stored plain; bit 1: the payload must be scrambled; bit 2: do not call the handler. Answers
// 0, 1 (reply-slot code), -1 (no handler), -2 (bad checksum) or -3 (bad lengths, or a buffer
// too small for the payload and its two zero bytes).
int Net_UnpackMessage(int mode, uint8_t* message, int totalLength, int capacity, int connectionId);

const LastMessageRecord* Net_GetLastMessage();
int Net_GetLastPayloadSize();
void Net_DumpLastMessage(const char* fileName);

// Used by the dispatcher: (re)creates the last-message record.
void Net_ResetLastMessage();
void Net_FreeLastMessage();
