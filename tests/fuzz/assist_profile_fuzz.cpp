// Reads arbitrary bytes as an assistant profile (over the settings record, as a load does, and
// as the account block the starter reads), as the password sidecar beside it, and as a
// character name for the profile-name forms.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/assistant/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  // No per-user key can be made here: every sealed value is refused.
  setenv("XDG_CONFIG_HOME", "/proc/qv-fuzz-no-keys", 1);
  const std::int32_t remap = Assist_ApplyProfileBytes(data, size);
  if (remap != (size == kAssistLegacyBytes ? 1 : 0)) __builtin_trap();
  if (Assist_Settings().runFlags & 0x1u) __builtin_trap();

  const ProfileAccount account =
      Assist_ProfileAccountOf(std::string_view(reinterpret_cast<const char*>(data), size));
  if (account.account.size() > kProfileTextField || account.password.size() > kProfileTextField) __builtin_trap();
  if (account.hasReconnectLine != (size >= kProfileReconnectLineOffset + 4)) __builtin_trap();

  char password[20], protect[20];
  Assist_ParseAccountSidecar(std::string(reinterpret_cast<const char*>(data), size), password, protect);
  if (password[19] != 0 || protect[19] != 0) __builtin_trap();

  const std::string name(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
  char filtered[64], gbk[64];
  Assist_FilterProfileName(filtered, name.c_str());
  Assist_GbkProfileName(gbk, name.c_str());
  for (const char* out : {filtered, gbk}) {
    const std::size_t n = strnlen(out, 64);
    if (n > 63) __builtin_trap();
    // No separator survives, whatever the code page.
    for (std::size_t i = 0; i < n; ++i)
      if (out[i] == '/') __builtin_trap();
  }
  return 0;
}
