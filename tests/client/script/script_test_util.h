#pragma once
// Helpers shared by the script VM tests: assemble text, load it, capture log lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/script/script_internal.h"
#include "client/script/script_vm.h"
#include "tools/scriptasm/script_asm.h"

namespace scripttest {

inline std::vector<std::string>& LogLines() {
  static std::vector<std::string> lines;
  return lines;
}
inline void CaptureLog(const char* line) { LogLines().emplace_back(line); }

inline std::vector<uint8_t> Asm(const std::string& source) {
  std::string error;
  std::vector<uint8_t> image = scriptasm::Assemble(source, &error);
  EXPECT_FALSE(image.empty()) << error << "\n" << source;
  return image;
}

// Assembles and loads into the first free slot; answers the slot.
inline int32_t Load(const std::string& source) {
  std::vector<uint8_t> image = Asm(source);
  return Script_LoadFromMemory(image.data(), static_cast<int32_t>(image.size()));
}

// Every test starts from a fresh VM with the default natives and a captured log.
class VmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogLines().clear();
    Script_SetLogSink(CaptureLog);
    Script_ResetFileCallbacks();
    Script_ClearNatives();
    Script_InitVM();
  }
  void TearDown() override {
    Script_ShutdownVM();
    EXPECT_EQ(Script_LiveTextCount(), 0u) << "texts leaked";
    Script_SetStepBudget(0);
    Script_SetPassBudget(0);
    Script_SetTextPoolLimit(0);
    Script_SetLogSink(nullptr);
  }
  static CScript* Run(int32_t id) { return Script_FindRun(id); }
  // Cells above the run's frame base (locals and temporaries).
  static std::vector<ScriptValue> Frame(int32_t id) {
    CScript* r = Script_FindRun(id);
    std::vector<ScriptValue> out;
    if (!r) return out;
    for (int32_t i = r->base + 1; i < r->top; ++i) out.push_back(r->stack[static_cast<size_t>(i)]);
    return out;
  }
  static std::string TextOf(ScriptValue c) { return g_script.texts.Get(c.value); }
};

}  // namespace scripttest
