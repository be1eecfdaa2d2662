// Losing and regaining activation: the streams pause and resume, and effects are not
// started while the application is inactive unless forced.

#include <gtest/gtest.h>

#include "client/shell/main_window.h"
#include "engine/platform/os/audio.h"
#include "engine/platform/os/window.h"
#include "engine/platform/platform.h"
#include "engine/sound/sound.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/test_env.h"

namespace {

// The stream and the effect are both checked across one loss and one return of activation, all in
// a single sound session, so later expectations depend on the state left by earlier steps.
TEST(SoundActivation, InactiveWindowPausesStreamsAndHoldsBackEffects) {
  qvtest::TempDir dir;
  Plat_InitDirectories();
  ASSERT_EQ(Snd_InitStreamSlots(), 1);
  dir.Write("WAV/STEP.WAV", qvtest::MakeWave({}, qvtest::Pcm16Bytes(qvtest::TestSignal(2, 4410))));
  dir.Write("MUSIC/THEME.OGG", qvtest::MakeOgg(22050, 2, qvtest::TestSignal(2, 22050)));
  std::string base = qvtest::GamePath(dir.path(), true);
  Snd_Startup(base.c_str(), "WAV\\");
  // Sound must be on here, or the null that the unforced effect returns below would prove nothing
  // about activation.
  ASSERT_EQ(Snd_IsSoundOn(), 1);
  int32_t ch = Snd_OpenStream("MUSIC\\THEME.OGG", 200, 3, kSndLoop, nullptr);
  ASSERT_GT(ch, 0);
  os::headless::RunAudioFor(500);

  App_WindowProc(os::Msg{os::WM_ACTIVATEAPP, 0, 0});
  ASSERT_EQ(App_IsActive(), 0);
  EXPECT_TRUE(Snd_GetStreamState(ch) & kStreamPaused);
  // Flags of 0 leave the effect unforced, so no buffer comes back while the application is
  // inactive.
  EXPECT_EQ(Snd_PlayEffectByName("WAV\\STEP.WAV", 0), nullptr);
  // The same file now plays because kSndLoop counts as forced, which also rules out a missing or
  // unreadable file as the cause of the null above.
  EXPECT_NE(Snd_PlayEffectByName("WAV\\STEP.WAV", kSndLoop), nullptr) << "forced";

  App_WindowProc(os::Msg{os::WM_ACTIVATEAPP, 1, 0});
  ASSERT_EQ(App_IsActive(), 1);
  EXPECT_FALSE(Snd_GetStreamState(ch) & kStreamPaused);
  EXPECT_NE(Snd_PlayEffectByName("WAV\\STEP.WAV", kSndRestart), nullptr);
  Snd_Shutdown();
}

}  // namespace
