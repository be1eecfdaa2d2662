#pragma once
// A fresh sample game directory (without fonts) made current for tests that run boot steps in
// their own process; the working directory, the boot's state and the archives are put back after.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "client/shell/boot.h"
#include "engine/platform/platform.h"
#include "engine/resource/pak.h"
#include "tests/support/test_env.h"
#include "tools/samplegame/sample_game.h"

namespace qvtest {

// Fills `directory` (made when missing) with a copy of the sample game `options` make, as
// samplegame::WriteSampleGame would write it. The game is written once per test program build
// and options into the build tree and shared by the program's processes: ctest runs each case
// in a process of its own, and writing the game was most of those tests' time (seconds under
// the sanitizers). Empty on success, else the reason.
std::string CopySampleGame(const std::string& directory, const samplegame::Options& options);

class SampleGameInProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::filesystem::current_path();
    samplegame::Options o;
    o.withFonts = false;
    ASSERT_EQ(CopySampleGame(tmp_.str(), o), "");
    std::filesystem::current_path(tmp_.path());
    Plat_InitDirectories();
    Boot_ResetForTests();
  }
  void TearDown() override {
    Pak_CloseAllArchives();
    Boot_ResetForTests();
    std::filesystem::current_path(saved_);
    Plat_InitDirectories();
  }
  TempDir tmp_;
  std::filesystem::path saved_;
};

}  // namespace qvtest
