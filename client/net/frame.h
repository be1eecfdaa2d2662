#pragma once
// Transport framing: every queued message block travels as one frame behind a 6-byte masked
// header (length, sequence number, payload checksum); the receiver cuts the byte stream back
// into frames and checks all three.

#include <cstdint>

#include "client/net/socket.h"

// The frame header as it travels (three little-endian words, each masked).
#pragma pack(push, 1)
struct FrameHeader {
  uint16_t maskedLength;
  uint16_t maskedSequence;
  uint16_t maskedChecksum;
};
#pragma pack(pop)
static_assert(sizeof(FrameHeader) == 6);

// Checksum of frame payloads and message headers; callers use the low 16 bits. Seed 0
// starts a new sum; a non-zero seed continues the previous call's running multiplier.
uint32_t Net_Checksum16(uint32_t seed, const void* data, int length);

// Reads the socket once and cuts whole frames onto the receive list: the number of frames
// cut, -1 when the peer closed the connection, -2 on a read error or a bad frame header.
int Net_ReceiveFrames(Connection* connection);
// Cuts whole frames out of the bytes already in the receive buffer (the part of
// Net_ReceiveFrames after the read): the number cut, or -2 on a bad header.
int Net_CutFrames(Connection* connection);
// Packs the send list into frames in the send buffer and writes it: the result of the last
// Net_SendBuffered (bytes written, 0, or -1 on failure).
int Net_FlushSendQueue(Connection* connection, int32_t now);
// Packs as much of the send list as fits into the send buffer, without writing. Answers the
// number of blocks packed.
int Net_PackSendQueue(Connection* connection);

// The three header words for a payload.
FrameHeader Net_MaskFrameHeader(uint16_t length, uint16_t sequence, uint16_t checksum);
