#include "engine/platform/os/mem.h"

#include <malloc.h>
#include <sys/sysinfo.h>

#include <cstdlib>

namespace os {
namespace {
std::uint32_t Saturate(unsigned long long v) {
  return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v);
}
}  // namespace

void* Alloc(std::size_t bytes) { return std::malloc(bytes ? bytes : 1); }
void* AllocZeroed(std::size_t bytes) { return std::calloc(1, bytes ? bytes : 1); }
void* Realloc(void* block, std::size_t bytes) { return std::realloc(block, bytes ? bytes : 1); }
void Free(void* block) { std::free(block); }
std::size_t BlockSize(const void* block) {
  return block ? malloc_usable_size(const_cast<void*>(block)) : 0;
}

MemoryStatus QueryMemory() {
  MemoryStatus s{};
  struct sysinfo si {};
  if (sysinfo(&si) == 0) {
    unsigned long long unit = si.mem_unit ? si.mem_unit : 1;
    s.totalPhysical = Saturate(si.totalram * unit);
    s.availablePhysical = Saturate((si.freeram + si.bufferram) * unit);
    s.totalVirtual = Saturate((si.totalram + si.totalswap) * unit);
    s.availableVirtual = Saturate((si.freeram + si.bufferram + si.freeswap) * unit);
  }
  return s;
}

}  // namespace os
