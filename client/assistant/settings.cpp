#include "client/assistant/settings.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "client/assistant/run_state.h"
#include "client/assistant/trade_lists.h"
#include "client/pregame/login_server_list.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/world/session_messages.h"
#include "engine/platform/os/fs.h"
#include "engine/platform/os/protect.h"
#include "engine/platform/os/shared_file.h"
#include "engine/platform/os/text.h"

namespace {

AssistSettings g_settings{};
bool g_profileRead = false;
char g_characterName[64] = "";

constexpr std::size_t kNameBytes = 64;
constexpr std::size_t kScanCountLimit = 8192;  // larger files count no non-zero bytes
constexpr std::size_t kSidecarMaxBytes = 4096;

std::string DirOf(const std::string& gameDir) {
  std::string d = gameDir.empty() ? std::string(".") : gameDir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d + "/";
}

std::string ProfileDir(const std::string& gameDir) { return DirOf(gameDir) + "Profile"; }

std::string SetPath(const std::string& gameDir, std::int32_t line, const char* name) {
  char head[16];
  std::snprintf(head, sizeof head, "/%04d_", line);
  return ProfileDir(gameDir) + head + name + ".set";
}

// A byte that may follow a lead byte in a double-byte character; a separator never does, so the
// filter replaces every one of them.
bool IsTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFE); }

bool IsForbidden(unsigned char c) {
  return c == '|' || c == '>' || c == '<' || c == '"' || c == '?' || c == '*' || c == ':' || c == '/' || c == '\\';
}

// The debug log: appended to while open; a log that cannot be opened only silences it.
class LoadLog {
 public:
  explicit LoadLog(const std::string& path) {
    // A FIFO or device under the log's name only silences it.
    const int fd = os::OpenRegular(path, O_WRONLY | O_APPEND | O_CREAT);
    if (fd >= 0 && (f_ = ::fdopen(fd, "ab")) == nullptr) ::close(fd);
  }
  ~LoadLog() {
    if (f_ != nullptr) std::fclose(f_);
  }
  LoadLog(const LoadLog&) = delete;
  LoadLog& operator=(const LoadLog&) = delete;
  template <typename... A>
  void Line(const char* format, A... args) {
    if (f_ == nullptr) return;
    std::fprintf(f_, format, args...);
    std::fputs("\r\n", f_);
  }

 private:
  std::FILE* f_ = nullptr;
};

// Opens a regular file for reading; -1 for anything else (a directory, a FIFO that would block).
int OpenRegular(const std::string& path) { return os::OpenRegular(path, O_RDONLY); }

std::int64_t SizeOf(int fd) {
  struct stat st{};
  return ::fstat(fd, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

std::size_t ReadUpTo(int fd, std::uint8_t* out, std::size_t want) {
  std::size_t got = 0;
  while (got < want) {
    const ssize_t n = ::pread(fd, out + got, want - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

// Wide text of a name in one code page (as UTF-8, which compares the same), at most 64
// characters; empty when it does not convert.
std::string Decoded(std::uint32_t cp, std::string_view bytes) {
  std::string out;
  if (!os::Convert(cp, os::kCpUtf8, bytes, out)) return {};
  std::size_t chars = 0, i = 0;
  for (; i < out.size() && chars < 64; ++chars) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  }
  out.resize(std::min(i, out.size()));
  return out;
}

bool SameName(std::string_view part, std::string_view name) {
  const std::string p950 = Decoded(os::kCpBig5, part), p936 = Decoded(os::kCpGbk, part);
  const std::string n950 = Decoded(os::kCpBig5, name), n936 = Decoded(os::kCpGbk, name);
  auto eq = [](const std::string& a, const std::string& b) { return !a.empty() && a == b; };
  return eq(p950, n950) || eq(p950, n936) || eq(p936, n950) || eq(p936, n936);
}

// Copies at most `keep` bytes of `text` into a zeroed field, never half a double-byte character.
template <std::size_t N>
void PutText(char (&field)[N], std::string_view text, std::size_t keep) {
  std::size_t n = 0;
  while (n < text.size() && text[n] != '\0') {
    const std::size_t step = os::IsLeadByte(static_cast<unsigned char>(text[n])) ? 2 : 1;
    if (n + step > keep || n + step > text.size()) break;
    n += step;
  }
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), n);
}

std::string_view FieldText(const char* field, std::size_t size) { return {field, strnlen(field, size)}; }

void RefillFromSidecar(const std::string& setPath) {
  std::string text;
  if (!os::ReadWholeFile(Assist_ProfileSidecarPath(setPath), kSidecarMaxBytes, text)) return;
  char password[20], protect[20];
  if (!Assist_ParseAccountSidecar(text, password, protect)) return;
  std::memcpy(g_settings.password, password, sizeof password);
  std::memcpy(g_settings.protectPassword, protect, sizeof protect);
  std::memset(password, 0, sizeof password);
  std::memset(protect, 0, sizeof protect);
}

struct Candidate {
  std::string file;
  std::int64_t size;
  std::int64_t score;
};

}  // namespace

AssistSettings& Assist_Settings() { return g_settings; }
std::uint8_t* Assist_GetSettings() { return reinterpret_cast<std::uint8_t*>(&g_settings); }
char* Assist_CurrentCharacterName() { return g_characterName; }

AssistSlot Assist_SkillSet2Slot(std::int32_t n) {
  AssistSlot slot{};
  if (n >= 0 && n < 6)
    std::memcpy(&slot, Assist_GetSettings() + offsetof(AssistSettings, skillSet2) + 4 * n, sizeof slot);
  return slot;
}

void Assist_FilterProfileName(char* dst, const char* src) {
  if (dst == nullptr) return;
  std::size_t o = 0;
  if (src != nullptr) {
    for (std::size_t i = 0; src[i] != '\0' && o + 1 < kNameBytes;) {
      const unsigned char c = static_cast<unsigned char>(src[i]);
      if (os::IsLeadByte(c) && IsTrailByte(static_cast<unsigned char>(src[i + 1]))) {
        if (o + 2 >= kNameBytes) break;
        dst[o++] = src[i++];
        dst[o++] = src[i++];
        continue;
      }
      dst[o++] = IsForbidden(c) ? '_' : static_cast<char>(c);
      ++i;
    }
  }
  dst[o] = '\0';
}

namespace {
// The raw conversion of a name's first 63 bytes from Big5 to GBK; empty when nothing usable
// comes out.
std::string RawGbk(const char* src) {
  const std::string_view in(src, strnlen(src, kNameBytes - 1));
  std::string out;
  if (!os::Convert(os::kCpBig5, os::kCpGbk, in, out)) return {};
  return out;
}
bool HasHighByte(const char* s) {
  for (; *s != '\0'; ++s)
    if (static_cast<unsigned char>(*s) >= 0x80) return true;
  return false;
}
}  // namespace

void Assist_GbkProfileName(char* dst, const char* src) {
  if (dst == nullptr || src == nullptr) return;
  char copy[kNameBytes];
  PutText(copy, src, kNameBytes - 1);
  if (HasHighByte(copy)) {
    const std::string gbk = RawGbk(copy);
    if (!gbk.empty() && gbk.size() <= kNameBytes - 1) PutText(copy, gbk, kNameBytes - 1);
  }
  Assist_FilterProfileName(dst, copy);
}

void Assist_SetProfileDefaults(AssistSettings& s) {
  s = AssistSettings{};
  s.runFlags = 0xC0;
  s.huntRadius = 100;
  s.percentB = 80;
  s.percentA = 20;
  s.percent40 = 50;
  s.percent80 = 50;
  s.flagParams56[1] = 80;  // offset 57
  s.percent200000 = 20;
  s.value940 = 0;
  s.value941 = 32163;
  s.value945 = 1773;
}

void Assist_ForgetProfileRead() { g_profileRead = false; }

std::int32_t Assist_ApplyProfileBytes(const std::uint8_t* bytes, std::size_t size) {
  auto* record = Assist_GetSettings();
  std::int32_t remap = 0;
  if (size == kAssistLegacyBytes) {
    // The older layout lacked the word at 1302: everything behind it moves 4 bytes on.
    std::memcpy(record, bytes, 1302);
    std::memset(record + 1302, 0, 4);
    std::memcpy(record + 1306, bytes + 1302, kAssistLegacyBytes - 1302);
    remap = 1;
  } else if (bytes != nullptr) {
    std::memcpy(record, bytes, std::min(size, kAssistSettingsBytes));
  }
  g_profileRead = true;
  AssistSettings& s = g_settings;
  s.runFlags &= ~0x1u;
  s.optionWord3 &= ~0x20000000u;
  // Older files kept the first slot of each skill set at 4 and 8.
  if (s.legacySkill1.id != 0) {
    s.skillSet1[0] = s.legacySkill1;
    s.legacySkill1 = AssistSlot{};
  }
  if (s.legacySkill2.id != 0) {
    s.skillSet2[0] = s.legacySkill2;
    s.legacySkill2 = AssistSlot{};
  }
  return remap;
}

bool Assist_LoadProfileIn(const std::string& gameDir, std::int32_t serverLine, const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  const std::string nameText(name, strnlen(name, kNameBytes - 1));
  AssistSettings kept{};
  const bool hadProfile = g_profileRead;
  if (hadProfile) kept = g_settings;
  Assist_SetProfileDefaults(g_settings);

  bool read = false;
  {
    LoadLog log(DirOf(gameDir) + "gs_load_debug.txt");
    log.Line("Load fname=[%s] server=%d v19-scan", nameText.c_str(), serverLine);

    // The candidates in name order, so that equal scores pick the same file on every disk.
    std::vector<std::string> files;
    const std::string dir = ProfileDir(gameDir);
    if (DIR* d = ::opendir(dir.c_str())) {
      while (const dirent* e = ::readdir(d)) {
        const std::string_view n(e->d_name);
        if (n.size() > 4 && os::WildcardMatch("*.set", e->d_name)) files.emplace_back(n);
      }
      ::closedir(d);
    }
    std::sort(files.begin(), files.end());
    Candidate best{"", -1, -1};
    for (const std::string& file : files) {
      const std::size_t under = file.find('_'), dot = file.rfind('.');
      if (under == std::string::npos || dot == std::string::npos || dot <= under) continue;
      const std::string_view part = std::string_view(file).substr(under + 1, dot - under - 1);
      if (part.empty() || part.size() > 62) continue;
      if (!SameName(part, nameText)) continue;
      const int fd = OpenRegular(dir + "/" + file);
      if (fd < 0) continue;
      const std::int64_t size = SizeOf(fd);
      std::int64_t nz = 0;
      if (size >= 1 && size <= static_cast<std::int64_t>(kScanCountLimit)) {
        std::uint8_t buffer[kScanCountLimit];
        const std::size_t got = ReadUpTo(fd, buffer, static_cast<std::size_t>(size));
        nz = std::count_if(buffer, buffer + got, [](std::uint8_t b) { return b != 0; });
      }
      ::close(fd);
      log.Line("  cand=[%s] size=%lld nz=%lld", file.c_str(), static_cast<long long>(size),
               static_cast<long long>(nz));
      const std::int64_t score = 2 * nz + (size == static_cast<std::int64_t>(kAssistSettingsBytes) ? 1 : 0) +
                                 (part == nameText ? 4 : 0);
      if (score > best.score) best = Candidate{file, size, score};
    }

    int fd = -1;
    std::string openedPath;
    if (best.score >= 0) {
      openedPath = dir + "/" + best.file;
      fd = OpenRegular(openedPath);
      log.Line("  best=[%s] nz=%lld h=%d", openedPath.c_str(), static_cast<long long>(best.score), fd);
    }
    if (fd < 0) {
      char filtered[kNameBytes], gbk[kNameBytes];
      Assist_FilterProfileName(filtered, nameText.c_str());
      Assist_GbkProfileName(gbk, nameText.c_str());
      const std::string raw = RawGbk(nameText.c_str());
      const std::string forms[5] = {nameText, filtered, filtered, gbk, raw};
      for (int i = 0; i < 5 && fd < 0; ++i) {
        if (i == 4 && raw.empty()) break;
        // A raw form holding a separator would name a file outside Profile/: it is not tried.
        const bool inside = forms[i].find('/') == std::string::npos && !forms[i].empty();
        const std::string path = SetPath(gameDir, serverLine, forms[i].c_str());
        if (inside) fd = OpenRegular(path);
        log.Line("  fb try %d name=[%s] h=%d", i, forms[i].c_str(), fd);
        if (fd >= 0) openedPath = path;
      }
    }
    log.Line("  final h=%d", fd);

    if (fd >= 0) {
      const std::int64_t size = SizeOf(fd);
      std::uint8_t bytes[kAssistSettingsBytes] = {};
      const std::size_t want = static_cast<std::size_t>(std::clamp<std::int64_t>(size, 0, kAssistSettingsBytes));
      const std::size_t got = ReadUpTo(fd, bytes, want);
      ::close(fd);
      // A file that shrank while read counts by what it held.
      const std::int32_t remap = Assist_ApplyProfileBytes(bytes, got);
      log.Line("  read fsize=%lld struct=%d remap=%d", static_cast<long long>(size),
               static_cast<int>(kAssistSettingsBytes), remap);
      RefillFromSidecar(openedPath);
      read = true;
    }
  }
  if (read) Assist_SendHuntPointReport();
  else if (hadProfile) g_settings = kept;
  Assist_LoadTradeListsIn(gameDir, serverLine, 0, name);
  Assist_LoadTradeListsIn(gameDir, serverLine, 1, name);
  return read;
}

bool Assist_SaveProfileIn(const std::string& gameDir, std::int32_t serverLine, const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  const std::string dir = ProfileDir(gameDir);
  ::mkdir(DirOf(gameDir).c_str(), 0755);
  ::mkdir(dir.c_str(), 0755);
  char filtered[kNameBytes];
  Assist_FilterProfileName(filtered, name);
  const std::string path = SetPath(gameDir, serverLine, filtered);

  AssistSettings onDisk = g_settings;
  std::memset(onDisk.password, 0, sizeof onDisk.password);
  std::memset(onDisk.protectPassword, 0, sizeof onDisk.protectPassword);
  bool saved = os::WriteFileReplacing(
      path, path + ".tmp", std::string_view(reinterpret_cast<const char*>(&onDisk), sizeof onDisk));

  const std::string sidecar = Assist_ProfileSidecarPath(path);
  const std::string_view pw = FieldText(g_settings.password, sizeof g_settings.password);
  const std::string_view ppw = FieldText(g_settings.protectPassword, sizeof g_settings.protectPassword);
  if (pw.empty() && ppw.empty()) {
    ::unlink(sidecar.c_str());  // no secrets: no stale ones either
  } else {
    const std::string text = Assist_FormatAccountSidecar(g_settings.password, g_settings.protectPassword);
    // No per-user key: the passwords stay in memory only, never in the clear on the disk.
    if (!text.empty() && !os::WriteFileReplacing(sidecar, sidecar + ".tmp", text)) saved = false;
  }
  // The trade lists are part of the profile: one that has entries and cannot be written makes the
  // save a failure the player hears of (its old file stays as it was).
  for (std::int32_t which = 0; which < 2; ++which) {
    const AssistTradeList& list = which == 0 ? Assist_BuyList() : Assist_SellList();
    if (list.HasArray() && list.Count() > 0 && !Assist_SaveTradeListIn(gameDir, serverLine, which, name))
      saved = false;
  }
  return saved;
}

namespace {
// The game directory: the program's own, which the client's start-up made the current one.
std::string GameHostDir() { return os::CurrentDir(); }
}  // namespace

void Assist_LoadProfile(const char* characterName) {
  Assist_LoadProfileIn(GameHostDir(), Login_GetServerId(), characterName);
}

bool Assist_SaveOwnProfile() {
  const char* name = World_GetPlayerName();
  if (name == nullptr || name[0] == '\0' || Msg_HasServerScript() == 0) return false;
  return Assist_SaveProfileIn(GameHostDir(), Login_GetServerId(), name);
}

void Assist_SaveProfile(const char* characterName) {
  // Profiles are kept only while the server's script is loaded, that is, after a world entry.
  if (characterName == nullptr || characterName[0] == '\0' || Msg_HasServerScript() == 0) return;
  // Nobody pressed a button here, so a profile that could not be written is told in the chat.
  if (!Assist_SaveProfileIn(GameHostDir(), Login_GetServerId(), characterName))
    Win_Chat_ShowSystemMessage(os::Big5("保存內掛配置失敗！").c_str());
}
