#pragma once
// Host memory that natives hand to scripts as 32-bit "addresses". A script never sees a real
// pointer: an address is (block number + 1) << 16 | byte offset, so scripts may still step
// through a record by adding to its address, and every access is checked against the block's
// size. Any other address is refused.

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kScriptBlockMaxSize = 0x10000;
inline constexpr uint32_t kScriptBlockSlots = 0xFFFF;

// Registers a block of `size` bytes (at most 64 KiB) and answers its address, 0 when the size
// is too large or the table is full.
uint32_t Script_AddBlock(void* data, uint32_t size);
// Forgets the block that `address` points into.
void Script_RemoveBlock(uint32_t address);
void Script_ClearBlocks();
// Bytes [address, address + count) inside one registered block, or null.
uint8_t* Script_BlockBytes(uint32_t address, uint32_t count);
// Little-endian words and bytes through an address: reads of refused addresses answer 0,
// writes to them change nothing and answer false.
uint32_t Script_ReadBlockWord(uint32_t address);
bool Script_WriteBlockWord(uint32_t address, uint32_t value);
uint8_t Script_ReadBlockByte(uint32_t address);
bool Script_WriteBlockByte(uint32_t address, uint8_t value);
