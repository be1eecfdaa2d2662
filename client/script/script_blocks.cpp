/*
 * Keeps a table of host memory blocks and turns script addresses into checked pointers. The word
 * and byte accessors go through Script_BlockBytes, which holds the range test. The table stores
 * the pointer only and frees nothing, so the memory must outlive its entry.
 */
#include "client/script/script_blocks.h"

#include <cstring>
#include <vector>

namespace {

struct Block {
  uint8_t* data = nullptr;
  uint32_t size = 0;
};
std::vector<Block> g_blocks;  // index = block number

}  // namespace

uint32_t Script_AddBlock(void* data, uint32_t size) {
  if (data == nullptr || size > kScriptBlockMaxSize) return 0;
  size_t slot = 0;
  while (slot < g_blocks.size() && g_blocks[slot].data) ++slot;
  if (slot >= kScriptBlockSlots) return 0;
  if (slot == g_blocks.size()) g_blocks.emplace_back();
  g_blocks[slot] = Block{static_cast<uint8_t*>(data), size};
  // Slot 0 gives 0x00010000 and slot 2 gives 0x00030000. Numbering from 1 keeps 0 free to mean
  // failure.
  return static_cast<uint32_t>(slot + 1) << 16;
}

void Script_RemoveBlock(uint32_t address) {
  size_t slot = (address >> 16);
  if (slot == 0 || slot > g_blocks.size()) return;
  g_blocks[slot - 1] = Block{};
}

void Script_ClearBlocks() { g_blocks.clear(); }

uint8_t* Script_BlockBytes(uint32_t address, uint32_t count) {
  size_t slot = address >> 16;
  uint32_t offset = address & 0xFFFF;
  if (slot == 0 || slot > g_blocks.size()) return nullptr;
  const Block& b = g_blocks[slot - 1];
  // The sum is made in 64 bits because offset 0x10 plus count 0xFFFFFFF0 would wrap to 0 in 32
  // bits and pass.
  if (!b.data || static_cast<uint64_t>(offset) + count > b.size) return nullptr;
  return b.data + offset;
}

uint32_t Script_ReadBlockWord(uint32_t address) {
  uint32_t v = 0;
  if (const uint8_t* p = Script_BlockBytes(address, 4)) std::memcpy(&v, p, 4);
  return v;
}

bool Script_WriteBlockWord(uint32_t address, uint32_t value) {
  uint8_t* p = Script_BlockBytes(address, 4);
  if (!p) return false;
  std::memcpy(p, &value, 4);
  return true;
}

uint8_t Script_ReadBlockByte(uint32_t address) {
  const uint8_t* p = Script_BlockBytes(address, 1);
  return p ? *p : 0;
}

bool Script_WriteBlockByte(uint32_t address, uint8_t value) {
  uint8_t* p = Script_BlockBytes(address, 1);
  if (!p) return false;
  *p = value;
  return true;
}
