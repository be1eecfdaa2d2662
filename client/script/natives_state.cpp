// Natives 210..252: sound and music, input, starting scripts, and the client's state words.

#include <vector>

#include "client/script/native_args.h"
#include "client/script/native_services.h"
#include "client/script/script_host.h"
#include "client/tables/client_flags.h"
#include "client/tables/game_hooks.h"
#include "engine/platform/input.h"
#include "engine/sound/sound.h"

namespace {

// Passes a buffer to the script as a handle and not as a pointer. Native_SoundHandle answers 0 for
// null, so a refused name and a sound that did not start look the same to the script.
NativeResult Sound(SoundBuffer* s) { return NativeResult::Word(Native_SoundHandle(s)); }

// A file name from a script must stay inside the game directory or the archives.
const char* SafeName(const NativeArgs& a, int i) {
  // IsText is tested first, so Text is only asked of an argument that is text. Null means refused,
  // and the callers below then skip the play call and answer 0.
  return a.IsText(i) && Native_IsSafeScriptPath(a.Text(i)) ? a.Text(i) : nullptr;
}

// Starts the named function for the owner of the calling run with the words from `first` on.
NativeResult CallScript(const NativeArgs& a, std::uint32_t owner, int nameAt, int first) {
  // `first` skips the arguments that are not for the callee: native 236 called with 5 arguments
  // has the owner at 0 and the name at 1, so arguments 2, 3 and 4 are passed on.
  std::int32_t words[kScriptMaxNativeArgs] = {};
  int n = 0;
  // Both limits are needed: a.count keeps the loop on arguments that were given, and n keeps it
  // inside `words`. A call with nothing after the name leaves n at 0.
  for (int i = first; i < a.count && n < kScriptMaxNativeArgs; ++i) words[n++] = a.Int(i);
  // The span is cut to n, so the callee gets the number of words really passed and not the
  // zero-filled rest of the array.
  return NativeResult::Int(
      Script_CallFunction(owner, a.Text(nameAt), std::span<const std::int32_t>(words, static_cast<std::size_t>(n))));
}

// Native_RegisterAll installs each function under the number in its row, so order and gaps (217 to
// 219, for instance) don't matter. Native 221 tests the low halves of both held-input words when
// its argument is nonzero and the high halves otherwise; the key masks are the same bits 16 apart.
// Native 216 answers 0 when either the name or the object is refused. Natives 230 to 234 run the
// same code, since CallScript takes the argument count from the call. Native 246 answers the
// complement of its mask: 1 gives 0xFFFFFFFE.
const NativeRow kNativesStateRows[] = {
    {210, QV_NATIVE { return NativeResult::Int(Native_PlayMusic(a.Int(0), a.Int(1), a.Int(2))); },
     "Native_PlayMusic"},
    {211, QV_NATIVE { return NativeResult::Int(Native_PlayStageMusic(a.Int(0), a.Int(1), a.Int(2))); },
     "Native_PlayStageMusic"},
    {212, QV_NATIVE { return Sound(Snd_PlayEffect(a.Int(0), a.Word(1))); }, "Snd_PlayEffect"},
    {213, QV_NATIVE {
       const char* name = SafeName(a, 0);
       return Sound(name ? Snd_PlayEffectByName(name, a.Word(1)) : nullptr);
     }, "Snd_PlayEffectByName"},
    {214, QV_NATIVE {
       auto* s = static_cast<SoundBuffer*>(Native_SoundFromHandle(a.Word(0)));
       return NativeResult::Word(s ? Snd_StopEffectBuffer(s) : 0);
     }, "Snd_StopEffectBuffer"},
    {215, QV_NATIVE {
       const char* name = SafeName(a, 0);
       return Sound(name ? Snd_PlayEffectAt(name, a.Word(1), a.Int(2), a.Int(3)) : nullptr);
     }, "Snd_PlayEffectAt"},
    {216, QV_NATIVE {
       const char* name = SafeName(a, 0);
       SceneObject* o = NativeObjectArg(a, 2);
       if (!name || !o) return NativeResult::Int(0);
       return Sound(Snd_PlayEffectAt(name, a.Word(1), o->baseX, o->baseY));
     }, "Native_PlayEffectAtObject"},
    {220, QV_NATIVE { return NativeResult::Int(Plat_IsKeyPressed(a.Word(0))); }, "Native_IsKeyPressed"},
    {221, QV_NATIVE {
       std::uint32_t keys = 0, mouse = 0;
       g_GameHooks.heldInput(&keys, &mouse);
       if (a.Int(0) != 0) return NativeResult::Int((keys & 0x8070u) || (mouse & 0xFFFFu) ? 1 : 0);
       return NativeResult::Int((keys & 0x80700000u) || (mouse & 0xFFFF0000u) ? 1 : 0);
     }, "Native_AnyInput"},
    {222, QV_NATIVE { return NativeResult::Int(Plat_IsKeyDown(a.Word(0))); }, "Plat_IsKeyDown"},
    {230, QV_NATIVE { return CallScript(a, Script_GetCurrentOwner(), 0, 1); }, "Native_CallScript"},
    {231, QV_NATIVE { return CallScript(a, Script_GetCurrentOwner(), 0, 1); }, "Native_CallScript6"},
    {232, QV_NATIVE { return CallScript(a, Script_GetCurrentOwner(), 0, 1); }, "Native_CallScript7"},
    {233, QV_NATIVE { return CallScript(a, Script_GetCurrentOwner(), 0, 1); }, "Native_CallScript8"},
    {234, QV_NATIVE { return CallScript(a, Script_GetCurrentOwner(), 0, 1); }, "Native_CallScript9"},
    {235, QV_NATIVE { return NativeResult::Int(Script_IsFunctionRunning(a.Text(0))); }, "Native_IsScriptRunning"},
    {236, QV_NATIVE { return CallScript(a, a.Word(0), 1, 2); }, "Native_CallScriptAs"},
    {240, QV_NATIVE { return NativeResult::Int(World_GetStageCode()); }, "Native_GetStage"},
    {241, QV_NATIVE { return NativeResult::Int(World_GetStageEntry()); }, "Native_GetStageEntry"},
    {242, QV_NATIVE { return NativeResult::Int(App_TestScriptBit(a.Int(0))); }, "App_TestScriptBit"},
    {243, QV_NATIVE {
       App_SetScriptBit(a.Int(0));
       return NativeResult::Int(1);
     }, "App_SetScriptBit"},
    {244, QV_NATIVE {
       App_ClearScriptBit(a.Int(0));
       return NativeResult::Int(1);
     }, "App_ClearScriptBit"},
    {245, QV_NATIVE {
       App_SetStateFlags(a.Word(0));
       return NativeResult::Word(a.Word(0));
     }, "App_SetStateFlags"},
    {246, QV_NATIVE {
       App_ClearStateFlags(a.Word(0));
       return NativeResult::Word(~a.Word(0));
     }, "App_ClearStateFlags"},
    {247, QV_NATIVE { return NativeResult::Word(App_TestStateFlags(a.Word(0))); }, "App_TestStateFlags"},
    {248, QV_NATIVE { return NativeResult::Word(App_TestOptionFlags(a.Word(0))); }, "App_TestOptionFlags"},
    {249, QV_NATIVE { return NativeResult::Int(g_GameHooks.requestScene(a.Int(0), a.Int(1))); }, "World_RequestScene"},
    {250, QV_NATIVE { return NativeResult::Int(App_RandomRange(a.Int(0), a.Int(1))); }, "App_RandomRange"},
    {251, QV_NATIVE { return NativeResult::Int(App_RandomSpread(a.Int(0), a.Int(1))); }, "App_RandomSpread"},
    {252, QV_NATIVE { return NativeResult::Int(App_RandomTwoHalves(a.Int(0), a.Int(1))); }, "App_RandomTwoHalves"},
};

}  // namespace

// The table has static storage, so the span stays valid. Native_GetRegisteredRows copies these
// rows in with those of the other families.
std::span<const NativeRow> Native_StateRows() { return kNativesStateRows; }

// ---- music ----

std::int32_t Native_PlayMusic(std::int32_t track, std::int32_t loop, std::int32_t crossfade) {
  // Read before anything is stopped or faded, because the test below compares against the track
  // that was set on entry.
  const std::int32_t current = Snd_GetMusicTrack();
  // A request for -1 or for the current track changes nothing, so the music is not restarted and a
  // different `loop` is not applied.
  if (track == -1 || track == current) return current;
  // The fade path needs both a music channel and a nonzero `crossfade`; otherwise the old track is
  // stopped and the new one started directly.
  if (Snd_GetMusicChannel() != 0 && crossfade != 0) {
    // The fade call has no loop parameter here, so the loop choice travels in the top bit of the
    // track: track 5 goes as 0x80000005 when looped and as 5 when not.
    const std::uint32_t queued = static_cast<std::uint32_t>(track) | (loop ? 0x80000000u : 0u);
    return static_cast<std::int32_t>(Snd_MusicFade(3, static_cast<std::int32_t>(queued), nullptr));
  }
  Snd_StopMusic();
  return Snd_PlayMusic(track, loop, nullptr, crossfade);
}

// Looks the stage's track up first, so moving between two stages that share a track leaves the
// music running. When nothing changes it answers the looked-up track, so a stage whose entry is -1
// answers -1, where Native_PlayMusic would answer the current track.
std::int32_t Native_PlayStageMusic(std::int32_t stage, std::int32_t loop, std::int32_t crossfade) {
  const std::int32_t track = Tbl_GetStageMusic(stage);
  const std::int32_t current = Snd_GetMusicTrack();
  if (track == -1 || track == current) return track;
  if (Snd_GetMusicChannel() != 0 && crossfade != 0) {
    return static_cast<std::int32_t>(Snd_MusicFade(3, track, nullptr));
  }
  Snd_StopMusic();
  // This call takes the stage and not the track; the lookup above serves the comparison and the
  // fade.
  return Snd_PlayStageMusic(stage, loop, nullptr, crossfade);
}
