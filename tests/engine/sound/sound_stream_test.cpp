/*
 * Plays generated Ogg files through the streaming half of the sound engine on a headless audio
 * device and compares the captured samples, cursors and reported positions with independently
 * decoded data. The fixture starts the stream slots and the engine before each test, and its
 * teardown shuts them down and checks that the refill thread has ended and no file stays open.
 * Most tests move a virtual clock with RunAudioFor, so elapsed time is exact and sample counts can
 * be compared for equality. The last test moves the clock from a second thread instead, so refills
 * overlap with channel changes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "engine/platform/os/audio.h"
#include "engine/platform/os/time.h"
#include "engine/platform/platform.h"
#include "engine/sound/sound.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/test_env.h"

namespace {

using qvtest::TestSignal;

// Stores the bits of the double in the first eight bytes, lowest byte first, and leaves the rest
// zero. 12.5 has the bits 0x4029000000000000, so bytes[7] is 0x40, bytes[6] is 0x29 and the others
// are 0.
MusicResumeRecord At(double seconds) {
  MusicResumeRecord r{};
  uint64_t bits;
  std::memcpy(&bits, &seconds, 8);
  for (int i = 0; i < 8; ++i) r.bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  return r;
}

double SecondsOf(const MusicResumeRecord* r) {
  uint64_t bits = 0;
  // Runs from the highest byte down, so that byte 0 ends in the lowest bits; this undoes At.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | r->bytes[i];
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

class Streams : public ::testing::Test {
 protected:
  // Encoding is done once for the whole suite; each test writes the same two images into its own
  // temporary directory.
  static void SetUpTestSuite() {
    shortOgg_ = new std::string(qvtest::MakeOgg(44100, 2, TestSignal(2, 22050, 3)));  // half a second
    longOgg_ = new std::string(qvtest::MakeOgg(11025, 1, TestSignal(1, 11025 * 20, 4), 0.0f));  // 20 s
  }
  static void TearDownTestSuite() {
    delete shortOgg_;
    delete longOgg_;
  }
  void SetUp() override {
    Plat_InitDirectories();
    ASSERT_EQ(Snd_InitStreamSlots(), 1);
    dir_.Write("MUSIC/SHORT.OGG", *shortOgg_);
    dir_.Write("MUSIC/LONG.OGG", *longOgg_);
    dir_.Write("MUSIC/BROKEN.OGG", "OggS but not really a stream at all");
    base_ = qvtest::GamePath(dir_.path(), true);
    ASSERT_EQ(Snd_Init(20, 1, base_.c_str(), "WAV\\", 0, 8, 6) & 1, 1);
    // Counted after Snd_Init, so files the engine itself holds open belong to the baseline and
    // later differences come from the streams.
    files_ = Plat_GetOpenFileCount();
    os::headless::SetAudioCaptureLimit(120u * 44100u);  // the null device keeps nothing unless asked
    os::headless::ClearCapturedAudio();
  }
  void TearDown() override {
    // Also runs after a test that has already shut the engine down, so a second Snd_Shutdown has
    // to be harmless.
    Snd_Shutdown();
    EXPECT_EQ(SoundFlags.load() & kSndThreadRunning, 0u) << "shutdown waits for the refill thread";
    EXPECT_FALSE(Snd_RefillThreadStarted());
    EXPECT_EQ(Plat_GetOpenFileCount(), files_) << "every stream file closed";
  }

  static std::string* shortOgg_;
  static std::string* longOgg_;
  qvtest::TempDir dir_;
  std::string base_;
  int32_t files_ = 0;
};

std::string* Streams::shortOgg_ = nullptr;
std::string* Streams::longOgg_ = nullptr;

TEST_F(Streams, LoopingStreamPlaysTheDecodedStreamOverAndOver) {
  auto ref = qvtest::DecodeOgg(*shortOgg_);
  ASSERT_EQ(ref.size(), 2u * 22050u);
  int32_t ch = Snd_OpenStream("MUSIC\\SHORT.OGG", 255, 3, kSndLoop, nullptr);
  ASSERT_EQ(ch, 1);
  EXPECT_TRUE(Snd_RefillThreadStarted());
  os::headless::RunAudioFor(7000);  // fourteen loops, the 3-second buffer refilled many times
  auto c = os::headless::CapturedAudio();
  ASSERT_EQ(c.size(), 2u * 44100u * 7u);
  size_t mismatches = 0;
  // Sample i must equal sample i % 44100 of one decoded pass, because 22050 stereo frames are
  // 44100 samples. Exact equality also means that level 255 leaves the samples unscaled and that
  // no gap appears where the stream wraps.
  for (size_t i = 0; i < c.size(); ++i) mismatches += c[i] != ref[i % ref.size()];
  EXPECT_EQ(mismatches, 0u);
  Snd_CloseStream(ch);
  EXPECT_EQ(Snd_GetStreamBuffer(ch), nullptr);
}

TEST_F(Streams, NonLoopingStreamEndsInSilence) {
  auto ref = qvtest::DecodeOgg(*shortOgg_);
  int32_t ch = Snd_OpenStream("MUSIC\\SHORT.OGG", 255, 3, 0, nullptr);
  ASSERT_EQ(ch, 1);
  os::headless::RunAudioFor(5000);
  auto c = os::headless::CapturedAudio();
  ASSERT_EQ(c.size(), 2u * 44100u * 5u);
  EXPECT_TRUE(std::equal(ref.begin(), ref.end(), c.begin()));
  for (size_t i = ref.size(); i < c.size(); ++i) ASSERT_EQ(c[i], 0) << i;
  uint32_t status = 0;
  os::GetAudioStatus(Snd_GetStreamBuffer(ch), &status);
  // The device buffer loops even though the stream was opened without kSndLoop; the end of the
  // stream shows as silence in the buffer, not as a stopped buffer.
  EXPECT_EQ(status, os::kAudioPlaying | os::kAudioLooping) << "keeps playing silence until closed";
  EXPECT_NEAR(Snd_GetStreamSeconds(ch, 0), 0.5, 1e-9);
  EXPECT_NEAR(Snd_GetStreamSeconds(ch, 1), 0.0, 1e-9);
}

TEST_F(Streams, ResumePositionAndTheReportedPositionOnClose) {
  MusicResumeRecord from = At(12.5);
  int32_t ch = Snd_OpenStream("MUSIC\\LONG.OGG", 200, 3, kSndLoop, &from);
  ASSERT_EQ(ch, 1);
  EXPECT_NEAR(Snd_StreamTellSeconds(0), 15.5, 0.2) << "the buffer is filled three seconds ahead";
  os::headless::RunAudioFor(3000);
  const MusicResumeRecord* r = Snd_CloseStream(ch);
  // The closing position is how far the file has been decoded, not what was last heard: 12.5 + 3
  // seconds of filled buffer + 3 seconds played gives 18.5, while the listener has reached about
  // 15.5.
  EXPECT_NEAR(SecondsOf(r), 18.5, 0.2);
  for (int i = 8; i < 36; ++i) EXPECT_EQ(r->bytes[i], 0);
  EXPECT_EQ(SecondsOf(Snd_CloseStream(ch)), 0.0) << "closing a free channel reports 0";
}

TEST_F(Streams, ResumedStreamStartsWhereTheRecordSays) {
  auto ref = qvtest::DecodeOgg(*shortOgg_);
  MusicResumeRecord from = At(0.25);
  int32_t ch = Snd_OpenStream("MUSIC\\SHORT.OGG", 255, 3, 0, &from);
  ASSERT_EQ(ch, 1);
  os::headless::RunAudioFor(200);
  auto c = os::headless::CapturedAudio();
  // 0.25 s at 44100 Hz is 11025 frames, and two channels make that 22050 samples into the
  // reference.
  size_t offset = 2 * 11025;
  size_t same = 0;
  for (size_t i = 0; i < 2000; ++i) same += c[i] == ref[offset + i];
  // Up to 99 of the 2000 samples may differ, so this checks the starting place and not bit-exact
  // output after a seek.
  EXPECT_GT(same, 1900u);
}

TEST_F(Streams, LevelZeroPausesAndALaterLevelResumesWhereItStopped) {
  int32_t ch = Snd_OpenStream("MUSIC\\LONG.OGG", 200, 3, kSndLoop, nullptr);
  ASSERT_EQ(ch, 1);
  os::headless::RunAudioFor(1000);
  Snd_SetStreamVolume(ch, 0);
  EXPECT_TRUE(Snd_GetStreamState(ch) & kStreamPaused);
  uint32_t paused = 0;
  os::GetAudioCursor(Snd_GetStreamBuffer(ch), &paused);
  // The cursor counts bytes at the stream's own rate: one second of 11025 Hz mono at two bytes a
  // sample is 22050, whatever the rate of the captured output.
  EXPECT_EQ(paused, 11025u * 2u);
  os::headless::ClearCapturedAudio();
  os::headless::RunAudioFor(2000);
  for (int16_t v : os::headless::CapturedAudio()) ASSERT_EQ(v, 0);
  // Pausing again or resuming at level 0 changes nothing.
  EXPECT_EQ(Snd_PauseStream(ch), paused);
  // A resume alone must not wake a stream whose level is 0; the level has to rise first.
  Snd_ResumeStream(ch);
  EXPECT_TRUE(Snd_GetStreamState(ch) & kStreamPaused);
  Snd_SetStreamVolume(ch, 200);
  EXPECT_FALSE(Snd_GetStreamState(ch) & kStreamPaused);
  EXPECT_EQ(Snd_GetStreamState(ch) & kStreamHeld, 0u);
  // Starts at a value different from the expected 22050, so a call that writes nothing cannot
  // pass.
  uint32_t cursor = 1;
  os::GetAudioCursor(Snd_GetStreamBuffer(ch), &cursor);
  EXPECT_EQ(cursor, paused);
  int32_t volume = 0;
  os::GetAudioVolume(Snd_GetStreamBuffer(ch), &volume);
  EXPECT_EQ(volume, Snd_LevelToVolume(200));
}

TEST_F(Streams, OpenedAtLevelZeroIsPausedAtOnce) {
  int32_t ch = Snd_OpenStream("MUSIC\\LONG.OGG", 0, 3, kSndLoop, nullptr);
  ASSERT_EQ(ch, 1);
  EXPECT_TRUE(Snd_GetStreamState(ch) & kStreamPaused);
  Snd_SetStreamVolume(ch, 255);
  // The buffer was filled with silence; the stream is heard once the refills behind the
  // play cursor come round, after one buffer length.
  os::headless::RunAudioFor(4000);
  auto c = os::headless::CapturedAudio();
  ASSERT_EQ(c.size(), 4u * 44100u * 2u);
  size_t firstSound = 0;
  while (firstSound < c.size() && c[firstSound] == 0) ++firstSound;
  // Captured samples are interleaved stereo, so halving the index gives frames: 3 seconds are
  // 132300 frames, with a tolerance of 4.
  EXPECT_NEAR(static_cast<double>(firstSound / 2), 3.0 * 44100, 4.0);  // interpolation reaches back 3 frames
}

TEST_F(Streams, ThreeOrdinaryChannelsAndTheFourthOnlyOnRequest) {
  EXPECT_EQ(Snd_OpenStream("MUSIC\\SHORT.OGG", 100, 1, 0, nullptr), 1);
  EXPECT_EQ(Snd_OpenStream("MUSIC\\SHORT.OGG", 100, 1, 0, nullptr), 2);
  EXPECT_EQ(Snd_OpenStream("MUSIC\\SHORT.OGG", 100, 1, 0, nullptr), 3);
  // Channel 4 is still free here, yet an ordinary open returns 0 instead of taking it.
  EXPECT_EQ(Snd_OpenStream("MUSIC\\SHORT.OGG", 100, 1, 0, nullptr), 0);
  EXPECT_EQ(Snd_OpenStream("MUSIC\\SHORT.OGG", 100, 1, kSndStreamChannel4, nullptr), 4);
  EXPECT_EQ(Snd_OpenStream("MUSIC\\SHORT.OGG", 100, 1, kSndStreamChannel4, nullptr), 0);
  // The half-second streams have run out by now, but their channels stay open playing silence, so
  // they can still be paused and resumed.
  os::headless::RunAudioFor(1000);
  Snd_PauseAllStreams();
  for (int c = 1; c <= 4; ++c) EXPECT_TRUE(Snd_GetStreamState(c) & kStreamPaused) << c;
  Snd_ResumeAllStreams();
  for (int c = 1; c <= 4; ++c) EXPECT_FALSE(Snd_GetStreamState(c) & kStreamPaused) << c;
  Snd_CloseAllStreams();
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(Snd_GetStreamBuffer(c), nullptr) << c;
}

TEST_F(Streams, FilesThatCannotStreamLeaveTheChannelFreeAndNoHandleOpen) {
  EXPECT_EQ(Snd_OpenStream("MUSIC\\MISSING.OGG", 100, 3, 0, nullptr), 0);
  // The file begins with the Ogg page mark, so failure comes after it was opened; the handle count
  // below shows that this path closes it too.
  EXPECT_EQ(Snd_OpenStream("MUSIC\\BROKEN.OGG", 100, 3, 0, nullptr), 0);
  EXPECT_EQ(Snd_OpenStream("MUSIC\\SHORT.OGG", 100, 0, 0, nullptr), 0) << "no buffer of 0 seconds";
  EXPECT_EQ(Snd_OpenStream(nullptr, 100, 3, 0, nullptr), 0);
  EXPECT_EQ(Snd_GetStreamBuffer(1), nullptr);
  EXPECT_EQ(Plat_GetOpenFileCount(), files_);
}

TEST_F(Streams, FormatQueriesOnFilesThatAreNotOggCloseThem) {
  dir_.Write("MUSIC/PLAIN.TXT", "not a sound at all, only words");
  // Repeated so that a handle leaked on each call would add up in the count below.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Snd_GetSoundSeconds("MUSIC\\PLAIN.TXT"), 0);
    EXPECT_EQ(Snd_GetSoundSeconds("MUSIC\\BROKEN.OGG"), 0);
    EXPECT_EQ(Snd_StartSilentBuffer("MUSIC\\PLAIN.TXT"), 0);
  }
  EXPECT_EQ(Plat_GetOpenFileCount(), files_);
  EXPECT_EQ(Snd_GetSoundSeconds("MUSIC\\LONG.OGG"), 20);
  EXPECT_EQ(Plat_GetOpenFileCount(), files_);
}

TEST_F(Streams, ShutdownWhileStreamingStopsTheThreadFirst) {
  ASSERT_EQ(Snd_OpenStream("MUSIC\\LONG.OGG", 200, 3, kSndLoop, nullptr), 1);
  ASSERT_EQ(Snd_OpenStream("MUSIC\\SHORT.OGG", 200, 3, kSndLoop, nullptr), 2);
  os::headless::RunAudioFor(600);
  Snd_Shutdown();
  // The whole flag word must be zero, not just the thread bit that the teardown checks.
  EXPECT_EQ(SoundFlags.load(), 0u);
  EXPECT_EQ(Snd_GetStreamBuffer(1), nullptr);
  EXPECT_EQ(Snd_GetStreamBuffer(2), nullptr);
}

// The refill thread runs freely here (another thread moves the virtual clock) while the
// main thread opens, pauses, resumes and closes streams under it.
TEST_F(Streams, MainThreadAndRefillThreadNeverShareAChannel) {
  std::atomic<bool> stop{false};
  std::thread clock([&] {
    while (!stop.load()) {
      os::headless::Advance(7);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  });
  for (int round = 0; round < 60; ++round) {
    int32_t a = Snd_OpenStream("MUSIC\\SHORT.OGG", 200, 1, kSndLoop, nullptr);
    int32_t b = Snd_OpenStream("MUSIC\\LONG.OGG", 150, 1, kSndLoop, nullptr);
    // Both channels must be free again from the round before; with three ordinary channels, a
    // close that failed to release one would soon make these opens return 0.
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Snd_SetStreamVolume(a, 0);
    Snd_SetStreamVolume(a, 90);
    Snd_PauseAllStreams();
    Snd_ResumeAllStreams();
    // Even rounds close b first and odd rounds close a first, so each order is tried 30 times
    // against the running refill thread.
    Snd_CloseStream(round % 2 ? a : b);
    Snd_CloseStream(round % 2 ? b : a);
  }
  // Set before the join, because the clock thread loops until it sees the flag.
  stop = true;
  clock.join();
}

}  // namespace
