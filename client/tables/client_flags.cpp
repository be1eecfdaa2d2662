/*
 * Keeps four separate 32-bit flag words and a 64-byte script bit set as process-wide state.
 * Setting ORs bits in and clearing ANDs them out, so neighbouring bits survive. The script set can
 * also pass through a settings chunk as one block, and the step test at the end reads only its own
 * controller and step list.
 */
#include "client/tables/client_flags.h"

#include <algorithm>
#include <cstring>

std::uint32_t ClientStateFlags = 0;

namespace {
std::uint32_t g_auxFlags = 0;
std::uint32_t g_optionFlags = 0;
std::uint32_t g_worldFlags = 0;
std::uint8_t g_scriptBits[64] = {};
}  // namespace

// Returns the bits passed in, not the resulting word.
std::uint32_t App_SetStateFlags(std::uint32_t bits) {
  ClientStateFlags |= bits;
  return bits;
}
void App_ClearStateFlags(std::uint32_t bits) { ClientStateFlags &= ~bits; }
// The result is the masked word, so it is non-zero as soon as one of several requested bits is
// set.
std::uint32_t App_TestStateFlags(std::uint32_t bits) { return ClientStateFlags & bits; }

void App_SetAuxFlags(std::uint32_t bits) { g_auxFlags |= bits; }
void App_ClearAuxFlags(std::uint32_t bits) { g_auxFlags &= ~bits; }
std::uint32_t App_TestAuxFlags(std::uint32_t bits) { return g_auxFlags & bits; }

std::uint32_t App_GetOptionFlags() { return g_optionFlags; }
void App_SetOptionFlagsWord(std::uint32_t word) { g_optionFlags = word; }
void App_SetOptionFlags(std::uint32_t bits) { g_optionFlags |= bits; }
void App_ClearOptionFlags(std::uint32_t bits) { g_optionFlags &= ~bits; }
std::uint32_t App_TestOptionFlags(std::uint32_t bits) { return g_optionFlags & bits; }

void App_SetWorldFlags(std::uint32_t bits) { g_worldFlags |= bits; }
void App_ClearWorldFlags(std::uint32_t bits) { g_worldFlags &= ~bits; }
std::uint32_t App_TestWorldFlags(std::uint32_t bits) { return g_worldFlags & bits; }

void App_ClearScriptBits() { std::memset(g_scriptBits, 0, sizeof g_scriptBits); }

std::int32_t App_TestScriptBit(std::int32_t n) {
  if (n < 0 || n >= 512) return 0;
  // Lowest bit first within a byte: n = 77 reads byte 9, bit 5.
  return (g_scriptBits[n >> 3] >> (n & 7)) & 1;
}

void App_SetScriptBit(std::int32_t n) {
  if (n < 0 || n >= 512) return;
  g_scriptBits[n >> 3] = static_cast<std::uint8_t>(g_scriptBits[n >> 3] | (1u << (n & 7)));
}

void App_ClearScriptBit(std::int32_t n) {
  if (n < 0 || n >= 512) return;
  g_scriptBits[n >> 3] = static_cast<std::uint8_t>(g_scriptBits[n >> 3] & ~(1u << (n & 7)));
}

std::int32_t App_WriteScriptBitsChunk(PlatHandle file, std::uint32_t tag) {
  return Plat_WriteBlock(file, g_scriptBits, sizeof g_scriptBits, tag, 1);
}

std::int32_t App_ReadScriptBitsChunk(PlatHandle file, std::uint32_t tag) {
  // Reading into a local copy first keeps the current bits intact when the read fails.
  std::uint8_t bits[sizeof g_scriptBits];
  if (!Plat_ReadBlock(file, bits, sizeof bits, tag, 1)) return 0;
  std::memcpy(g_scriptBits, bits, sizeof bits);
  return 1;
}

// Without a controller the answer is 1. With one, it must be enabled and its step listed, so an
// empty step list gives 0.
std::int32_t CControlled::IsActive() const {
  if (!controller_) return 1;
  if (controller_->GetEnabled() == 0) return 0;
  return std::find(steps_.begin(), steps_.end(), controller_->GetStep()) != steps_.end() ? 1 : 0;
}
