#pragma once
// Packed blocks: a zlib stream (RFC 1950) whose first byte is XORed with the packing key.
// Every compressed block of the client goes through this one pair of routines: message
// payloads, settings chunks, compressed shape bodies, the shape-name table and the directory
// of scrambled archives. The length of a block is always carried beside it by its container.

#include <cstdint>

// Packs `sourceLength` bytes at the default level. Answers the packed length, or 0 when the
// stream cannot be made or the result does not fit in `capacity` bytes (0 = no limit,
// taken as 0x40000000 bytes).
std::uint32_t Data_Pack(void* destination, const void* source, std::uint32_t sourceLength,
                        std::uint32_t capacity);

// As Data_Pack with a zlib compression level (-1 = zlib's default, 0..9).
std::uint32_t Data_PackLevel(void* destination, const void* source, std::uint32_t sourceLength,
                             std::uint32_t capacity, int level);

// Unpacks a whole packed block into at most `capacity` bytes. Answers the unpacked length, or 0
// when the block is empty, damaged, truncated or larger than `capacity`. The source is never
// written to (the unmasked first byte is fed to zlib from a copy).
std::uint32_t Data_Unpack(void* destination, const void* source, std::uint32_t sourceLength,
                          std::uint32_t capacity);
