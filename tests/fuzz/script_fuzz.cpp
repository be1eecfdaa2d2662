// Loads arbitrary bytes as a script image and runs it briefly. The first byte picks the form:
// even - the rest is a whole image; odd - the rest is code wrapped in a well-formed image,
// so the interpreter itself is reached quickly. Every input runs twice, on the translated code
// and on the byte loop alone; the two must leave the same runs, snapshot and log lines.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "client/script/script_internal.h"
#include "client/script/script_save.h"
#include "client/script/script_vm.h"
#include "tests/client/script/script_test_natives.h"

namespace {

std::string g_log;
void Keep(const char* line) {
  g_log += line;
  g_log += '\n';
}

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

void Describe(std::string& out) {
  char line[160];
  for (CScript* r = g_script.head; r; r = r->next) {
    std::snprintf(line, sizeof line, "run %d pc %u base %d top %d cap %d wait %d/%d last %u flags %u ended %d\n",
                  r->id, r->pc, r->base, r->top, r->Capacity(), r->waitId, r->waitArgCount, r->lastKind, r->flags,
                  r->ended ? 1 : 0);
    out += line;
    for (int32_t i = 0; i < r->top; ++i) {
      const ScriptValue c = r->stack[static_cast<size_t>(i)];
      std::snprintf(line, sizeof line, " %u:%u", c.kind, c.value);
      out += line;
      if (c.kind == kScriptKindText) out += g_script.texts.Get(c.value);
    }
    out += '\n';
  }
  for (int32_t w : g_script.registers.word) out += std::to_string(w) + ' ';
  out += '\n';
}

std::string Play(const std::vector<uint8_t>& image, bool translated) {
  Script_SetTranslatedCode(translated);
  g_log.clear();
  g_script.texts.Clear();  // both ways start from the same text handles
  Script_InitVM();
  scripttest::SetRunNatives();
  Script_SetNative(8, UnloadAll);

  std::string out;
  int32_t slot = Script_LoadFromMemory(image.data(), static_cast<int32_t>(image.size()));
  if (slot >= 0) {
    Script_CallFunction(1, "f", {1, 2, 3});
    Script_CallFunction(2, "g", {4});
    Script_CallFunctionById(3, 1);
    const ScriptTypedArg typed[] = {ScriptTypedArg::Text("t"), ScriptTypedArg::Number(-1)};
    Script_CallFunctionTyped(4, "f", typed);
    for (int frame = 0; frame < 4; ++frame) {
      Script_StepAllRuns();
      Describe(out);
    }
    std::vector<uint8_t> block;
    Script_SaveState([](const uint8_t* b, uint32_t n, void* u) { static_cast<std::vector<uint8_t>*>(u)->assign(b, b + n); },
                     &block);
    out.append(block.begin(), block.end());
    Script_RestoreState(block.data(), block.size());
    Script_StepAllRuns();
    Describe(out);
  }
  Script_ShutdownVM();
  out += g_log;
  Script_SetTranslatedCode(true);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static bool once = [] {
    Script_SetLogSink(Keep);
    Script_SetStepBudget(1000);
    Script_SetRunLimit(64);
    return true;
  }();
  (void)once;
  std::vector<uint8_t> image = (data[0] & 1) ? Wrap(data + 2, size - 2, data[1])
                                             : std::vector<uint8_t>(data + 1, data + size);
  const std::string words = Play(image, true);
  const std::string bytes = Play(image, false);
  if (words != bytes) {
    std::fprintf(stderr, "translated and byte-loop runs differ\n--- translated\n%s\n--- bytes\n%s\n", words.c_str(),
                 bytes.c_str());
    std::abort();
  }
  return 0;
}
