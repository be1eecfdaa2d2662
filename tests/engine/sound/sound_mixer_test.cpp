/*
 * Checks the software mixer directly, without the sound layer on top. Each test fills buffers with
 * known samples, starts them, moves the virtual clock with Advance and compares the captured
 * output with what the arithmetic predicts. The device runs at 44100 Hz, so 10 ms is 441 frames,
 * and the capture is interleaved stereo, so it holds two samples per frame. Clearing the capture
 * does not stop playing buffers, which lets a test change a setting and look only at the output
 * that follows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/platform/os/audio.h"
#include "engine/platform/os/time.h"
#include "tests/support/sound_fixtures.h"

namespace {

// The device is opened and closed around each test, so buffers made in one test are not meant to
// be used in another.
class Mixer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(os::OpenAudio(44100));
    os::headless::SetAudioCaptureLimit(120u * 44100u);  // the null device keeps nothing unless asked
    os::headless::ClearCapturedAudio();
  }
  void TearDown() override { os::CloseAudio(); }

  // Builds a buffer holding exactly pcm. The caps argument decides which later calls work: volume
  // and pan changes are refused on a buffer made without the matching capability.
  os::AudioBuffer* Make(const std::vector<int16_t>& pcm, int channels, uint32_t caps, int rate = 44100) {
    auto bytes = qvtest::Pcm16Bytes(pcm);
    os::AudioBuffer* b =
        os::CreateAudioBuffer(os::PcmFormat{rate, channels, 16}, static_cast<uint32_t>(bytes.size()), caps);
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns a pointer.
    EXPECT_NE(b, nullptr);
    void *p1, *p2;
    uint32_t n1, n2;
    // A lock that starts at 0 and covers the whole buffer cannot wrap, so the first region holds
    // all the bytes and copying n1 of them is enough.
    EXPECT_TRUE(os::LockAudioBuffer(b, 0, static_cast<uint32_t>(bytes.size()), &p1, &n1, &p2, &n2));
    std::memcpy(p1, bytes.data(), n1);
    EXPECT_TRUE(os::UnlockAudioBuffer(b, p1, n1, p2, n2));
    return b;
  }

  // from and count are in frames, while s holds interleaved samples, so frame i of a side is at 2
  // * i + channel, with 0 for left and 1 for right. s must reach frame from + count, and count
  // must not be 0.
  static double Rms(const std::vector<int16_t>& s, size_t from, size_t count, int channel) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) {
      double v = s[2 * i + static_cast<size_t>(channel)];
      sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(count));
  }
};

TEST_F(Mixer, BufferAtDeviceRateAndFullVolumeIsCapturedBitExactly) {
  auto pcm = qvtest::TestSignal(2, 4410);
  auto* b = Make(pcm, 2, os::kAudioVolume);
  ASSERT_TRUE(os::PlayAudioBuffer(b, false));
  // 200 ms is twice the length of the sound, which leaves 4410 frames of silence to check behind
  // it.
  os::headless::Advance(200);
  auto captured = os::headless::CapturedAudio();
  ASSERT_GE(captured.size(), pcm.size());
  EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), captured.begin()));
  // A non-looping buffer stops at its end; silence follows.
  for (size_t i = pcm.size(); i < captured.size(); ++i) ASSERT_EQ(captured[i], 0) << i;
  uint32_t status = 99;
  ASSERT_TRUE(os::GetAudioStatus(b, &status));
  EXPECT_EQ(status, 0u);
}

// Silence before and after a sound keeps its length and place in the capture, read at any
// point, and counts toward the capture's limit like any other output.
TEST_F(Mixer, SilenceAroundASoundIsCapturedInPlaceAndWithinTheLimit) {
  auto pcm = qvtest::TestSignal(2, 441);
  auto* b = Make(pcm, 2, os::kAudioVolume);
  os::headless::Advance(100);  // 4410 silent frames
  EXPECT_EQ(os::headless::CapturedAudio(), std::vector<int16_t>(2 * 4410, 0));
  os::headless::Advance(50);
  ASSERT_TRUE(os::PlayAudioBuffer(b, false));
  os::headless::Advance(20);  // the sound, then silence
  os::headless::Advance(30);
  // 100 + 50 ms of silence come before the sound, 6615 frames, and the 20 + 30 ms from its start
  // add 2205. The sound takes the first 441 of those.
  std::vector<int16_t> want(2 * (6615 + 2205), 0);
  std::copy(pcm.begin(), pcm.end(), want.begin() + 2 * 6615);
  EXPECT_EQ(os::headless::CapturedAudio(), want);

  // The limit falls inside the silence, inside the sound and in the silence after it: nothing
  // past it is kept.
  for (uint32_t limit : {2000u, 3200u, 3900u}) {
    os::headless::ClearCapturedAudio();
    os::headless::SetAudioCaptureLimit(limit);
    // The sound covers frames 3087 to 3527, so limit 2000 ends in the silence before it, 3200 ends
    // 113 frames into it and 3900 ends in the silence after it.
    os::headless::Advance(70);  // 3087 silent frames
    ASSERT_TRUE(os::PlayAudioBuffer(b, false));
    os::headless::Advance(100);
    std::vector<int16_t> cut(2 * 3087, 0);
    cut.insert(cut.end(), pcm.begin(), pcm.end());
    // The resize either cuts or pads. A limit of 2000 cuts into the leading zeros, whereas 3900
    // adds 372 silent frames after the sound.
    cut.resize(2 * size_t(limit), 0);
    EXPECT_EQ(os::headless::CapturedAudio(), cut) << limit;
  }
  os::headless::SetAudioCaptureLimit(120u * 44100u);
}

// The capture's storage: cleared output never comes back as silence, and with a limit too large
// to make room for at once the capture grows piece by piece and keeps what it had.
TEST_F(Mixer, CaptureKeepsItsOutputAcrossClearsAndGrowth) {
  auto pcm = qvtest::TestSignal(2, 441);
  auto* b = Make(pcm, 2, os::kAudioVolume);
  for (uint32_t limit : {120u * 44100u, 2u * 300u * 48000u}) {
    os::headless::SetAudioCaptureLimit(limit);
    os::headless::ClearCapturedAudio();
    ASSERT_TRUE(os::PlayAudioBuffer(b, false));
    os::headless::Advance(20);  // the sound, then 441 silent frames
    ASSERT_EQ(os::headless::CapturedAudio().size(), 2u * 882u);
    // The storage has just held a sound. If silence were recorded merely by extending the length,
    // those old samples could show up again in the silent stretches below.
    os::headless::ClearCapturedAudio();
    std::vector<int16_t> want;
    for (int round = 0; round < 6; ++round) {
      // Round 0 has no silence and round 5 has 50 ms, so sounds land at different distances from
      // the start, 9261 frames in all.
      os::headless::Advance(10 * round);  // silence while nothing plays
      want.resize(want.size() + 2 * 441 * size_t(round), 0);
      ASSERT_TRUE(os::PlayAudioBuffer(b, false));
      os::headless::Advance(10);
      want.insert(want.end(), pcm.begin(), pcm.end());
      // The capture is read only after even rounds, so output also has to survive a round in which
      // nobody looked at it.
      if (round % 2 == 0) {
        EXPECT_EQ(os::headless::CapturedAudio(), want) << limit << " " << round;
      }
    }
    EXPECT_EQ(os::headless::CapturedAudio(), want) << limit;
  }
  os::headless::SetAudioCaptureLimit(120u * 44100u);
}

TEST_F(Mixer, VolumeAttenuatesByHundredthsOfDecibels) {
  auto pcm = qvtest::TestSignal(2, 44100);
  auto* b = Make(pcm, 2, os::kAudioVolume);
  ASSERT_TRUE(os::SetAudioVolume(b, -2400));
  // Looping keeps the signal going past its one second, so there is still something to silence
  // when the volume drops to -10000 below.
  ASSERT_TRUE(os::PlayAudioBuffer(b, true));
  os::headless::Advance(1000);
  auto captured = os::headless::CapturedAudio();
  std::vector<int16_t> ref(pcm.begin(), pcm.end());
  double ratio = Rms(captured, 0, 44100, 0) / Rms(ref, 0, 44100, 0);
  EXPECT_NEAR(20 * std::log10(ratio), -24.0, 0.05);
  EXPECT_FALSE(os::SetAudioVolume(b, 1)) << "volumes above 0 dB are refused";
  ASSERT_TRUE(os::SetAudioVolume(b, -10000));
  os::headless::ClearCapturedAudio();
  os::headless::Advance(50);
  for (int16_t v : os::headless::CapturedAudio()) ASSERT_EQ(v, 0);
}

TEST_F(Mixer, PanAttenuatesOnlyTheFarChannel) {
  std::vector<int16_t> pcm(2 * 44100);
  // Dividing by 2 gives both samples of a frame the same value, a ramp from -10000 to 9800 over
  // 100 frames. With equal sides, any difference in the output comes from the pan.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>((i / 2) % 100 * 200 - 10000);
  auto* b = Make(pcm, 2, os::kAudioVolume | os::kAudioPan);
  ASSERT_TRUE(os::SetAudioPan(b, 2000));  // to the right: left loses 20 dB
  ASSERT_TRUE(os::PlayAudioBuffer(b, true));
  os::headless::Advance(500);
  auto c = os::headless::CapturedAudio();
  double left = Rms(c, 0, 20000, 0), right = Rms(c, 0, 20000, 1);
  EXPECT_NEAR(20 * std::log10(left / right), -20.0, 0.05);
  for (size_t i = 0; i < 20000; ++i) ASSERT_EQ(c[2 * i + 1], pcm[2 * i + 1]) << "near channel unchanged";
  // At the full left pan the right side must be exactly 0, not just quiet.
  ASSERT_TRUE(os::SetAudioPan(b, -10000));
  os::headless::ClearCapturedAudio();
  os::headless::Advance(100);
  c = os::headless::CapturedAudio();
  for (size_t i = 0; i < c.size() / 2; ++i) ASSERT_EQ(c[2 * i + 1], 0);
}

TEST_F(Mixer, PanNeedsThePanCapability) {
  auto* b = Make(qvtest::TestSignal(1, 100), 1, os::kAudioVolume);
  EXPECT_FALSE(os::SetAudioPan(b, 100));
  // Without any capability even a valid volume is refused.
  EXPECT_FALSE(os::SetAudioVolume(Make(qvtest::TestSignal(1, 100), 1, 0), -100));
}

TEST_F(Mixer, LoopingWrapsAndCursorTracksTheVirtualClock) {
  auto pcm = qvtest::TestSignal(1, 441);  // 10 ms mono
  auto* b = Make(pcm, 1, os::kAudioVolume);
  ASSERT_TRUE(os::PlayAudioBuffer(b, true));
  uint32_t status = 0;
  ASSERT_TRUE(os::GetAudioStatus(b, &status));
  EXPECT_EQ(status, os::kAudioPlaying | os::kAudioLooping);
  os::headless::Advance(35);  // 1543.5 frames -> 1543 mixed
  uint32_t cursor = 0;
  ASSERT_TRUE(os::GetAudioCursor(b, &cursor));
  // The cursor counts bytes within the buffer. 1543 frames are three full loops of 441 plus 220,
  // and at 2 bytes per mono frame that is 440.
  EXPECT_EQ(cursor, (1543u % 441u) * 2u);
  auto c = os::headless::CapturedAudio();
  ASSERT_EQ(c.size(), 2u * 1543u);
  for (size_t i = 0; i < 1543; ++i) {
    ASSERT_EQ(c[2 * i], pcm[i % 441]);
    ASSERT_EQ(c[2 * i + 1], pcm[i % 441]) << "mono goes to both sides";
  }
}

TEST_F(Mixer, DuplicatesShareSamplesButPlayIndependently) {
  auto pcm = qvtest::TestSignal(2, 4410);
  auto* a = Make(pcm, 2, os::kAudioVolume);
  auto* d = os::DuplicateAudioBuffer(a);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d, a);
  ASSERT_TRUE(os::PlayAudioBuffer(a, false));
  os::headless::Advance(50);
  ASSERT_TRUE(os::PlayAudioBuffer(d, false));
  uint32_t ca = 0, cd = 0;
  os::headless::Advance(10);
  // The original is 60 ms in and the duplicate only 10 ms, so each keeps a cursor of its own.
  os::GetAudioCursor(a, &ca);
  os::GetAudioCursor(d, &cd);
  EXPECT_GT(ca, cd);
  os::ReleaseAudioBuffer(a);  // the duplicate keeps the shared samples alive
  os::headless::ClearCapturedAudio();
  os::headless::Advance(20);
  auto c = os::headless::CapturedAudio();
  // The duplicate's cursor in bytes becomes frames: 1764 / 4 = 441. The capture must continue from
  // there with the duplicate alone, as the released buffer no longer adds anything.
  size_t start = cd / 4;
  for (size_t i = 0; i < c.size(); ++i) ASSERT_EQ(c[i], pcm[2 * start + i]);
}

TEST_F(Mixer, SetCursorAndOtherRatesResample) {
  auto pcm = qvtest::TestSignal(2, 22050);
  auto* b = Make(pcm, 2, os::kAudioVolume, 22050);
  ASSERT_TRUE(os::SetAudioCursor(b, 4 * 1000));
  // Valid cursors end before the buffer's size; the size itself is already refused.
  ASSERT_FALSE(os::SetAudioCursor(b, 4 * 22050)) << "past the end";
  ASSERT_TRUE(os::PlayAudioBuffer(b, false));
  os::headless::Advance(100);  // 4410 output frames = 2205 source frames
  uint32_t cursor = 0;
  os::GetAudioCursor(b, &cursor);
  EXPECT_EQ(cursor, 4u * (1000 + 2205));
  auto c = os::headless::CapturedAudio();
  EXPECT_EQ(c[0], pcm[2 * 1000]);
  // Frames between source frames are interpolated linearly.
  int32_t s0 = pcm[2 * 1000], s1 = pcm[2 * 1001];
  // Each output frame advances half a source frame, so the second one lies midway between s0 and
  // s1. The fraction is held in 16 bits, where one half is 32768.
  EXPECT_EQ(c[2], s0 + (((s1 - s0) * 32768) >> 16));
  // Every second output frame lands on a source frame.
  for (size_t i = 0; i < 4000; i += 2) ASSERT_EQ(c[2 * i], pcm[2 * (1000 + i / 2)]);
}

TEST_F(Mixer, BadFormatsAndSizesAreRefused) {
  struct Case {
    os::PcmFormat f;
    // In order: three channels, 24-bit samples, a rate of 0, no bytes, a size that is not a whole
    // number of 4-byte frames, and one frame above the maximum size.
    uint32_t bytes;
  } cases[] = {{{44100, 3, 16}, 600}, {{44100, 2, 24}, 600}, {{0, 2, 16}, 400},
               {{44100, 2, 16}, 0},  {{44100, 2, 16}, 6},   {{44100, 2, 16}, os::kAudioMaxBufferBytes + 4}};
  for (const auto& c : cases) EXPECT_EQ(os::CreateAudioBuffer(c.f, c.bytes, 0), nullptr);
  auto* b = os::CreateAudioBuffer({44100, 2, 16}, 400, 0);
  void *p1, *p2;
  uint32_t n1, n2;
  EXPECT_FALSE(os::LockAudioBuffer(b, 400, 4, &p1, &n1, &p2, &n2));
  EXPECT_FALSE(os::LockAudioBuffer(b, 0, 404, &p1, &n1, &p2, &n2));
  // The lock wraps round the end: 8 bytes remain from offset 392 to 400, and the other 8 come from
  // the start as the second region.
  ASSERT_TRUE(os::LockAudioBuffer(b, 392, 16, &p1, &n1, &p2, &n2));
  EXPECT_EQ(n1, 8u);
  EXPECT_EQ(n2, 8u);
  EXPECT_FALSE(os::LockAudioBuffer(b, 0, 4, &p1, &n1, &p2, &n2)) << "one lock at a time";
  EXPECT_TRUE(os::UnlockAudioBuffer(b, p1, n1, p2, n2));
}

TEST_F(Mixer, LoudSumsClampInsteadOfWrapping) {
  std::vector<int16_t> pcm(2 * 100, 30000);
  auto* a = Make(pcm, 2, 0);
  auto* b = Make(pcm, 2, 0);
  os::PlayAudioBuffer(a, true);
  os::PlayAudioBuffer(b, true);
  os::headless::Advance(2);
  // 30000 + 30000 is 60000, which would turn into -5536 if it wrapped in 16 bits.
  for (int16_t v : os::headless::CapturedAudio()) ASSERT_EQ(v, 32767);
}

}  // namespace
