// Loads arbitrary bytes as a script image and runs it briefly. The first byte picks the form:
// even - the rest is a whole image; odd - the rest is code wrapped in a well-formed image,
// so the interpreter itself is reached quickly.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "client/script/script_save.h"
#include "client/script/script_vm.h"

namespace {

void Quiet(const char*) {}

NativeResult StartAgain(const NativeArgs& a) {
  return NativeResult::Int(Script_CallFunction(Script_GetCurrentOwner(), a.Text(0), {a.Int(1), a.Int(2)}));
}
NativeResult EndOne(const NativeArgs& a) { return NativeResult::Int(Script_EndRun(a.Int(0))); }
NativeResult EndSelf(const NativeArgs&) { return NativeResult::Int(Script_EndRun(Script_GetCurrentRunId())); }
NativeResult ResumeOne(const NativeArgs& a) { return NativeResult::Int(Script_ResumeRun(a.Int(0))); }
int Hold(ScriptWaitArg* args, int count) { return count > 0 && args[0].value-- > 0; }
NativeResult WaitSome(const NativeArgs& a) {
  Script_WaitOnFunction(Hold, a.Int(0) & 7, kScriptKindNumber);
  return NativeResult::None();
}
NativeResult Echo(const NativeArgs& a) { return NativeResult::Text(a.Text(0)); }
NativeResult Half(const NativeArgs& a) { return NativeResult::Float(a.Float(0) * 0.5f); }
NativeResult UnloadAll(const NativeArgs&) {
  Script_UnloadAllFiles();
  return NativeResult::None();
}

void Put(std::vector<uint8_t>& v, size_t at, uint32_t w) { std::memcpy(v.data() + at, &w, 4); }

std::vector<uint8_t> Wrap(const uint8_t* code, size_t n, uint8_t args) {
  // header | 2 function records | text table (2) | "a\0bc\0" | "f\0g\0" | code
  std::vector<uint8_t> img(44 + 32 + 8 + 5 + 4, 0);
  const uint32_t codeAt = static_cast<uint32_t>(img.size());
  Put(img, 24, 44);
  Put(img, 28, 2);
  Put(img, 32, 76);
  Put(img, 36, 2);
  Put(img, 40, 4);
  Put(img, 44, codeAt);
  Put(img, 48, args % 4);
  Put(img, 52, 89);
  Put(img, 56, 1);
  Put(img, 60, codeAt + (n >= 8 ? static_cast<uint32_t>(n / 2) & ~3u : 0));
  Put(img, 64, 0);
  Put(img, 68, 91);
  Put(img, 72, 2);
  Put(img, 76, 84);
  Put(img, 80, 86);
  std::memcpy(img.data() + 84, "a\0bc\0f\0g\0", 9);
  img.insert(img.end(), code, code + n);
  if (n == 0) img.resize(img.size() + 4, 0);
  return img;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static bool once = [] {
    Script_SetLogSink(Quiet);
    Script_SetStepBudget(1000);
    Script_SetRunLimit(64);
    return true;
  }();
  (void)once;
  Script_InitVM();
  Script_ClearNatives();
  Script_SetNative(1, StartAgain);
  Script_SetNative(2, EndOne);
  Script_SetNative(3, EndSelf);
  Script_SetNative(4, ResumeOne);
  Script_SetNative(5, WaitSome);
  Script_SetNative(6, Echo);
  Script_SetNative(7, Half);
  Script_SetNative(8, UnloadAll);

  std::vector<uint8_t> image = (data[0] & 1) ? Wrap(data + 2, size - 2, data[1])
                                             : std::vector<uint8_t>(data + 1, data + size);
  int32_t slot = Script_LoadFromMemory(image.data(), static_cast<int32_t>(image.size()));
  if (slot >= 0) {
    CScriptFile* f = Script_GetFile(slot);
    (void)f;
    Script_CallFunction(1, "f", {1, 2, 3});
    Script_CallFunction(2, "g", {4});
    Script_CallFunctionById(3, 1);
    const ScriptTypedArg typed[] = {ScriptTypedArg::Text("t"), ScriptTypedArg::Number(-1)};
    Script_CallFunctionTyped(4, "f", typed);
    for (int frame = 0; frame < 4; ++frame) Script_StepAllRuns();
    std::vector<uint8_t> block;
    Script_SaveState([](const uint8_t* b, uint32_t n, void* u) { static_cast<std::vector<uint8_t>*>(u)->assign(b, b + n); },
                     &block);
    Script_RestoreState(block.data(), block.size());
    Script_StepAllRuns();
  }
  Script_ShutdownVM();
  return 0;
}
