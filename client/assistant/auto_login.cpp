#include "client/assistant/auto_login.h"

#include <algorithm>
#include <cstring>

#include "client/shell/problem_reports.h"
#include "engine/platform/os/numbers.h"
#include "engine/platform/os/process.h"
#include "engine/platform/os/protect.h"
#include "engine/platform/os/shared_file.h"

namespace {

QvConfigEntry g_entry{};

constexpr std::size_t kTextKeep = 20;

bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Copies at most 20 bytes of `value`, stopping before a double-byte character that would not fit.
void CopyText(char (&field)[21], std::string_view value) {
  std::size_t n = 0;
  while (n < value.size() && n < kTextKeep) {
    const std::size_t step = IsLead(static_cast<unsigned char>(value[n])) && n + 1 < value.size() ? 2 : 1;
    if (n + step > kTextKeep) break;
    n += step;
  }
  std::memset(field, 0, sizeof field);
  std::memcpy(field, value.data(), n);
}

void ApplyKey(QvConfigEntry& r, std::string_view key, std::string_view value) {
  if (key == "username") CopyText(r.username, value);
  else if (key == "password") CopyText(r.password, os::UnprotectOrKeep(value, key));
  else if (key == "protect_password") CopyText(r.protectPassword, os::UnprotectOrKeep(value, key));
  else if (key == "line") r.line = os::LeadingInteger(value);
  else if (key == "bind_pid") r.bindPid = os::LeadingInteger(value);
  else if (key == "charnum") r.charNumber = os::LeadingInteger(value);
  else if (key == "auto_login") r.autoLogin = os::LeadingInteger(value);
  else if (key == "auto_attk") r.autoAttack = os::LeadingInteger(value);
}

std::string_view Text(const char (&field)[21]) { return std::string_view(field, strnlen(field, sizeof field)); }

}  // namespace

QvConfigEntry* Assist_GetQvConfigEntry() { return &g_entry; }

namespace {
// Walks the blocks: `open()` at each "[setting]", `key(k, v)` for each key line inside a block.
template <typename Open, typename Key>
void WalkQvConfig(std::string_view bytes, Open open, Key key) {
  bool inBlock = false;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.substr(0, 9) == "[setting]") {
      open();
      inBlock = true;
      continue;
    }
    if (!inBlock) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq + 1 >= line.size()) continue;
    key(line.substr(0, eq), line.substr(eq + 1));
  }
}
}  // namespace

std::vector<QvConfigEntry> Assist_ParseQvConfig(std::string_view bytes) {
  std::vector<QvConfigEntry> records;
  WalkQvConfig(
      bytes, [&] { records.emplace_back(); },
      [&](std::string_view k, std::string_view v) { ApplyKey(records.back(), k, v); });
  return records;
}

std::vector<QvConfigTexts> Assist_ParseQvConfigTexts(std::string_view bytes) {
  std::vector<QvConfigTexts> texts;
  WalkQvConfig(
      bytes, [&] { texts.emplace_back(); },
      [&](std::string_view k, std::string_view v) {
        if (k == "username") texts.back().username = v;
        else if (k == "password") texts.back().password = os::UnprotectOrKeep(v, k);
        else if (k == "protect_password") texts.back().protectPassword = os::UnprotectOrKeep(v, k);
      });
  return texts;
}

int Assist_ChooseQvConfigEntry(std::vector<QvConfigEntry>& records, std::int32_t ownPid,
                               bool (*isRunning)(std::int64_t pid)) {
  for (QvConfigEntry& r : records)
    if (r.bindPid != 0 && !isRunning(r.bindPid)) r.bindPid = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].autoLogin == 1 && records[i].bindPid == 0) {
      records[i].bindPid = ownPid;
      return static_cast<int>(i);
    }
  }
  return -1;
}

namespace {

// The protected form; when no per-user key can be had the text is written as it was held, which
// is what the file gave (a value that could not be deciphered stays in its stored form).
std::string Sealed(std::string_view plain, std::string_view key) {
  std::string sealed = os::ProtectText(plain, key);
  return sealed.empty() ? std::string(plain) : sealed;
}

}  // namespace

std::string Assist_FormatQvConfig(const std::vector<QvConfigEntry>& records,
                                  const std::vector<QvConfigTexts>* texts) {
  std::string out;
  auto line = [&out](std::string_view key, std::string_view value) {
    out.append(key).append("=").append(value).append("\r\n");
  };
  for (std::size_t i = 0; i < records.size(); ++i) {
    const QvConfigEntry& r = records[i];
    const QvConfigTexts* t = texts != nullptr && i < texts->size() ? &(*texts)[i] : nullptr;
    out += "[setting]\r\n";
    line("username", t ? std::string_view(t->username) : Text(r.username));
    line("password", Sealed(t ? std::string_view(t->password) : Text(r.password), "password"));
    line("protect_password",
         Sealed(t ? std::string_view(t->protectPassword) : Text(r.protectPassword), "protect_password"));
    line("line", std::to_string(r.line));
    line("bind_pid", std::to_string(r.bindPid));
    line("charnum", std::to_string(r.charNumber));
    line("auto_login", std::to_string(r.autoLogin));
    line("auto_attk", std::to_string(r.autoAttack));
  }
  return out;
}

int Assist_ReadQvConfigIn(const std::string& dir, std::int32_t ownPid) {
  const std::string path = dir + "/" + kQvConfigFile;
  // Held across the read, the choice and the write, so a second client sees this one's binding.
  os::FileLock lock(path);
  std::string bytes;
  bool truncated = false;
  os::ReadWholeFile(path, kQvConfigMaxBytes, bytes, &truncated);
  if (truncated) {
    // Rewriting what was read would drop the records past the limit: the file stays as it is.
    Dbg_Trace("online: %s is longer than %zu bytes: no auto-login entry is taken and the file is left as it is\n",
              kQvConfigFile, kQvConfigMaxBytes);
    return -1;
  }
  std::vector<QvConfigEntry> records = Assist_ParseQvConfig(bytes);
  std::vector<QvConfigTexts> texts = Assist_ParseQvConfigTexts(bytes);
  // An account whose name or password does not fit the record's field would log in cut, as
  // another account: it is not taken (and is said so), and the file keeps it whole.
  std::vector<std::int32_t> heldBack;
  for (std::size_t i = 0; i < records.size() && i < texts.size(); ++i) {
    const QvConfigTexts& t = texts[i];
    if (t.username.size() <= kTextKeep && t.password.size() <= kTextKeep && t.protectPassword.size() <= kTextKeep)
      continue;
    if (records[i].autoLogin == 1)
      Dbg_Trace("online: %s entry %zu is not taken: its account name or a password is longer than %zu bytes\n",
                kQvConfigFile, i + 1, kTextKeep);
    heldBack.push_back(static_cast<std::int32_t>(i));
  }
  std::vector<std::int32_t> wanted(heldBack.size());
  for (std::size_t k = 0; k < heldBack.size(); ++k) {
    wanted[k] = records[static_cast<std::size_t>(heldBack[k])].autoLogin;
    records[static_cast<std::size_t>(heldBack[k])].autoLogin = 0;
  }
  const int taken = Assist_ChooseQvConfigEntry(records, ownPid, os::IsProcessRunning);
  for (std::size_t k = 0; k < heldBack.size(); ++k) records[static_cast<std::size_t>(heldBack[k])].autoLogin = wanted[k];
  if (taken >= 0) {
    const QvConfigEntry& r = records[static_cast<std::size_t>(taken)];
    QvConfigEntry entry{};
    std::memcpy(entry.username, r.username, sizeof entry.username);
    std::memcpy(entry.password, r.password, sizeof entry.password);
    std::memcpy(entry.protectPassword, r.protectPassword, sizeof entry.protectPassword);
    entry.line = r.line;
    entry.autoLogin = r.autoLogin;
    entry.charNumber = r.charNumber;
    entry.autoAttack = r.autoAttack;
    g_entry = entry;
  }
  // Written back whether or not an entry was taken (dead bindings cleared); a failed write
  // leaves the old file.
  os::WriteFileReplacing(path, dir + "/" + kQvConfigTempFile, Assist_FormatQvConfig(records, &texts));
  // The parsed passwords die with the records.
  for (QvConfigTexts& t : texts) {
    std::fill(t.password.begin(), t.password.end(), '\0');
    std::fill(t.protectPassword.begin(), t.protectPassword.end(), '\0');
  }
  for (QvConfigEntry& r : records) {
    std::memset(r.password, 0, sizeof r.password);
    std::memset(r.protectPassword, 0, sizeof r.protectPassword);
  }
  return taken;
}

void Assist_ReadQvConfig() { Assist_ReadQvConfigIn(".", static_cast<std::int32_t>(os::ProcessId())); }
