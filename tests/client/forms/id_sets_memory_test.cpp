// The id-set file when memory runs out while it is read: the file's own box with its
// out-of-memory line, never a crash. An allocation is made to fail through the program's
// replaceable allocator, counted down from the start of the load.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "client/forms/id_sets.h"
#include "engine/platform/errors.h"
#include "engine/platform/os/dialog.h"
#include "engine/platform/os/text.h"
#include "tests/support/asan.h"

namespace {
// Allocations left before one fails; below zero: none fails.
thread_local long g_idSetAllocsBeforeFailure = -1;
thread_local bool g_idSetAllocFailed = false;
}  // namespace

#ifndef QV_TEST_ASAN
void* operator new(std::size_t n) {
  if (g_idSetAllocsBeforeFailure >= 0 && g_idSetAllocsBeforeFailure-- == 0) {
    g_idSetAllocFailed = true;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

TEST(IdSetMemory, AnAllocationThatFailsWhileReadingShowsTheOutOfMemoryBox) {
#ifdef QV_TEST_ASAN
  GTEST_SKIP() << "the allocator is the address sanitizer's here";
#endif
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qv_idset_memory_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "data");
  {
    std::ofstream out(dir / "data" / "only_param_set2.txt", std::ios::binary);
    for (int key = 1; key <= 2000; ++key) out << key << ":i" << key << "-" << key + 5 << ",m" << key << "\r\n";
  }
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  // Failing at different depths of the read: early, in the middle, late.
  for (const long failAt : {0L, 700L, 3000L}) {
    SCOPED_TRACE(failAt);
    os::headless::ClearBoxes();
    os::headless::SetBoxEcho(false);
    g_idSetAllocFailed = false;
    g_idSetAllocsBeforeFailure = failAt;
    const std::int32_t loaded = ResEdit_LoadIdSets();
    g_idSetAllocsBeforeFailure = -1;
    if (loaded == -1 && !g_idSetAllocFailed) {
      std::filesystem::current_path(old);
      std::filesystem::remove_all(dir);
      GTEST_SKIP() << "no loose data path resolution in this program";
    }
    ASSERT_TRUE(g_idSetAllocFailed);
    ASSERT_EQ(loaded, 1);
    EXPECT_EQ(ResEdit_FindIdSet(1), nullptr) << "a half-read table is not kept";
    const std::int32_t unwound = Plat_SetRecoveryPoint([] { ResEdit_StopForIdSetError(); });
    EXPECT_EQ(unwound, -1);
    ASSERT_EQ(os::headless::Boxes().size(), 1u);
    EXPECT_EQ(os::headless::Boxes()[0].caption, "data/only_param_set2.txt");
    EXPECT_EQ(os::headless::Boxes()[0].text, os::Big5("記憶體不足!"));
  }
  // With memory enough the same file reads whole.
  EXPECT_EQ(ResEdit_LoadIdSets(), 0);
  EXPECT_NE(ResEdit_FindIdSet(2000), nullptr);
  ResEdit_ClearIdSets();
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}

}  // namespace
