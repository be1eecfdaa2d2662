#pragma once
// The client's auto-login entry (qvconfig.ini, taken at start-up by the assistant) and the
// places in the assistant's settings record that the login steps read. The shell, the world's
// scene runner and the pre-game screens read them; the assistant owns and fills them.

#include <cstddef>
#include <cstdint>

// The auto-login entry: one record per "[setting]" block of qvconfig.ini while the file is
// read, and the one global entry this client took at start-up (all zero when none was taken;
// active while autoLogin is 1 and used is 0). Texts keep at most 20 bytes and a terminator.
struct QvConfigEntry {
  char username[21];
  char password[21];
  char protectPassword[21];  // the second password character select presets
  std::int32_t line;         // the server line to choose (0 means line 1)
  std::int32_t bindPid;      // the client process holding the entry; 0 = free
  std::int32_t autoLogin;    // 1: a starting client may take it
  std::int32_t charNumber;   // 1..3: the slot character select picks (else the first)
  std::int32_t autoAttack;   // non-zero: the assistant starts once in the world
  std::int32_t used;         // the client's own word: non-zero once the entry served
};
inline constexpr std::size_t kAssistAccountOffset = 1178;
inline constexpr std::size_t kAssistPasswordOffset = 1198;
inline constexpr std::size_t kAssistCharNumberOffset = 1242;  // i32, 0 means 1
inline constexpr std::size_t kAssistLineOffset = 1254;        // i32: the line to reconnect to
inline constexpr std::uint32_t kAssistReconnectOption = 0x20000;
