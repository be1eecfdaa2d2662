// The mail record's messages and the local mail backups (see mail_record.h).

#include "client/forms/mail_record.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "client/net/dispatch.h"
#include "client/net/message.h"
#include "client/net/wrong_length.h"
#include "client/shell/name_table.h"
#include "client/world/game_state_access.h"
#include "engine/platform/byte_reader.h"
#include "engine/platform/os/shared_file.h"

namespace {

namespace fs = std::filesystem;

// A fixed text field as a string, up to its first zero.
std::string MailFieldText(const char* field, std::size_t size) { return std::string(field, ::strnlen(field, size)); }

bool MailSameName(const std::string& a, const char* b) {
  return Text_LowerBig5(a.c_str()) == Text_LowerBig5(b != nullptr ? b : "");
}

const char* MailPlayerName() {
  const char* name = World_GetPlayerName();
  return name != nullptr ? name : "";
}

std::string MailPlayerPrefix() {
  const std::string player = MailBackup_PlayerFileName(MailPlayerName());
  if (player.empty()) return {};
  return player + "-" + std::to_string(static_cast<std::uint32_t>(World_GetPlayerCharId())) + "-";
}

bool MailEndsWithHdb(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".hdb";
}

MailSendHook g_mailSendHook = nullptr;

void MailSend(std::uint32_t serial, std::int32_t code, const void* payload, std::int32_t length) {
  if (g_mailSendHook != nullptr) {
    g_mailSendHook(code, payload, length);
    return;
  }
  Net_SendMessage(0, serial, code, payload, length, 0);
}

void MailMakeFolder() {
  std::error_code ec;
  fs::create_directories(kMailBackupFolder, ec);
}

}  // namespace

bool Mail_DecodeRecord(const std::uint8_t* payload, std::int32_t length, MailRecord* out) {
  if (!Net_LengthFits(payload, length, sizeof(MailRecord), false)) return false;
  std::memcpy(out, payload, sizeof(MailRecord));
  // Fixed texts end inside their fields whatever arrived.
  out->sender[sizeof out->sender - 1] = '\0';
  out->recipient[sizeof out->recipient - 1] = '\0';
  out->title[sizeof out->title - 1] = '\0';
  out->text[sizeof out->text - 1] = '\0';
  return true;
}

bool Mail_DecodeReply4(const std::uint8_t* payload, std::int32_t length, MailReply4* out) {
  if (!Net_LengthFits(payload, length, 8, false)) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  out->status = r.U32();
  out->count = r.U32();
  return true;
}

bool Mail_DecodeReply6(const std::uint8_t* payload, std::int32_t length, MailReply6* out) {
  if (!Net_LengthFits(payload, length, 20, false)) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  out->oldLow = r.U32();
  out->oldHigh = r.U32();
  out->result = r.U32();
  out->newLow = r.U32();
  out->newHigh = r.U32();
  return true;
}

bool Mail_DecodeReply3(const std::uint8_t* payload, std::int32_t length, std::uint32_t* result) {
  if (!Net_LengthFits(payload, length, 19, false)) return false;
  *result = LoadLe32(payload + 15);
  return true;
}

void Mail_SetSendHook(MailSendHook hook) { g_mailSendHook = hook; }

void Mail_SendListRequest() {
  const std::uint8_t zero[4] = {};
  MailSend(0, kMailListRequestCode, zero, sizeof zero);
}

void Mail_SendCommand(std::uint32_t idLow, std::uint32_t idHigh) {
  std::uint8_t p[8];
  StoreLe32(p, idLow);
  StoreLe32(p + 4, idHigh);
  MailSend(0, kMailCommandCode, p, sizeof p);
}

void Mail_SendRecord(const MailRecord& record) {
  MailSend(0, kMailSendCode, &record, sizeof record);
}

void Mail_SendAskFriendList() {
  std::uint8_t p[4];
  StoreLe32(p, static_cast<std::uint32_t>(World_GetPlayerCharId()));
  MailSend(Net_NextSerial(), kAskFriendListCode, p, sizeof p);
}

// ---- backup files ----

std::string MailBackup_PlayerFileName(const char* playerName) {
  std::string name = playerName != nullptr ? playerName : "";
  // Names the server marks with a leading "*" (or "**") were always stored with "!" there.
  if (!name.empty() && name[0] == '*') {
    name[0] = '!';
    if (name.size() > 1 && name[1] == '*') name[1] = '!';
  }
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c >= 0x81 && c <= 0xFE) {
      if (i + 1 < name.size()) {
        ++i;  // a trail byte may be any value, "\" included: it is no separator
        continue;
      }
      name[i] = '_';  // a lead byte without its trail byte
      continue;
    }
    if (c < 0x20 || c == 0x7F || std::strchr("/\\:?\"<>|", c) != nullptr) name[i] = '_';
  }
  if (name.empty() || name == "." || name == "..") return {};
  return name;
}

const char* MailBackup_FileName(std::uint32_t idLow, std::uint32_t idHigh) {
  static std::string name;
  const std::string prefix = MailPlayerPrefix();
  if (prefix.empty()) {
    name.clear();
    return name.c_str();
  }
  const auto id = static_cast<std::int64_t>((static_cast<std::uint64_t>(idHigh) << 32) | idLow);
  char digits[32];
  std::snprintf(digits, sizeof digits, "%03" PRId64, id);
  name = std::string(kMailBackupFolder) + "/" + prefix + digits + ".hdb";
  return name.c_str();
}

void MailBackup_Scan(std::vector<std::string>& names) {
  const std::string prefix = MailPlayerPrefix();
  if (prefix.empty()) return;
  std::error_code ec;
  fs::directory_iterator it(kMailBackupFolder, ec);
  if (ec) return;
  for (const fs::directory_entry& entry : it) {
    std::error_code typeError;
    if (entry.is_directory(typeError)) continue;
    const std::string name = entry.path().filename().string();
    // Any name that holds the prefix, as the client always matched it; the recipient check on
    // reading still keeps other players' mails out.
    if (name.find(prefix) != std::string::npos && MailEndsWithHdb(name)) names.push_back(name);
  }
}

bool MailBackup_Parse(const std::uint8_t* data, std::size_t size, const char* playerName, MailRecord* out) {
  *out = MailRecord{};
  if (data == nullptr || size < kMailBackupBytes || LoadLe32(data) != 1) return false;
  MailRecord r;
  std::memcpy(&r, data + 16, sizeof r);
  r.sender[sizeof r.sender - 1] = '\0';
  r.recipient[sizeof r.recipient - 1] = '\0';
  r.title[sizeof r.title - 1] = '\0';
  r.text[sizeof r.text - 1] = '\0';
  if (!MailSameName(MailFieldText(r.recipient, sizeof r.recipient), playerName)) return false;
  *out = r;
  return true;
}

bool MailBackup_Read(const std::string& name, MailRecord* out) {
  *out = MailRecord{};
  // Only plain names of the folder are read.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return false;
  const std::string path = std::string(kMailBackupFolder) + "/" + name;
  // Regular files only: a FIFO under a backup's name would hold the form's opening for ever and
  // a link could show any file of the computer as a mail.
  std::string bytes;
  if (!os::ReadRegularFile(path, kMailBackupBytes, bytes)) return false;
  return MailBackup_Parse(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), MailPlayerName(), out);
}

bool MailBackup_Write(const MailRecord& record) {
  const std::string path = MailBackup_FileName(record.mailIdLow, record.mailIdHigh);
  if (path.empty()) return false;
  MailMakeFolder();
  std::uint8_t bytes[kMailBackupBytes] = {};
  StoreLe32(bytes, 1);
  std::memcpy(bytes + 16, &record, sizeof record);
  // Written beside the backup and renamed over it once whole: a write that fails part-way
  // leaves the old backup as it was, and a link under the backup's name is replaced, never
  // written through.
  return os::WriteFileReplacing(path, path + ".tmp",
                                std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

void MailBackup_Remove(std::uint32_t idLow, std::uint32_t idHigh) {
  const std::string path = MailBackup_FileName(idLow, idHigh);
  if (path.empty()) return;
  MailMakeFolder();
  std::error_code ec;
  fs::remove(path, ec);
}
