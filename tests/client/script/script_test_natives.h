#pragma once
// Natives that let script images start, end, resume and wait on runs and hand back texts and
// floats: the translated-code tests and the script fuzz target register the same set under the
// same numbers, so a run is played alike by both.

#include "client/script/script_vm.h"

namespace scripttest {

inline NativeResult StartAgain(const NativeArgs& a) {
  return NativeResult::Int(Script_CallFunction(Script_GetCurrentOwner(), a.Text(0), {a.Int(1), a.Int(2)}));
}
inline NativeResult EndOne(const NativeArgs& a) { return NativeResult::Int(Script_EndRun(a.Int(0))); }
inline NativeResult EndSelf(const NativeArgs&) { return NativeResult::Int(Script_EndRun(Script_GetCurrentRunId())); }
inline NativeResult ResumeOne(const NativeArgs& a) { return NativeResult::Int(Script_ResumeRun(a.Int(0))); }
inline int Hold(ScriptWaitArg* args, int count) { return count > 0 && args[0].value-- > 0; }
inline NativeResult WaitSome(const NativeArgs& a) {
  Script_WaitOnFunction(Hold, a.Int(0) & 7, kScriptKindNumber);
  return NativeResult::None();
}
inline NativeResult Echo(const NativeArgs& a) { return NativeResult::Text(a.Text(0)); }
inline NativeResult Half(const NativeArgs& a) { return NativeResult::Float(a.Float(0) * 0.5f); }

// Clears the natives and registers the set above as natives 1 to 7.
inline void SetRunNatives() {
  Script_ClearNatives();
  Script_SetNative(1, StartAgain);
  Script_SetNative(2, EndOne);
  Script_SetNative(3, EndSelf);
  Script_SetNative(4, ResumeOne);
  Script_SetNative(5, WaitSome);
  Script_SetNative(6, Echo);
  Script_SetNative(7, Half);
}

}  // namespace scripttest
