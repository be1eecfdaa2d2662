#pragma once
// Heap seam: the process heap with its real block sizes, and the machine's memory figures.

#include <cstddef>
#include <cstdint>

namespace os {

void* Alloc(std::size_t bytes);
// A block of zero bytes; a large one comes from fresh pages that are never written to clear them.
void* AllocZeroed(std::size_t bytes);
void* Realloc(void* block, std::size_t bytes);
void Free(void* block);
// The usable size of a block handed out by Alloc/Realloc (may exceed the request).
std::size_t BlockSize(const void* block);

struct MemoryStatus {
  std::uint32_t totalPhysical, availablePhysical, totalVirtual, availableVirtual;  // saturated
};
MemoryStatus QueryMemory();

}  // namespace os
