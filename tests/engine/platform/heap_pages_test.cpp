#include "engine/platform/heap_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool AllZero(const void* p, std::size_t n) {
  const auto* b = static_cast<const std::uint8_t*>(p);
  for (std::size_t i = 0; i < n; ++i)
    if (b[i] != 0) return false;
  return true;
}

// Whatever the system grants, the heap keeps its promises afterwards: zeroed blocks are zero
// (also where freed, scribbled memory is handed out again), contents survive a move, and a
// second call changes nothing. Handing the free pages back (as the client does on entering the
// world, a block kept across it) changes none of that either.
TEST(HeapPages, TheHeapKeepsItsPromisesAfterTheSwitch) {
  plat::UseHugePagesForHeap(std::size_t{8} << 20);
  EXPECT_FALSE(plat::UseHugePagesForHeap(std::size_t{8} << 20));
  const std::size_t sizes[] = {24, 4096, 200 << 10, 1 << 20, 3 << 20, 6 << 20, 40 << 20};
  std::vector<std::uint8_t> kept(300 << 10, 0x3C);
  for (int round = 0; round < 4; ++round) {
    if (round == 2) {
      plat::ReturnFreeHeapPages();
      plat::ReturnFreeHeapPages();  // twice: nothing left to give
      EXPECT_EQ(kept.front(), 0x3C);
      EXPECT_EQ(kept.back(), 0x3C);
    }
    std::vector<void*> dirty;
    for (std::size_t n : sizes) {
      void* p = std::malloc(n);
      ASSERT_NE(p, nullptr);
      std::memset(p, 0xA5, n);
      dirty.push_back(p);
    }
    for (void* p : dirty) std::free(p);
    for (std::size_t n : sizes) {
      SCOPED_TRACE(n);
      void* p = std::calloc(n, 1);
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(AllZero(p, n));
      std::memset(p, 0x5A, n);
      auto* q = static_cast<std::uint8_t*>(std::realloc(p, n * 2 + 1));
      ASSERT_NE(q, nullptr);
      EXPECT_EQ(q[0], 0x5A);
      EXPECT_EQ(q[n - 1], 0x5A);
      std::free(q);
    }
  }
}

}  // namespace
