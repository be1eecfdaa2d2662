// Feeds arbitrary definition texts to the NPC talk, script and script-function tables (script
// calls are checked against a small script-function table; a refused call ends in the fatal
// error's recovery point, never a crash), and the same bytes to the two NPC dialogue messages
// (4089, 4090) with the dialogue runner stepping once.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "client/tables/npc_talk_tables.h"
#include "client/tables/table_read.h"
#include "client/world/npc_talk.h"
#include "engine/platform/errors.h"
#include "engine/platform/platform.h"

int Msg_OnNpcDialog(const std::uint8_t* payload, int length, int connectionId, const struct MessageHeader* header);
int Msg_OnNpcDialogPage(const std::uint8_t* payload, int length, int connectionId,
                        const struct MessageHeader* header);

namespace {
std::string Write(const std::string& name, const std::uint8_t* data, std::size_t size) {
  // One folder per process, so an #include "DEFS.H" finds the defines beside the text.
  const std::string dir = "/tmp/npc_talk_fuzz_" + std::to_string(getpid());
  mkdir(dir.c_str(), 0700);
  const std::string path = dir + "/" + name;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool once = [] {
    Plat_InitDirectories();
    Plat_SuppressMessageBoxes(1);
    Tbl_SetProblemSink([](const TableProblem&) {});
    return true;
  }();
  (void)once;
  static const char kFuncs[] = "[script_func]\ncode = 1\nparam_num = 0\n[script_func]\ncode = 2\nparam_num = 3\n";
  const std::string defs = Write("DEFS.H", reinterpret_cast<const std::uint8_t*>("#define A 1\n#define B 2\n"), 24);
  (void)defs;
  const std::string funcs = Write("SCRIPTFUNC.TXT", reinterpret_cast<const std::uint8_t*>(kFuncs), sizeof kFuncs - 1);
  const std::string text = Write("NPC_TALK.TXT", data, size);
  Plat_SetRecoveryPoint([&] {
    Tbl_LoadScriptFuncTable(funcs.c_str());
    Tbl_LoadNpcTalkTable(text.c_str());
    Tbl_AddNpcTalkTable(text.c_str());
    Tbl_LoadScriptTable(text.c_str());
    for (std::int32_t code = 0; code <= 64; ++code) (void)Tbl_DescribeNpcTalkRecord(code);
    (void)Tbl_GetScriptTableEntry(static_cast<std::int32_t>(size % 300));
  });
  Msg_OnNpcDialog(data, static_cast<int>(size), 0, nullptr);
  Msg_OnNpcDialogPage(data, static_cast<int>(size), 0, nullptr);
  World_RunNpcTalk();
  World_StartNpcTalk(0, 0);
  std::remove(text.c_str());
  return 0;
}
