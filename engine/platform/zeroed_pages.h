#pragma once
// A large block that starts as all zero bytes and is cleared again by handing its pages back to
// the system. Its pages cost nothing until they are first written, and a clear costs only the
// pages written since: the start-up and the resets of the engine's big tables (the draw list,
// the object records, the world-character slots) take time by what was used of them, not by
// their size. Where the system cannot map the block, the heap and a full clear do the same.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace plat {

class ZeroedPages {
 public:
  ZeroedPages() = default;
  ZeroedPages(const ZeroedPages&) = delete;
  ZeroedPages& operator=(const ZeroedPages&) = delete;
  ZeroedPages(ZeroedPages&& o) noexcept { *this = static_cast<ZeroedPages&&>(o); }
  ZeroedPages& operator=(ZeroedPages&& o) noexcept {
    if (this != &o) {
      Free();
      data_ = o.data_;
      size_ = o.size_;
      mapped_ = o.mapped_;
      o.data_ = nullptr;
      o.size_ = o.mapped_ = 0;
    }
    return *this;
  }
  ~ZeroedPages() { Free(); }

  // How the block will be used: `kDense` blocks are mostly written (pictures, colour tables),
  // `kSparse` ones are big index tables of which a few scattered entries are ever touched, and
  // `kFront` ones are sized for the most they may ever hold and used from the front by what
  // they hold (the draw list, the object records): on huge pages these would hold their whole
  // size in memory while a frame uses a few megabytes of it.
  enum class Use { kDense, kSparse, kFront };

  // Replaces the block by `bytes` zero bytes, 64-byte aligned; false (and no block) when the
  // memory cannot be had.
  bool Allocate(std::size_t bytes, Use use = Use::kDense) {
    Free();
    if (bytes == 0) return false;
    const long page = sysconf(_SC_PAGESIZE);
    const std::size_t unit = page > 0 ? static_cast<std::size_t>(page) : 4096;
    // Dense blocks of 1 MB or more are laid on 2 MB boundaries and asked to be backed by
    // huge pages: a first touch then costs one fault per 2 MB instead of one per page, which on
    // a virtual machine is most of the cost of using a large block at all. A sparse block keeps
    // small pages: a touched entry should not bring in (and zero) the 2 MB around it.
    // A tail of less than half a huge page stays on small pages, so a 2.2 MB table does not
    // hold 4 MB; a larger tail gets a huge page of its own: a 960 KB screen then holds 2 MB but
    // costs one fault where it took 235, each a trip to the host on a virtual machine.
    const std::size_t wholeHuge = bytes / kHugePage * kHugePage;
    const std::size_t hugeBytes =
        use != Use::kDense ? 0 : wholeHuge + (bytes - wholeHuge >= kHugePage / 2 ? kHugePage : 0);
    const bool huge = hugeBytes != 0;
    const std::size_t mapped = std::max((bytes + unit - 1) / unit * unit, hugeBytes);
    const std::size_t reserve = huge ? mapped + kHugePage : mapped;
    void* p = mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) {
      auto* base = static_cast<unsigned char*>(p);
      if (huge) {
        // Keep the aligned part; give back what lies before and after it.
        const std::size_t lead = (kHugePage - reinterpret_cast<std::uintptr_t>(base) % kHugePage) % kHugePage;
        if (lead != 0) munmap(base, lead);
        if (reserve - lead - mapped != 0) munmap(base + lead + mapped, reserve - lead - mapped);
        base += lead;
#ifdef MADV_HUGEPAGE
        madvise(base, hugeBytes, MADV_HUGEPAGE);  // a hint: without it the block is the same
#endif
      }
#ifdef MADV_NOHUGEPAGE
      if (use != Use::kDense) madvise(base, mapped, MADV_NOHUGEPAGE);  // also where huge pages are the default
#endif
      data_ = base;
      mapped_ = mapped;
    } else {
      data_ = std::aligned_alloc(64, (bytes + 63) / 64 * 64);
      if (data_ == nullptr) return false;
      std::memset(data_, 0, bytes);
    }
    size_ = bytes;
    return true;
  }

  void Free() {
    if (data_ != nullptr) {
      if (mapped_ != 0) {
        munmap(data_, mapped_);
      } else {
        std::free(data_);
      }
    }
    data_ = nullptr;
    size_ = mapped_ = 0;
  }

  // Every byte zero again.
  void Clear() {
    if (data_ == nullptr) return;
    if (mapped_ != 0 && madvise(data_, mapped_, MADV_DONTNEED) == 0) return;
    std::memset(data_, 0, size_);
  }

  void* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
  void* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;  // 0 when the block came from the heap
};

}  // namespace plat
