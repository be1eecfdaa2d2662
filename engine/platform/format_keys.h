#pragma once
// Scramble keys and masks of the game's file and wire formats, shared by the client, the
// tools and the test peer. They are formats, not security: nothing decides access by them.
// Each area adds its own constants in its own section below.

#include <cstdint>

namespace qv::keys {

// --- packed blocks ---
// XORed into the first byte of every packed block (the zlib header's first byte).
inline constexpr std::uint8_t kPackingKey = 0x5B;

// --- pack archives ---
// XOR values for bytes 4..21 of the scrambled end record, by position (index 0 = byte 4).
inline constexpr std::uint8_t kArchiveEndMask[18] = {0xC3, 0x5E, 0x29, 0x97, 0x4A, 0xE1, 0x16, 0xB8, 0x7D,
                                                     0x32, 0xA5, 0x0F, 0xD4, 0x68, 0x8B, 0x53, 0xF6, 0x2C};

// --- frames and messages ---
// Frame header masks: the length word is XORed with kFrameLengthMask, the sequence word with
// (length + kFrameSequenceOffset), the checksum word with (length - kFrameChecksumOffset),
// all modulo 65536. Both directions use the same values.
inline constexpr uint16_t kFrameLengthMask = 0x5A3C;
inline constexpr uint16_t kFrameSequenceOffset = 0x1F27;
inline constexpr uint16_t kFrameChecksumOffset = 0x3D91;
// Message key: scrambles message headers and unpacked payloads (byte i of an n-byte buffer
// with key byte ((n mod 10) + i) mod 10).
inline constexpr uint8_t kMessageKey[10] = {0x6B, 0x1D, 0xA4, 0x37, 0xC2, 0x58, 0x9E, 0x05, 0xF1, 0x73};

// --- server list ---
// server.ini is XORed as a whole with these five bytes, repeated from the file's first byte.
inline constexpr std::uint8_t kServerListKey[5] = {0x3E, 0xA9, 0x51, 0xC7, 0x8D};

// --- game-server login ---
// The client constant of the first game-server message; the game server accepts a client by it.
inline constexpr std::uint32_t kGameLoginConstant = 0x51A70C3Du;

// --- sound files ---
// Scrambled WAVE effects: their first 85 bytes are XORed with this key (a file that does not
// begin with "RIFF" is taken as scrambled).
inline constexpr std::uint8_t kWaveScrambleKey = 0xA7;
inline constexpr std::uint32_t kWaveScrambleBytes = 85;

// --- script code table ---
// The boot fills 41 rows of 25 distinct 12-bit codes from a 16-bit linear congruential
// generator: step = state * multiplier + addend (32-bit), the next state its low 16 bits, the
// code its low 12 bits (0 skipped) XORed with the mask. Scripts compare against these codes.
inline constexpr std::uint32_t kScriptCodeSeed = 0x2C61u;
inline constexpr std::uint32_t kScriptCodeMultiplier = 0x41C64E6Du;
inline constexpr std::uint32_t kScriptCodeAddend = 0x3039u;
inline constexpr std::uint32_t kScriptCodeMask = 0x5B3u;

}  // namespace qv::keys
