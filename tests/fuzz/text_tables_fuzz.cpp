// Arbitrary bytes as server.ini (scrambled), as a text-table record file and as the error
// catalogue. Reports that would stop the boot come back to a recovery point.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "client/shell/problem_reports.h"
#include "client/shell/server_list.h"
#include "client/tables/text_tables.h"
#include "engine/platform/errors.h"

namespace {

// Each input is written to one file in a per-process temporary directory, because the loaders take
// a path and not bytes. The server list is read first and its strings are checked, then the error
// catalogue and the record tables are loaded from that same file.
const std::string& FuzzDir() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/qv-text-fuzz-XXXXXX";
    const char* made = mkdtemp(tmpl);
    return std::string(made ? made : "/tmp");
  }();
  return dir;
}

std::string WriteInput(const char* name, const std::uint8_t* data, std::size_t size) {
  const std::string path = FuzzDir() + "/" + name;
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  Plat_SuppressMessageBoxes(1);
  const std::string path = WriteInput("input.txt", data, size);
  if (Cfg_LoadServerList(path.c_str()) > 0) {
    const ServerEntry* e = Cfg_GetServerEntries();
    for (std::int32_t i = 0; i < Cfg_GetServerCount(); ++i) {
      // Byte 31 of Name and byte 19 of both addresses must be zero, so an over-long value has to
      // be cut, a name to 31 characters at most.
      if (e[i].Name[31] != '\0' || e[i].Ip[19] != '\0' || e[i].ps_Ip[19] != '\0') __builtin_trap();
    }
  }
  Plat_SetRecoveryPoint([&] { Text_LoadErrorCatalogue(path.c_str()); });
  Text_MuteReports(1);
  Text_LoadResourceTables(path.c_str());
  Text_LoadNameTable(path.c_str());
  Text_GetName(1);
  Text_GetMusic(2);
  Text_MuteReports(0);
  // The record tables load again with reports unmuted, so this pass needs the recovery point that
  // the muted one did without.
  Plat_SetRecoveryPoint([&] { Text_LoadResourceTables(path.c_str()); });
  return 0;
}
