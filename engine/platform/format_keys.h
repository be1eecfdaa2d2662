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

// --- frames and messages ---

// --- server list ---

// --- sound files ---

}  // namespace qv::keys
