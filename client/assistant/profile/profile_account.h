#pragma once
// The account block of an assistant profile, for every program that reads or patches profiles:
// the client (its settings record, client/assistant/settings.h) and the multi-client starter
// (its profile import and reconnect-line patch). A profile is the raw 1334-byte settings record
// (1330 bytes in the older layout, whose account block sits at the same offsets); its account
// block holds the account, the two password fields (written as zeros: the passwords live in the
// sidecar "<profile>.acc" beside it, in the per-user protected form of os::ProtectText), the
// reconnection line, the character number and the wanted line.
//
// Nothing here keeps state; any thread may call it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::size_t kProfileRecordBytes = 1334;
inline constexpr std::size_t kProfileAccountOffset = 1178;          // 20 bytes, NUL-padded
inline constexpr std::size_t kProfilePasswordOffset = 1198;         // 20 bytes (zeros on disk)
inline constexpr std::size_t kProfileProtectPasswordOffset = 1218;  // 20 bytes (zeros on disk)
inline constexpr std::size_t kProfileReconnectLineOffset = 1238;    // i32
inline constexpr std::size_t kProfileCharacterNumberOffset = 1242;  // i32
inline constexpr std::size_t kProfileWantedLineOffset = 1254;       // i32: the line a login takes
inline constexpr std::size_t kProfileTextField = 20;
// A profile file read whole: anything longer is not a profile.
inline constexpr std::size_t kProfileMaxFileBytes = 64 * 1024;

// The account block as a reader sees it. Texts end at their first 0 byte; a field the file is
// too short for reads empty (texts) or as `present` false (numbers).
struct ProfileAccount {
  std::string account;
  std::string password;         // from the sidecar, else from a legacy profile's own field
  std::string protectPassword;  // likewise
  std::int32_t reconnectLine = 0;
  bool hasReconnectLine = false;
  std::int32_t characterNumber = 0;
  bool hasCharacterNumber = false;
};

// The sidecar of the profile at `setPath` (its ".set" replaced by ".acc").
std::string Assist_ProfileSidecarPath(const std::string& setPath);

// The sidecar's text for two passwords and its reader; the reader answers false for text that
// is not a sidecar of this user. Each field keeps at most 19 bytes, never half a double-byte
// character.
std::string Assist_FormatAccountSidecar(const char* password, const char* protectPassword);
bool Assist_ParseAccountSidecar(const std::string& text, char (&password)[20], char (&protectPassword)[20]);

// The account block of a profile's bytes, without its sidecar.
ProfileAccount Assist_ProfileAccountOf(std::string_view bytes);
// The account block of the profile file at `setPath`, the passwords taken from its sidecar when
// it reads, else from the profile's own non-zero fields (profiles older than the sidecar). False
// when the file cannot be read (or is longer than a profile can be).
bool Assist_ReadProfileAccount(const std::string& setPath, ProfileAccount* out);

// Writes `line` into the profile at `setPath` so that the next automatic reconnection logs in
// on it: the reconnection line (bytes 1238..1241) and, where the file holds it, the wanted line
// (1254..1257) that the login reads; no other byte changes and the size stays. The file is
// replaced through a temporary file and a rename, so a failed write leaves it whole. Answers
// false when the file cannot be read, is too short for the reconnection line, or cannot be
// written.
bool Assist_PatchProfileLine(const std::string& setPath, std::int32_t line);
