/*
 * Drives the effect side of the sound layer against the headless audio device and checks what
 * comes out. The fixture writes wave files to a temporary directory, Init starts sound on it, and
 * the tests then play effects, move the virtual clock with Advance and read the captured samples,
 * buffer cursors or channel records. Time passes only through Advance, so calls made without it
 * between them happen at the same instant. Files have to be on disk before Init to enter the
 * effect list; those written later can still be played, but have no list number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/platform/os/audio.h"
#include "engine/platform/os/time.h"
#include "engine/platform/platform.h"
#include "engine/sound/sound.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/test_env.h"

namespace {

using qvtest::MakeWave;
using qvtest::Pcm16Bytes;
using qvtest::TestSignal;

// SetUp prepares the files but does not start sound, because tests pass different arguments to
// Init and some call it more than once.
class Effects : public ::testing::Test {
 protected:
  void SetUp() override {
    Plat_InitDirectories();
    ASSERT_EQ(Snd_InitStreamSlots(), 1);
    signal_ = TestSignal(2, 44100);  // one second
    wave_ = MakeWave({}, Pcm16Bytes(signal_));
    dir_.Write("WAV/COMM/MESSAGE01.WAV", wave_);
    dir_.Write("WAV/hit.wav", wave_);
    dir_.Write("WAV/notes.txt", "not a sound");
    // Twenty-two files are two more than the 20 channels, so S100 to S119 can fill the channels
    // and S120 and S121 are left to force stealing. Each lasts a tenth of a second, and the
    // differing last argument gives each its own signal.
    for (int i = 0; i < 22; ++i) {
      dir_.Write("WAV/MANY/S" + std::to_string(100 + i) + ".WAV", MakeWave({}, Pcm16Bytes(TestSignal(2, 4410, i + 2))));
    }
    base_ = qvtest::GamePath(dir_.path(), true);
  }
  void TearDown() override { Snd_Shutdown(); }

  // Returns the result word of Snd_Init unchanged; bit 0 is set when sound started. The capture is
  // emptied last, so sample 0 of a later capture is the first output after start-up.
  int32_t Init(int32_t disabled = 0, int32_t format = 8, int32_t fallback = 6) {
    int32_t r = Snd_Init(20, 1, base_.c_str(), "WAV\\", disabled, format, fallback);
    os::headless::SetAudioCaptureLimit(120u * 44100u);  // the null device keeps nothing unless asked
    os::headless::ClearCapturedAudio();
    return r;
  }

  // Level of a against ref in decibels, from the ratio of their energies over the first samples
  // entries. Halving the amplitude quarters the energy, so 10 * log10(1/4) gives about -6 dB. Both
  // vectors need at least that many entries and ref must not be silent there.
  static double RmsDb(const std::vector<int16_t>& a, const std::vector<int16_t>& ref, size_t samples) {
    double sa = 0, sr = 0;
    for (size_t i = 0; i < samples; ++i) {
      sa += double(a[i]) * a[i];
      sr += double(ref[i]) * ref[i];
    }
    return 10 * std::log10(sa / sr);
  }

  qvtest::TempDir dir_;
  std::string base_;
  std::vector<int16_t> signal_;
  std::string wave_;
};

TEST_F(Effects, ListFindsNamesCaseBlindAndNumbersThemInSortedOrder) {
  ASSERT_EQ(Init() & 1, 1);
  // 22 files in MANY plus MESSAGE01.WAV and hit.wav; notes.txt is not counted.
  ASSERT_EQ(Snd_GetEffectCount(), 24);
  int32_t n = Snd_FindEffect("wav\\comm\\message01.wav");
  ASSERT_GT(n, 0);
  EXPECT_STREQ(Snd_GetEffectName(n), "WAV\\COMM\\MESSAGE01.WAV");
  EXPECT_STREQ(Snd_GetEffectName(Snd_FindEffect("Wav\\Hit.Wav")), "WAV\\HIT.WAV");
  // Effect numbers run from 1 to the count, so the last pair compared is 23 and 24. The strict
  // comparison also rules out duplicate names.
  for (int i = 1; i < Snd_GetEffectCount(); ++i) {
    EXPECT_LT(std::strcmp(Snd_GetEffectName(i), Snd_GetEffectName(i + 1)), 0);
  }
  EXPECT_EQ(Snd_FindEffect("WAV\\NOTES.TXT"), -1);
  EXPECT_EQ(Snd_FindEffect("WAV\\NOPE.WAV"), -1);
  EXPECT_EQ(Snd_FindEffect(nullptr), -1);
  // 0 and 25 lie just outside the valid numbers 1 to 24.
  EXPECT_EQ(Snd_GetEffectName(0), nullptr);
  EXPECT_EQ(Snd_GetEffectName(25), nullptr);
}

TEST_F(Effects, FullLevelPlaysBitExactAndLevelZeroIsMinus24dB) {
  Init();
  SoundBuffer* b = Snd_PlayEffectFile("WAV\\COMM\\MESSAGE01.WAV", 255, 0);
  ASSERT_NE(b, nullptr);
  // 1000 ms is 44100 frames, exactly the length of the wave, so the whole signal is in the capture
  // and the buffer has finished before the level cases begin.
  os::headless::Advance(1000);
  auto c = os::headless::CapturedAudio();
  ASSERT_GE(c.size(), signal_.size());
  EXPECT_TRUE(std::equal(signal_.begin(), signal_.end(), c.begin()));

  struct Case {
    int level;
    double db;
  } cases[] = {{0, -24.0}, {128, -12.0}, {254, -0.4}};
  for (const auto& k : cases) {
    os::headless::ClearCapturedAudio();
    ASSERT_EQ(Snd_PlayEffectFile("WAV\\COMM\\MESSAGE01.WAV", k.level, kSndRestart), b) << "reused, not reloaded";
    // 500 ms yields 22050 frames or 44100 samples, enough for the 40000 that are compared.
    os::headless::Advance(500);
    EXPECT_NEAR(RmsDb(os::headless::CapturedAudio(), signal_, 40000), k.db, 0.02) << k.level;
    // Reading the level back loses precision, because volumes move in steps of 40. Level 254 is
    // stored as -40, which reads back as 250, and level 128 as -1200, which reads back as 127.
    EXPECT_EQ(Snd_GetBufferLevel(b), k.level == 254 ? 250 : (k.level == 128 ? 127 : 0));
  }
}

TEST_F(Effects, OverlappingPlaysDuplicateKeepReturnsTheFirst) {
  Init();
  SoundBuffer* a = Snd_PlayEffectFile("WAV\\HIT.WAV", 255, 0);
  ASSERT_NE(a, nullptr);
  os::headless::Advance(100);
  SoundBuffer* b = Snd_PlayEffectFile("wav\\hit.wav", 255, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(Snd_GetEffectChannel(0)->buffer, a);
  EXPECT_EQ(Snd_GetEffectChannel(1)->buffer, b);
  // Both channels carry the same key because they play the same listed effect, although their
  // buffers differ.
  EXPECT_EQ(Snd_GetEffectChannel(0)->effectKey, Snd_GetEffectChannel(1)->effectKey);
  uint32_t ca = 0, cb = 0;
  // The clock does not move between the two cursor readings, so any difference would come from the
  // play call. After 100 ms the cursor is well away from 0, which is where a restart would put it.
  os::GetAudioCursor(a, &ca);
  EXPECT_EQ(Snd_PlayEffectFile("WAV\\HIT.WAV", 255, kSndKeep), a);
  os::GetAudioCursor(a, &cb);
  EXPECT_EQ(ca, cb) << "keep does not restart";
  // Restart rewinds the first channel's buffer.
  os::headless::Advance(100);
  EXPECT_EQ(Snd_PlayEffectFile("WAV\\HIT.WAV", 255, kSndRestart), a);
  os::GetAudioCursor(a, &cb);
  EXPECT_EQ(cb, 0u);
  // A finished sound restarts in its own buffer.
  os::headless::Advance(1200);
  EXPECT_EQ(Snd_PlayEffectFile("WAV\\HIT.WAV", 255, 0), a);
}

// The files are all different and the clock never moves, so no channel can be reused through a
// matching name or a finished sound. That leaves stealing as the only way to place sound 21.
TEST_F(Effects, StealingTakesTheOldestNonLoopingChannelAndNeverALoopingOne) {
  Init();
  std::vector<SoundBuffer*> bufs;
  for (int i = 0; i < 20; ++i) {
    std::string name = "WAV\\MANY\\S" + std::to_string(100 + i) + ".WAV";
    bufs.push_back(Snd_PlayEffectFile(name.c_str(), 200, 0));
    ASSERT_NE(bufs.back(), nullptr) << i;
  }
  // Channel 0 was loaded first: it goes.
  ASSERT_NE(Snd_PlayEffectFile("WAV\\MANY\\S120.WAV", 200, 0), nullptr);
  // A channel's key is the effect's list number plus 1. An unlisted name, for which Snd_FindEffect
  // gives -1, thus gets key 0.
  EXPECT_EQ(Snd_GetEffectChannel(0)->effectKey, Snd_FindEffect("WAV\\MANY\\S120.WAV") + 1);
  // Now channel 1 holds the oldest sound, not channel 0.
  ASSERT_NE(Snd_PlayEffectFile("WAV\\MANY\\S121.WAV", 200, 0), nullptr);
  EXPECT_EQ(Snd_GetEffectChannel(1)->effectKey, Snd_FindEffect("WAV\\MANY\\S121.WAV") + 1);
  EXPECT_EQ(Snd_GetEffectChannel(0)->effectKey, Snd_FindEffect("WAV\\MANY\\S120.WAV") + 1);

  // With every channel looping, a new sound is dropped.
  Snd_ReleaseEffects();
  for (int i = 0; i < 20; ++i) {
    std::string name = "WAV\\MANY\\S" + std::to_string(100 + i) + ".WAV";
    ASSERT_NE(Snd_PlayEffectFile(name.c_str(), 200, kSndLoop), nullptr);
  }
  EXPECT_EQ(Snd_PlayEffectFile("WAV\\HIT.WAV", 200, 0), nullptr);
  // -1 reports that no slot can be had, since looping channels are not given up.
  EXPECT_EQ(Snd_FindFreeEffectSlot(-1), -1);
}

TEST_F(Effects, FinishedChannelIsReusedBeforeStealing) {
  Init();
  for (int i = 0; i < 20; ++i) {
    std::string name = "WAV\\MANY\\S" + std::to_string(100 + i) + ".WAV";
    // Only channel 0 plays once; the other 19 loop and stay busy however far the clock moves.
    ASSERT_NE(Snd_PlayEffectFile(name.c_str(), 200, i == 0 ? 0u : kSndLoop), nullptr);
  }
  os::headless::Advance(150);  // channel 0's tenth of a second is over
  ASSERT_NE(Snd_PlayEffectFile("WAV\\HIT.WAV", 200, 0), nullptr);
  EXPECT_EQ(Snd_GetEffectChannel(0)->effectKey, Snd_FindEffect("WAV\\HIT.WAV") + 1);
}

// Both files are written after Init and lie outside WAV, so neither is in the effect list and both
// get key 0. Matching channels on that key alone would return A's buffer for B.
TEST_F(Effects, KeylessSoundsAreNotMistakenForEachOther) {
  Init();
  dir_.Write("OTHER/A.WAV", MakeWave({}, Pcm16Bytes(TestSignal(2, 4410, 5))));
  dir_.Write("OTHER/B.WAV", MakeWave({}, Pcm16Bytes(TestSignal(2, 4410, 6))));
  SoundBuffer* a = Snd_PlayEffectFile("OTHER\\A.WAV", 255, 0);
  SoundBuffer* b = Snd_PlayEffectFile("OTHER\\B.WAV", 255, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(Snd_GetEffectChannel(1)->effectKey, 0);
}

TEST_F(Effects, ScrambledFactAndOddImages) {
  Init();
  std::string fact = qvtest::Chunk("fact", std::string(4, '\x10'));
  std::string list = qvtest::Chunk("LIST", "INFOxxxx");
  dir_.Write("X/SCRAMBLED.WAV", qvtest::ScrambleWave(wave_));
  // An extra fact chunk is accepted, while a LIST chunk in the same place makes the play call
  // return null.
  dir_.Write("X/FACT.WAV", MakeWave({44100, 2, 16, fact}, Pcm16Bytes(signal_)));
  dir_.Write("X/LIST.WAV", MakeWave({44100, 2, 16, list}, Pcm16Bytes(signal_)));
  // Cut at 30 bytes, the image ends before a complete wave header; the next one has only two
  // bytes. Both must be refused without reading past their end.
  dir_.Write("X/SHORT.WAV", wave_.substr(0, 30));
  dir_.Write("X/TINY.WAV", "RI");
  EXPECT_EQ(Snd_PlayEffectFile("X\\LIST.WAV", 255, 0), nullptr);
  EXPECT_EQ(Snd_PlayEffectFile("X\\SHORT.WAV", 255, 0), nullptr);
  EXPECT_EQ(Snd_PlayEffectFile("X\\TINY.WAV", 255, 0), nullptr);
  EXPECT_EQ(Snd_PlayEffectFile("X\\MISSING.WAV", 255, 0), nullptr);
  ASSERT_NE(Snd_PlayEffectFile("X\\FACT.WAV", 255, 0), nullptr);
  os::headless::Advance(100);
  os::headless::ClearCapturedAudio();
  // The FACT sound is still playing, so it is released before the clock moves again. Otherwise its
  // samples would be mixed into the capture that is compared with the scrambled wave.
  Snd_ReleaseEffects();
  ASSERT_NE(Snd_PlayEffectFile("X\\SCRAMBLED.WAV", 255, 0), nullptr);
  os::headless::Advance(1000);
  auto c = os::headless::CapturedAudio();
  EXPECT_TRUE(std::equal(signal_.begin(), signal_.end(), c.begin()));
}

TEST_F(Effects, PanReachesTheBufferAsGivenAndZeroStillCentres) {
  Init();
  SoundBuffer* b = Snd_PlayEffectPanned("WAV\\HIT.WAV", 255, 0, -9828);
  ASSERT_NE(b, nullptr);
  int32_t pan = 1;
  ASSERT_TRUE(os::GetAudioPan(b, &pan));
  EXPECT_EQ(pan, -9828);
  // The buffer is reused with the previous pan still set, so a pan of 0 has to be written like any
  // other value and not skipped as a default.
  b = Snd_PlayEffectPanned("WAV\\HIT.WAV", 255, kSndRestart, 0);
  ASSERT_TRUE(os::GetAudioPan(b, &pan));
  EXPECT_EQ(pan, 0);
  b = Snd_PlayEffectPanned("WAV\\HIT.WAV", 255, kSndRestart, 9984);
  ASSERT_TRUE(os::GetAudioPan(b, &pan));
  EXPECT_EQ(pan, 9984);
}

TEST_F(Effects, DisabledSoundKeepsTheListButPlaysNothing) {
  // A disabled start returns 0 without the started bit, yet the effect list is still built.
  EXPECT_EQ(Init(1), 0);
  EXPECT_EQ(Snd_GetDirectSound(), 0);
  EXPECT_GT(Snd_FindEffect("WAV\\HIT.WAV"), 0);
  EXPECT_EQ(Snd_PlayEffectFile("WAV\\HIT.WAV", 255, 0), nullptr);
  EXPECT_EQ(Snd_StartBuffer(nullptr, 255, 0), 0);
  EXPECT_EQ(Snd_Shutdown(), 1);
  // A second shutdown also reports 1, so repeating it is allowed; TearDown adds a third call.
  EXPECT_EQ(Snd_Shutdown(), 1);
}

TEST_F(Effects, StartUpResultWordTellsAboutFormats) {
  EXPECT_EQ(static_cast<uint32_t>(Init(0, 8, 6)), kSndStarted);
  // Format 99 is not accepted and format 6 replaces it. With a fallback of 0 only the degraded bit
  // is set, and with 77, which fails as well, both bits are set.
  EXPECT_EQ(static_cast<uint32_t>(Init(0, 99, 6)), kSndStarted | kSndUsedFallback);
  EXPECT_EQ(static_cast<uint32_t>(Init(0, 99, 0)), kSndStarted | kSndDegraded);
  EXPECT_EQ(static_cast<uint32_t>(Init(0, 99, 77)), kSndStarted | kSndUsedFallback | kSndDegraded);
  EXPECT_EQ(static_cast<uint32_t>(Init(0, 0, 0)), kSndStarted);
}

TEST_F(Effects, EffectListStopsWhenTextSpaceRunsOut) {
  Init();
  std::string longName(300, 'N');
  int added = 0;
  while (Snd_AddEffectName("", "SUB", (longName + std::to_string(added)).c_str()) == 0) ++added;
  // 24 names from the disk already; each long name takes about 309 bytes.
  EXPECT_LT(Snd_GetEffectCount(), kSndMaxEffects);
  // The loop above ended because a name no longer fitted, not because the list reached
  // kSndMaxEffects.
  EXPECT_GT(added, 600);
  // Names already listed stay intact when the space runs out: number 25 is the first one added
  // after the 24 from disk.
  EXPECT_STREQ(Snd_GetEffectName(25), ("SUB\\" + longName + "0").c_str());
  // Short names still stop at the count limit.
  Snd_LoadEffectList(base_.c_str(), "WAV\\");
  // Loading the list again made room. The same name is then added repeatedly, which shows that
  // duplicates are accepted and only the count ends this loop.
  while (Snd_AddEffectName("", "", "A.WAV") == 0) {
  }
  EXPECT_EQ(Snd_GetEffectCount(), kSndMaxEffects);
}

TEST_F(Effects, SuspendKeepsPositionsAndRestartResumes) {
  Init();
  SoundBuffer* b = Snd_PlayEffectFile("WAV\\HIT.WAV", 255, 0);
  os::headless::Advance(200);
  Snd_SuspendEffects();
  uint32_t status = 1;
  os::GetAudioStatus(b, &status);
  EXPECT_EQ(status, 0u);
  // 200 ms at 44100 Hz is 8820 frames, and a stereo 16-bit frame takes 4 bytes, giving 35280.
  EXPECT_EQ(Snd_GetEffectChannel(0)->savedPosition, 8820u * 4u);
  Snd_RestartEffects();
  uint32_t cursor = 0;
  os::GetAudioCursor(b, &cursor);
  EXPECT_EQ(cursor, 8820u * 4u);
}

TEST_F(Effects, PreloadedImagesPlayWithoutTheFile) {
  Init();
  ASSERT_EQ(Snd_PreloadEffect("WAV\\HIT.WAV"), 1);
  EXPECT_EQ(Snd_PreloadEffect("WAV\\COMM\\MESSAGE01.WAV"), 0) << "table full";
  // With the file gone from disk, a non-null buffer can only come from the preloaded image.
  std::filesystem::remove(dir_.path() / "WAV/hit.wav");
  ASSERT_NE(Snd_PlayEffectFile("WAV\\HIT.WAV", 255, 0), nullptr);
}

TEST_F(Effects, SilentBufferLoopsForTheWholeRun) {
  Init();
  // The content is Ogg although the name ends in WAV, so the extension does not decide how the
  // file is read.
  dir_.Write("MUSIC/NULL.WAV", qvtest::MakeOgg(22050, 2, TestSignal(2, 2205)));
  ASSERT_EQ(Snd_StartSilentBuffer("MUSIC\\NULL.WAV"), 1);
  EXPECT_EQ(Snd_StartSilentBuffer("MUSIC\\NULL.WAV"), 2);
  uint32_t status = 0;
  os::GetAudioStatus(Snd_GetSilentBuffer(), &status);
  EXPECT_EQ(status, os::kAudioPlaying | os::kAudioLooping);
  // The buffer holds two seconds of 16-bit stereo at 22050 Hz, 176400 bytes, although the clip
  // lasts only a tenth of a second.
  EXPECT_EQ(os::AudioBufferBytes(Snd_GetSilentBuffer()), 2u * 22050u * 4u);
  os::headless::Advance(3000);
  for (int16_t v : os::headless::CapturedAudio()) ASSERT_EQ(v, 0);
  // Whole seconds are reported, rounded down: 0.1 s becomes 0.
  EXPECT_EQ(Snd_GetSoundSeconds("MUSIC\\NULL.WAV"), 0);
  dir_.Write("MUSIC/LONG.OGG", qvtest::MakeOgg(22050, 1, TestSignal(1, 22050 * 3)));
  EXPECT_EQ(Snd_GetSoundSeconds("MUSIC\\LONG.OGG"), 3);
  EXPECT_EQ(Snd_StartSilentBuffer(nullptr), 0);
}

TEST(LevelRule, VolumesAndInverse) {
  struct Case {
    int level, volume;
  } cases[] = {{255, 0}, {128, -1200}, {0, -2400}, {1, -2400}, {5, -2360}, {254, -40}};
  for (const auto& c : cases) EXPECT_EQ(Snd_LevelToVolume(c.level), c.volume) << c.level;
  EXPECT_EQ(Snd_VolumeToLevel(0), 255);
  EXPECT_EQ(Snd_VolumeToLevel(-1200), 127);
  EXPECT_EQ(Snd_VolumeToLevel(-20000), 807);  // |60 - 250| * 255 / 60, as the inverse has it
}

}  // namespace
