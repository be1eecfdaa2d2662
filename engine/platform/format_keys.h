#pragma once
// Scramble keys and masks of the game's file and wire formats, shared by the client, the
// tools and the test peer. They are formats, not security: nothing decides access by them.
// Each area adds its own constants in its own section below.

#include <cstdint>

namespace qv::keys {

// --- packed blocks ---

// --- pack archives ---

// --- frames and messages ---

// --- server list ---

// --- sound files ---

}  // namespace qv::keys
