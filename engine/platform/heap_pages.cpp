#include "engine/platform/heap_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define QV_FOREIGN_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QV_FOREIGN_HEAP 1
#endif

namespace plat {

#if defined(__GLIBC__) && !defined(QV_FOREIGN_HEAP)
namespace {
// The stretch marked for huge pages, [from, to); empty when there is none.
std::uintptr_t g_hugeFrom = 0;
std::uintptr_t g_hugeTo = 0;
}  // namespace
#endif

bool UseHugePagesForHeap(std::size_t reserveBytes) {
#if defined(__GLIBC__) && !defined(QV_FOREIGN_HEAP) && defined(MADV_HUGEPAGE) && defined(M_TOP_PAD)
  static bool done = false;
  if (done || reserveBytes == 0) return false;
  done = true;
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  // Blocks below 4 MB stay in the heap instead of getting a mapping of their own (which would
  // be faulted in 4 KB at a time); larger ones keep their own mapping, whose untouched pages
  // cost nothing (a big zeroed table is used sparsely; in the heap, zeroing it would touch it
  // whole). The heap grows by the whole stretch at once, and freeing never gives the stretch
  // back (a new one would lose the huge-page mark).
  if (mallopt(M_MMAP_THRESHOLD, 4 << 20) == 0) return false;
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(reserveBytes > (std::size_t{1} << 30) ? (std::size_t{1} << 30) : reserveBytes * 2));
  mallopt(M_TOP_PAD, static_cast<int>(reserveBytes > (std::size_t{1} << 30) ? (std::size_t{1} << 30) : reserveBytes));
  const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
  // A block bigger than what is left at the heap's top makes the heap grow now, by it and the pad.
  void* probe = std::malloc(256 << 10);
  const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
  const std::uintptr_t from = (before + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t to = after & ~(kHuge - 1);
  if (probe == nullptr || before == static_cast<std::uintptr_t>(-1) || after <= before || to <= from ||
      madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) != 0) {
    std::free(probe);
    return false;
  }
  g_hugeFrom = from;
  g_hugeTo = to;
  // The heap's free top began where the probe is, below the first huge page: the next megabyte
  // or so of blocks would land on small pages there, a fault per 4 KB. The probe, stretched in
  // place to end where the huge pages begin and kept for good, fills that stretch; its pages
  // are never touched, so it holds no memory.
  const std::uintptr_t top = reinterpret_cast<std::uintptr_t>(probe) - 2 * sizeof(std::size_t);
  if (from > top + (64 << 10)) {
    if (std::realloc(probe, from - top - sizeof(std::size_t)) == nullptr) std::free(probe);
  } else {
    std::free(probe);
  }
  return true;
#else
  (void)reserveBytes;
  return false;
#endif
}

void ReturnFreeHeapPages() {
#if defined(__GLIBC__) && !defined(QV_FOREIGN_HEAP)
#if defined(MADV_NOHUGEPAGE)
  if (g_hugeTo > g_hugeFrom) {
    madvise(reinterpret_cast<void*>(g_hugeFrom), g_hugeTo - g_hugeFrom, MADV_NOHUGEPAGE);
    g_hugeFrom = g_hugeTo = 0;
  }
#endif
  // Hands back every whole free page of the heap, splitting the huge pages they lie in.
  malloc_trim(0);
#endif
}

}  // namespace plat

// Batched with other files (unity build), the helper macros must not reach them.
#undef QV_FOREIGN_HEAP
