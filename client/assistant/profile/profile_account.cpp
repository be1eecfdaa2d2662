// The profile account block: reading it (with the password sidecar), the sidecar's text, and
// the line patch of the multi-client starter.

#include "client/assistant/profile/profile_account.h"

#include <algorithm>
#include <cstring>

#include "engine/platform/os/protect.h"
#include "engine/platform/os/shared_file.h"
#include "engine/platform/os/text.h"

namespace {

// Reads the account fields of a saved profile at fixed byte offsets, lays the two passwords of a
// protected text file over them, and rewrites the line numbers inside an existing profile. A read
// takes the whole file, cuts the fields out of it, then tries the sidecar, whose passwords count
// only if its text parses as a whole. The formatter and the parser share the key names, which are
// also passed to the protect and unprotect calls, so both sides must change together.
constexpr std::size_t kSidecarMaxBytes = 4096;

// Copies at most `keep` bytes of `text` into a zeroed field, never half a double-byte character.
void PutProfileText(char (&field)[20], std::string_view text, std::size_t keep) {
  std::size_t n = 0;
  while (n < text.size() && text[n] != '\0') {
    const std::size_t step = os::IsLeadByte(static_cast<unsigned char>(text[n])) ? 2 : 1;
    // Callers keep 19 of the 20 bytes, so a closing 0 remains. With 18 bytes taken, a double-byte
    // character would make 20 and is dropped whole.
    if (n + step > keep || n + step > text.size()) break;
    n += step;
  }
  std::memset(field, 0, sizeof field);
  std::memcpy(field, text.data(), n);
}

std::string_view BoundedText(const char* field, std::size_t size) { return {field, strnlen(field, size)}; }

// The text of a fixed field of `bytes`: up to its first 0 byte; empty when the bytes end first.
std::string ProfileField(std::string_view bytes, std::size_t at) {
  if (bytes.size() < at + kProfileTextField) return {};
  const std::string_view f = bytes.substr(at, kProfileTextField);
  // Without a 0 byte find gives npos, and the minimum turns that into the full 20 bytes.
  return std::string(f.substr(0, std::min(f.size(), f.find('\0'))));
}

bool ProfileInt(std::string_view bytes, std::size_t at, std::int32_t* value) {
  if (bytes.size() < at + 4) return false;
  // Copied bytewise because the offsets are not multiples of 4 (1238 = 4 * 309 + 2).
  std::memcpy(value, bytes.data() + at, 4);
  return true;
}

}  // namespace

std::string Assist_ProfileSidecarPath(const std::string& setPath) {
  // Drops the last four characters whatever they are; a shorter path only gains the suffix.
  const std::size_t stem = setPath.size() >= 4 ? setPath.size() - 4 : setPath.size();
  return setPath.substr(0, stem) + ".acc";
}

std::string Assist_FormatAccountSidecar(const char* password, const char* protectPassword) {
  const std::string_view pw = BoundedText(password, 19), ppw = BoundedText(protectPassword, 19);
  const std::string a = os::ProtectText(pw, "password"), b = os::ProtectText(ppw, "protect_password");
  // An empty result for a non-empty password means protecting it failed, so callers must take
  // empty text as failure.
  if ((!pw.empty() && a.empty()) || (!ppw.empty() && b.empty())) return {};
  return "password=" + a + "\r\nprotect_password=" + b + "\r\n";
}

bool Assist_ParseAccountSidecar(const std::string& text, char (&password)[20], char (&protectPassword)[20]) {
  std::memset(password, 0, sizeof password);
  std::memset(protectPassword, 0, sizeof protectPassword);
  bool any = false, bad = false;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    // A last line without a newline still counts: it ends at the text's size, and the next start
    // lies past it.
    if (end == std::string::npos) end = text.size();
    std::string_view line = std::string_view(text).substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key != "password" && key != "protect_password") continue;
    std::string plain;
    // An empty value is valid and stores an empty password.
    if (!value.empty() && !os::UnprotectText(value, key, plain)) {
      bad = true;
      continue;
    }
    if (key == "password") PutProfileText(password, plain, 19);
    else PutProfileText(protectPassword, plain, 19);
    std::fill(plain.begin(), plain.end(), '\0');
    any = true;
  }
  // One bad value fails the whole text though the other field may already be filled, so use the
  // arrays only on true.
  return any && !bad;
}

ProfileAccount Assist_ProfileAccountOf(std::string_view bytes) {
  ProfileAccount a;
  a.account = ProfileField(bytes, kProfileAccountOffset);
  a.password = ProfileField(bytes, kProfilePasswordOffset);
  a.protectPassword = ProfileField(bytes, kProfileProtectPasswordOffset);
  a.hasReconnectLine = ProfileInt(bytes, kProfileReconnectLineOffset, &a.reconnectLine);
  a.hasCharacterNumber = ProfileInt(bytes, kProfileCharacterNumberOffset, &a.characterNumber);
  return a;
}

bool Assist_ReadProfileAccount(const std::string& setPath, ProfileAccount* out) {
  std::string bytes;
  bool truncated = false;
  if (!os::ReadWholeFile(setPath, kProfileMaxFileBytes, bytes, &truncated) || truncated) {
    *out = ProfileAccount{};
    return false;
  }
  *out = Assist_ProfileAccountOf(bytes);
  std::string text;
  char password[20], protect[20];
  if (os::ReadWholeFile(Assist_ProfileSidecarPath(setPath), kSidecarMaxBytes, text) &&
      Assist_ParseAccountSidecar(text, password, protect)) {
    // Both passwords are replaced together, even by empty ones.
    out->password.assign(password, strnlen(password, sizeof password));
    out->protectPassword.assign(protect, strnlen(protect, sizeof protect));
    std::memset(password, 0, sizeof password);
    std::memset(protect, 0, sizeof protect);
  }
  return true;
}

bool Assist_PatchProfileLine(const std::string& setPath, std::int32_t line) {
  std::string bytes;
  bool truncated = false;
  // A truncated read must stop here, since writing it back would cut off the file's tail.
  if (!os::ReadWholeFile(setPath, kProfileMaxFileBytes, bytes, &truncated) || truncated) return false;
  if (bytes.size() < kProfileReconnectLineOffset + 4) return false;
  std::memcpy(bytes.data() + kProfileReconnectLineOffset, &line, 4);
  // Needs 1258 bytes; a file of 1242 to 1257 gets only the reconnection line.
  if (bytes.size() >= kProfileWantedLineOffset + 4) std::memcpy(bytes.data() + kProfileWantedLineOffset, &line, 4);
  return os::WriteFileReplacing(setPath, setPath + ".tmp", bytes);
}
