// Music streamed from a pack archive while the main thread reads other entries of the same
// archive, and with the archives closed before sound shuts down.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/platform/os/audio.h"
#include "engine/platform/os/time.h"
#include "engine/platform/platform.h"
#include "engine/resource/file_layer.h"
#include "engine/resource/pak.h"
#include "engine/sound/sound.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/test_env.h"
#include "tools/pak/pak_tool.h"

namespace {

class ArchiveStream : public ::testing::Test {
 protected:
  void SetUp() override {
    Plat_InitDirectories();
    ASSERT_EQ(Snd_InitStreamSlots(), 1);
    ogg_ = qvtest::MakeOgg(44100, 2, qvtest::TestSignal(2, 44100, 9));
    ref_ = qvtest::DecodeOgg(ogg_);
    for (int i = 0; i < 256; ++i) blob_.push_back(static_cast<char>(i * 7 + 3));
    blob_ = blob_ + blob_ + blob_;
    std::vector<paktool::Entry> entries = {
        {"MUSIC\\THEME.OGG", ogg_, true},
        {"DATA\\STORED.BIN", blob_, true},
        {"DATA\\PACKED.BIN", blob_, false},
    };
    archive_ = dir_.path() / "GAME.PAK";
    ASSERT_EQ(paktool::BuildArchive(archive_.string(), entries, {}), "");
    ASSERT_GE(Pak_MountArchive(qvtest::GamePath(archive_, false).c_str(), kPakModeRead), 0);
    Pak_InstallFileCallbacks();
    ASSERT_EQ(Snd_Init(20, 1, "@:\\", "WAV\\", 0, 8, 6) & 1, 1);
    os::headless::SetAudioCaptureLimit(120u * 44100u);  // the null device keeps nothing unless asked
    os::headless::ClearCapturedAudio();
  }
  void TearDown() override {
    Snd_Shutdown();
    Pak_CloseAllArchives();
  }

  // Reads an entry whole through the file callbacks, as any main-thread reader would.
  std::string ReadWhole(const char* name) {
    PlatFileCallbacks& cb = Plat_FileCallbacks();
    PlatHandle h = cb.open(name, 0);
    if (h == kPlatInvalidHandle) return "";
    std::string out(cb.size(h), '\0');
    cb.seek(h, 17, 0);
    cb.seek(h, 0, 0);
    int32_t got = cb.read(h, out.data(), static_cast<uint32_t>(out.size()));
    cb.close(h);
    out.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return out;
  }

  qvtest::TempDir dir_;
  std::filesystem::path archive_;
  std::string ogg_, blob_;
  std::vector<int16_t> ref_;
};

TEST_F(ArchiveStream, StoredMusicStreamsWhileTheMainThreadReadsTheSameArchive) {
  int32_t ch = Snd_OpenStream("MUSIC\\THEME.OGG", 255, 3, kSndLoop, nullptr);
  ASSERT_EQ(ch, 1);
  // Another thread moves the virtual clock through six seconds, so the refill thread runs
  // freely while this thread keeps reading entries of the same archive.
  std::atomic<bool> done{false};
  std::thread clock([&] {
    for (int i = 0; i < 1500; ++i) {
      os::headless::Advance(4);
      std::this_thread::sleep_for(std::chrono::microseconds(400));
    }
    done = true;
  });
  int reads = 0, wrong = 0;
  while (!done.load()) {
    wrong += ReadWhole("@:\\DATA\\STORED.BIN") != blob_;
    wrong += ReadWhole("@:\\DATA\\PACKED.BIN") != blob_;
    ++reads;
  }
  clock.join();
  EXPECT_GT(reads, 0);
  EXPECT_EQ(wrong, 0);
  Snd_CloseStream(ch);
  auto c = os::headless::CapturedAudio();
  ASSERT_EQ(c.size(), 2u * 44100u * 6u);
  size_t mismatches = 0;
  for (size_t i = 0; i < c.size(); ++i) mismatches += c[i] != ref_[i % ref_.size()];
  EXPECT_EQ(mismatches, 0u);
}

TEST_F(ArchiveStream, ClosingTheArchivesUnderAPlayingStreamIsSafe) {
  int32_t ch = Snd_OpenStream("MUSIC\\THEME.OGG", 255, 3, kSndLoop, nullptr);
  ASSERT_EQ(ch, 1);
  os::headless::RunAudioFor(900);
  // The run's shutdown closes the archives before sound shuts down.
  Pak_CloseAllArchives();
  os::headless::RunAudioFor(4000);
  Snd_Shutdown();
  EXPECT_EQ(Snd_GetStreamBuffer(ch), nullptr);
}

}  // namespace
