#include "engine/platform/zeroed_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace {

bool AllZero(const plat::ZeroedPages& p) {
  const auto* b = static_cast<const std::uint8_t*>(p.data());
  for (std::size_t i = 0; i < p.size(); ++i)
    if (b[i] != 0) return false;
  return true;
}

void Scribble(plat::ZeroedPages& p) {
  auto* b = static_cast<std::uint8_t*>(p.data());
  for (std::size_t i = 0; i < p.size(); i += 97) b[i] = static_cast<std::uint8_t>(i | 1);
  b[p.size() - 1] = 0xAA;
}

// Blocks below a page, of odd sizes, above the size that takes huge pages, and with tails below
// and above the half huge page that gets one of its own: each starts zero,
// is zero again after a clear, keeps its bytes until then, and is 64-byte aligned.
// Sparse blocks (small pages whatever their size) behave the same.
TEST(ZeroedPages, StartZeroAndClearToZeroAtEverySize) {
  for (auto use : {plat::ZeroedPages::Use::kDense, plat::ZeroedPages::Use::kSparse})
  for (std::size_t bytes : {std::size_t{1}, std::size_t{4095}, std::size_t{4097}, std::size_t{960000},
                            std::size_t{1} << 20, std::size_t{5} << 19, (std::size_t{3} << 20) + 123,
                            std::size_t{7} << 19}) {
    SCOPED_TRACE(bytes);
    SCOPED_TRACE(use == plat::ZeroedPages::Use::kSparse ? "sparse" : "dense");
    plat::ZeroedPages p;
    ASSERT_TRUE(p.Allocate(bytes, use));
    ASSERT_EQ(p.size(), bytes);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p.data()) % 64, 0u);
    EXPECT_TRUE(AllZero(p));
    Scribble(p);
    EXPECT_FALSE(AllZero(p));
    EXPECT_EQ(static_cast<const std::uint8_t*>(p.data())[bytes - 1], 0xAA);
    p.Clear();
    EXPECT_TRUE(AllZero(p));
    Scribble(p);
    p.Clear();
    EXPECT_TRUE(AllZero(p));
  }
}

TEST(ZeroedPages, ReallocateMoveAndFree) {
  plat::ZeroedPages p;
  EXPECT_FALSE(p.Allocate(0));
  EXPECT_EQ(p.data(), nullptr);
  ASSERT_TRUE(p.Allocate(5000));
  Scribble(p);
  ASSERT_TRUE(p.Allocate(2 << 20));  // a new block is zero again
  EXPECT_TRUE(AllZero(p));
  Scribble(p);
  plat::ZeroedPages q = std::move(p);
  EXPECT_EQ(p.data(), nullptr);
  EXPECT_EQ(p.size(), 0u);
  EXPECT_EQ(q.size(), std::size_t{2} << 20);
  EXPECT_EQ(static_cast<const std::uint8_t*>(q.data())[(2 << 20) - 1], 0xAA);
  q.Clear();
  EXPECT_TRUE(AllZero(q));
  q.Free();
  EXPECT_EQ(q.data(), nullptr);
  q.Clear();  // nothing to clear
}

}  // namespace
