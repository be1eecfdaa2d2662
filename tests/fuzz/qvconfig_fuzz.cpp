// Reads arbitrary bytes as qvconfig.ini with both of its readers (the client's start-up step and
// the starter's list), and checks that what the client writes back reads back the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "client/assistant/auto_login.h"
#include "quickstart/starter.h"

namespace {
bool NoneRunning(std::int64_t) { return false; }
bool Same(const QvConfigEntry& a, const QvConfigEntry& b) {
  return std::strcmp(a.username, b.username) == 0 && std::strcmp(a.password, b.password) == 0 &&
         std::strcmp(a.protectPassword, b.protectPassword) == 0 && a.line == b.line && a.bindPid == b.bindPid &&
         a.autoLogin == b.autoLogin && a.charNumber == b.charNumber && a.autoAttack == b.autoAttack;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  // No per-user key can be made here: passwords are written back as they were read.
  setenv("XDG_CONFIG_HOME", "/proc/qv-fuzz-no-keys", 1);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  std::vector<QvConfigEntry> records = Assist_ParseQvConfig(bytes);
  for (const QvConfigEntry& r : records)
    if (r.username[20] != 0 || r.password[20] != 0 || r.protectPassword[20] != 0) __builtin_trap();
  Assist_ChooseQvConfigEntry(records, 4242, NoneRunning);
  const std::vector<QvConfigEntry> again = Assist_ParseQvConfig(Assist_FormatQvConfig(records));
  if (again.size() != records.size()) __builtin_trap();
  for (std::size_t i = 0; i < records.size(); ++i)
    if (!Same(records[i], again[i])) __builtin_trap();

  for (const AccountFileEntry& e : Qs_ParseConfig(bytes)) {
    if (e.username.empty()) __builtin_trap();
    if (e.username.find('\n') != std::string::npos || e.bindPid.find('\n') != std::string::npos) __builtin_trap();
  }
  return 0;
}
