/*
 * Checks the layer that applies the player's sound settings: volumes, the listener's position, the
 * music track and its fades. Tests start sound through Start, change a setting, and then read the
 * volume, pan or state of the real buffer behind it. Fades advance one step for each
 * Snd_UpdateMusicFade call and not with the audio clock, so the tests count calls as frames. These
 * settings last beyond a single test, which is why SetUp puts them back to known values before
 * each one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "client/tables/client_flags.h"
#include "engine/platform/os/audio.h"
#include "engine/platform/os/dialog.h"
#include "engine/platform/os/time.h"
#include "engine/platform/platform.h"
#include "engine/sound/sound.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/test_env.h"

// Supplies the file name of a track, which the fixture uses to put music where the sound code will
// look for it.
const char* Text_GetMusic(std::int32_t id);

namespace {

using qvtest::TestSignal;

// Turns the backslashes of a game path into slashes so that the file can be written under the
// temporary directory. A null name becomes an empty string.
std::string DiskName(const char* gameName) {
  std::string s = gameName ? gameName : "";
  for (char& c : s) {
    if (c == '\\') c = '/';
  }
  return s;
}

class Settings : public ::testing::Test {
 protected:
  // The two files are encoded once and shared by all tests of the suite, which only read them. The
  // music lasts 2 seconds, which the resume test counts on.
  static void SetUpTestSuite() {
    ogg_ = new std::string(qvtest::MakeOgg(22050, 2, TestSignal(2, 22050 * 2, 7)));
    wave_ = new std::string(qvtest::MakeWave({}, qvtest::Pcm16Bytes(TestSignal(2, 4410))));
  }
  static void TearDownTestSuite() {
    delete ogg_;
    delete wave_;
  }
  void SetUp() override {
    Plat_InitDirectories();
    ASSERT_EQ(Snd_InitStreamSlots(), 1);
    dir_.Write("WAV/STEP.WAV", *wave_);
    for (int t = 1; t <= 3; ++t) dir_.Write(DiskName(Text_GetMusic(t)), *ogg_);
    base_ = qvtest::GamePath(dir_.path(), true);
    os::headless::SetBoxEcho(false);
    os::headless::ClearBoxes();
    // Flags set by an earlier test, such as the one that turns effects off, would otherwise still
    // hold at start-up.
    App_ClearAuxFlags(0xFFFFFFFFu);
    Snd_SetEffectVolume(250);
    Snd_SetMusicVolume(250);
    Snd_SetListener(0, 0, 0);
    Snd_SetEffectRange(128);
    Snd_MusicFade(0, 0, nullptr);
  }
  void TearDown() override {
    Snd_StopMusic();
    Snd_Shutdown();
    App_ClearAuxFlags(0xFFFFFFFFu);  // sound is on for whatever runs next
  }
  // Kept out of SetUp because some tests set a flag before start-up or need no running sound.
  void Start() {
    Snd_Startup(base_.c_str(), "WAV\\");
    ASSERT_EQ(Snd_IsSoundOn(), 1);
  }
  static int32_t VolumeOf(SoundBuffer* b) {
    // A buffer volume is never above 0, so a reading of 1 means that the query wrote nothing.
    int32_t v = 1;
    os::GetAudioVolume(b, &v);
    return v;
  }
  static int32_t PanOf(SoundBuffer* b) {
    int32_t p = 1;
    EXPECT_TRUE(os::GetAudioPan(b, &p));
    return p;
  }

  static std::string* ogg_;
  static std::string* wave_;
  qvtest::TempDir dir_;
  std::string base_;
};

std::string* Settings::ogg_ = nullptr;
std::string* Settings::wave_ = nullptr;

TEST_F(Settings, StartupWithoutProblemsWarnsNothingAndEnablesMusic) {
  Start();
  EXPECT_EQ(Snd_IsMusicEnabled(), 1);
  EXPECT_TRUE(os::headless::Boxes().empty());
}

TEST_F(Settings, OptionThatTurnsEffectsOffGivesNoWarningAndNoMusic) {
  App_SetAuxFlags(2);
  Snd_Startup(base_.c_str(), "WAV\\");
  EXPECT_EQ(Snd_IsSoundOn(), 0);
  EXPECT_EQ(Snd_IsMusicEnabled(), 0);
  EXPECT_TRUE(os::headless::Boxes().empty());
  // Even the forced flag does not play an effect once sound is off.
  EXPECT_EQ(Snd_PlayEffectByName("WAV\\STEP.WAV", kSndLoop), nullptr);
  Snd_PlayMusic(2, 1, nullptr, 0);
  EXPECT_EQ(Snd_GetMusicChannel(), 0);
  EXPECT_EQ(Snd_GetMusicTrack(), 2) << "track bookkeeping still runs";
  EXPECT_GT(Snd_FindEffect("WAV\\STEP.WAV"), 0) << "the effect list still exists";
}

TEST_F(Settings, LevelsClamp) {
  // Values outside 0 to 255 move to the nearer end. Sound has not been started here, so the
  // setters and getters work without it.
  struct Case {
    int in, out;
  } cases[] = {{-5, 0}, {0, 0}, {128, 128}, {255, 255}, {256, 255}, {100000, 255}};
  for (const auto& c : cases) {
    Snd_SetMasterVolume(c.in);
    Snd_SetEffectVolume(c.in);
    Snd_SetMusicVolume(c.in);
    EXPECT_EQ(Snd_GetMasterVolume(), c.out);
    EXPECT_EQ(Snd_GetEffectVolume(), c.out);
    EXPECT_EQ(Snd_GetMusicVolume(), c.out);
  }
}

TEST_F(Settings, EffectsAtLevelZeroPlayOnlyWhenForced) {
  Start();
  Snd_SetEffectVolume(0);
  EXPECT_EQ(Snd_PlayEffectByName("WAV\\STEP.WAV", 0), nullptr);
  // kSndLoop forces the effect, which then plays at the lowest volume, -2400, and not in full
  // silence.
  SoundBuffer* b = Snd_PlayEffectByName("WAV\\STEP.WAV", kSndLoop);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(VolumeOf(b), -2400);
  Snd_SetEffectVolume(128);
  EXPECT_EQ(Snd_PlayEffect(Snd_FindEffect("WAV\\STEP.WAV"), kSndRestart), b);
  EXPECT_EQ(VolumeOf(b), -1200);
  // Effect numbers start at 1, so 0 names no effect.
  EXPECT_EQ(Snd_PlayEffect(0, 0), nullptr);
}

TEST_F(Settings, PlacedEffectsAttenuateWithDistanceAndPanByDirection) {
  Start();
  Snd_SetListener(1000, 1000, 7);
  // The range is stored squared. An effect beyond the near zone loses 5 levels for each whole
  // multiple of that square in its squared distance: at (40, 0), 1600 / 100 = 16, so 80 levels go.
  Snd_SetEffectRange(10);  // kept as 100
  struct Placed {
    int dx, dy, level, pan;
  } placed[] = {
      {0, 0, 250, 0},
      {34, 6, 250, 0},                // d2 = 1192: centre, full level
      {25, 24, 250 - 12 * 5, 5148},   // d2 = 1201: 12 * 5 lost, direction 31
      {-500, 0, 0, -9828},            // straight left and far: nothing left of the level
      {0, -40, 250 - 16 * 5, 156},    // straight above
      {40, 0, 250 - 16 * 5, 9984},    // straight right
      {0, 40, 250 - 16 * 5, 0},       // straight below
  };
  for (const auto& p : placed) {
    // Dropping the previous sound first means the next placement does not overlap it on a second
    // channel.
    Snd_ReleaseEffects();
    SoundBuffer* b = Snd_PlayEffectAt("WAV\\STEP.WAV", 0, 1000 + p.dx, 1000 + p.dy);
    ASSERT_NE(b, nullptr) << p.dx << "," << p.dy;
    EXPECT_EQ(VolumeOf(b), Snd_LevelToVolume(p.level)) << p.dx << "," << p.dy;
    EXPECT_EQ(PanOf(b), p.pan) << p.dx << "," << p.dy;
  }
  // The boot's range of 128: 500 units away loses 75 levels.
  Snd_SetEffectRange(128);
  EXPECT_EQ(Snd_GetEffectRange(), 16384);
  Snd_ReleaseEffects();
  SoundBuffer* b = Snd_PlayEffectAt("WAV\\STEP.WAV", 0, 1500, 1000);
  // 500 squared is 250000, and divided by 16384 that gives 15 whole steps of 5 levels.
  EXPECT_EQ(VolumeOf(b), Snd_LevelToVolume(250 - 75));
  Snd_SetEffectRange(-3);
  // A negative range is not squared to 9 but raised to the minimum of 1.
  EXPECT_EQ(Snd_GetEffectRange(), 1);
}

TEST_F(Settings, MusicLevelZeroPausesAndALaterLevelResumes) {
  Start();
  Snd_PlayMusic(1, 1, nullptr, 0);
  int32_t ch = Snd_GetMusicChannel();
  ASSERT_GT(ch, 0);
  EXPECT_EQ(Snd_GetMusicTrack(), 1);
  os::headless::RunAudioFor(600);
  Snd_SetMusicVolume(0);
  EXPECT_TRUE(Snd_GetStreamState(ch) & kStreamPaused);
  Snd_SetMusicVolume(200);
  EXPECT_FALSE(Snd_GetStreamState(ch) & kStreamPaused);
  EXPECT_EQ(VolumeOf(Snd_GetStreamBuffer(ch)), Snd_LevelToVolume(200));
  const MusicResumeRecord* r = Snd_StopMusic();
  ASSERT_NE(r, nullptr);
  double at;
  // The first 8 bytes of the record hold the position in seconds as a double. They are copied out
  // because the record is a plain byte array.
  std::memcpy(&at, r->bytes, 8);
  EXPECT_GT(at, 0.5);
  EXPECT_EQ(Snd_GetMusicTrack(), -1);
  // With no music left to stop there is no position to report, so the result is null.
  EXPECT_EQ(Snd_StopMusic(), nullptr);
}

TEST_F(Settings, PlayMusicMinusOneStops) {
  Start();
  Snd_PlayMusic(2, 1, nullptr, 0);
  ASSERT_GT(Snd_GetMusicChannel(), 0);
  Snd_PlayMusic(-1, 1, nullptr, 0);
  EXPECT_EQ(Snd_GetMusicChannel(), 0);
  EXPECT_EQ(Snd_GetMusicTrack(), -1);
}

TEST_F(Settings, FadeInRisesByFourThenByTwo) {
  Start();
  Snd_SetMusicVolume(60);
  Snd_PlayMusic(1, 1, nullptr, 1);
  int32_t ch = Snd_GetMusicChannel();
  ASSERT_GT(ch, 0);
  EXPECT_EQ(Snd_GetFadeWord(), kFadeIn | 10);
  std::vector<uint32_t> levels;
  // The update that follows the final level clears the word, so the recorded levels end with a 0.
  while (Snd_IsMusicFading()) {
    Snd_UpdateMusicFade();
    levels.push_back(Snd_GetFadeWord() & kFadeLevelMask);
  }
  // 10 -> 14 -> 18 -> 22 (a third of 60 is 20) -> 24 ... -> 60, then the word clears.
  std::vector<uint32_t> expect = {14, 18, 22};
  for (uint32_t v = 24; v <= 60; v += 2) expect.push_back(v);
  expect.push_back(0);
  EXPECT_EQ(levels, expect);
  EXPECT_EQ(VolumeOf(Snd_GetStreamBuffer(ch)), Snd_LevelToVolume(60));
}

TEST_F(Settings, FadeOutFallsBySixToTenAndKeepsPlaying) {
  Start();
  Snd_SetMusicVolume(40);
  Snd_PlayMusic(1, 1, nullptr, 0);
  // Mode 2 fades out from the current music volume, here 40.
  EXPECT_EQ(Snd_MusicFade(2, 0, nullptr), kFadeOut | 40);
  std::vector<uint32_t> levels;
  while (Snd_IsMusicFading()) {
    Snd_UpdateMusicFade();
    levels.push_back(Snd_GetFadeWord() & kFadeLevelMask);
  }
  EXPECT_EQ(levels, (std::vector<uint32_t>{34, 28, 22, 16, 10, 0}));
  // The fade lowers the level but does not close the stream; stopping the music is a separate
  // step.
  EXPECT_GT(Snd_GetMusicChannel(), 0);
  // An unknown mode is handed back unchanged.
  EXPECT_EQ(Snd_MusicFade(9, 0, nullptr), 9u);
}

TEST_F(Settings, TrackSwitchFadesOutWaitsAndFadesTheNewTrackIn) {
  Start();
  Snd_SetMusicVolume(40);
  Snd_PlayMusic(1, 1, nullptr, 0);
  EXPECT_EQ(Snd_MusicFade(3, 1, nullptr), 0u) << "the current track: nothing";
  EXPECT_EQ(Snd_GetFadeWord(), 0u);
  EXPECT_EQ(Snd_MusicFade(3, 2, nullptr), 0u);
  EXPECT_EQ(Snd_GetFadeWord(), kFadeSwitch | 40);
  EXPECT_FALSE(Snd_IsMusicFading()) << "a pending switch alone is not a fade";
  EXPECT_EQ(Snd_MusicFade(3, 2, nullptr), kFadeSwitch | 40) << "already pending";
  int frames = 0;
  while (Snd_GetMusicTrack() == 1) {
    Snd_UpdateMusicFade();
    ++frames;
  }
  EXPECT_EQ(frames, 6) << "40 -> 34 -> 28 -> 22 -> 16 -> 10, stopped on the next frame";
  EXPECT_EQ(Snd_GetMusicChannel(), 0);
  while (Snd_GetMusicTrack() != 2) {
    Snd_UpdateMusicFade();
    ++frames;
  }
  // The old track stops on the sixth update and the new one starts on the 35th, so 29 updates pass
  // in between.
  EXPECT_EQ(frames, 5 + 30);
  ASSERT_GT(Snd_GetMusicChannel(), 0);
  EXPECT_TRUE(Snd_GetStreamState(Snd_GetMusicChannel()) & kStreamLoop);
  // The new track begins at level 10 with a fade-in, just as one started directly with a fade
  // does.
  EXPECT_EQ(Snd_GetFadeWord(), kFadeIn | 10);
  // A switch to a track marked "once" plays it without looping.
  Snd_MusicFade(3, static_cast<int32_t>(3u | 0x80000000u), nullptr);
  while (Snd_GetMusicTrack() != 3) Snd_UpdateMusicFade();
  ASSERT_GT(Snd_GetMusicChannel(), 0);
  EXPECT_FALSE(Snd_GetStreamState(Snd_GetMusicChannel()) & kStreamLoop);
}

TEST_F(Settings, SwitchCarriesItsResumeRecord) {
  Start();
  // A low volume shortens the fade-out that comes before the switch.
  Snd_SetMusicVolume(20);
  MusicResumeRecord at{};
  double seconds = 1.25;
  // Only the first 8 bytes are filled in; the rest of the record stays zero.
  std::memcpy(at.bytes, &seconds, 8);
  Snd_MusicFade(3, 2, &at);
  while (Snd_GetMusicTrack() != 2) Snd_UpdateMusicFade();
  ASSERT_GT(Snd_GetMusicChannel(), 0);
  // From 1.25 s the 3-second buffer was filled, wrapping round the 2-second track twice.
  EXPECT_NEAR(Snd_StreamTellSeconds(Snd_GetMusicChannel() - 1), 1.25 + 3.0 - 4.0, 0.2);
}

TEST_F(Settings, ResumeRecordIsKept) {
  MusicResumeRecord r{};
  // The values 1 to 36 are all different and none is 0, so a byte that is lost or moved shows up
  // in the comparison.
  for (int i = 0; i < 36; ++i) r.bytes[i] = static_cast<uint8_t>(i + 1);
  Snd_SetMusicResume(&r);
  EXPECT_EQ(std::memcmp(Snd_GetMusicResume()->bytes, r.bytes, 36), 0);
  // Null clears the record to zeros, and the getter still returns a record that can be read.
  Snd_SetMusicResume(nullptr);
  for (uint8_t b : Snd_GetMusicResume()->bytes) EXPECT_EQ(b, 0);
}

}  // namespace
