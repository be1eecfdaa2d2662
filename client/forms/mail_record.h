#pragma once
// The mail record every mail message and every local backup shares, its wire messages and the
// local backup files.
//
// Messages: the client asks for its mails (3246, four zero bytes) and for a mail's attachments
// (3249, the mail id), and sends a composed mail (3244, one MailRecord); the server answers
// through the form listeners: 3247 {status, count}, 3248 one MailRecord, 3250 {old id, result,
// new id}, 3245 {15 unread bytes, result}. Each answer has one decoder that checks the length
// first; a short answer is refused (with the dispatcher's "dropped" log line).
//
// Backups: one file per received mail, "hTemp/Mail Backup/<player>-<character id>-<mail id>.hdb"
// under the working directory: a 16-byte header (version 1, zeros) and the 281-byte record. The
// player part comes from the server's name for the player and can never leave the folder: a
// leading '*' (and a second one after it) becomes '!', path separators and the other single
// bytes a file name may not hold become '_' (double-byte characters stay whole), and an empty,
// "." or ".." name gives no file at all. Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct MailAttachment {
  std::uint32_t kind;  // 0 none, 1 money, 2 item
  std::uint32_t amount;
  std::uint8_t reserved1[4];
  std::uint32_t itemCode;
  std::uint8_t count;
  std::uint8_t reserved2[11];
};
static_assert(sizeof(MailAttachment) == 28);

struct MailRecord {
  std::uint8_t version;  // 1 in every delivered record
  std::uint32_t mailIdLow;
  std::uint32_t mailIdHigh;  // id 0: no mail
  char sender[19];
  char recipient[19];
  std::int32_t sentTime;  // seconds since 1970 UTC, 0 not shown
  char title[29];
  MailAttachment attachment[2];
  std::uint32_t flags;
  char text[141];
};
static_assert(sizeof(MailRecord) == 281);
static_assert(offsetof(MailRecord, sender) == 9);
static_assert(offsetof(MailRecord, recipient) == 28);
static_assert(offsetof(MailRecord, sentTime) == 47);
static_assert(offsetof(MailRecord, title) == 51);
static_assert(offsetof(MailRecord, attachment) == 80);
static_assert(offsetof(MailRecord, flags) == 136);
static_assert(offsetof(MailRecord, text) == 140);
#pragma pack(pop)

inline constexpr std::uint32_t kMailFlagSettled = 2;
inline constexpr std::int32_t kMailListRequestCode = 3246;
inline constexpr std::int32_t kMailCommandCode = 3249;
inline constexpr std::int32_t kMailSendCode = 3244;
inline constexpr std::int32_t kAskFriendListCode = 3069;

// The 64-bit id of a record (high word : low word).
inline std::uint64_t Mail_Id(const MailRecord& r) {
  return (static_cast<std::uint64_t>(r.mailIdHigh) << 32) | r.mailIdLow;
}
inline bool Mail_IsSettled(const MailRecord& r) { return (r.flags & kMailFlagSettled) != 0; }

struct MailReply4 {
  std::uint32_t status = 0, count = 0;
};
struct MailReply6 {
  std::uint32_t oldLow = 0, oldHigh = 0, result = 0, newLow = 0, newHigh = 0;
};

// Decoders of the answers; false (and nothing written) for a payload shorter than the answer.
bool Mail_DecodeRecord(const std::uint8_t* payload, std::int32_t length, MailRecord* out);
bool Mail_DecodeReply4(const std::uint8_t* payload, std::int32_t length, MailReply4* out);
bool Mail_DecodeReply6(const std::uint8_t* payload, std::int32_t length, MailReply6* out);
// 3245: the result word at offset 15.
bool Mail_DecodeReply3(const std::uint8_t* payload, std::int32_t length, std::uint32_t* result);

// The requests, on connection 0 with serial 0 and no flags (the friend list with a fresh serial).
void Mail_SendListRequest();
void Mail_SendCommand(std::uint32_t idLow, std::uint32_t idHigh);
void Mail_SendRecord(const MailRecord& record);
void Mail_SendAskFriendList();
// Tests watch the requests here instead of the connection (null: the connection again).
using MailSendHook = void (*)(std::int32_t code, const void* payload, std::int32_t length);
void Mail_SetSendHook(MailSendHook hook);

// ---- backup files ----
inline constexpr const char* kMailBackupFolder = "hTemp/Mail Backup";
inline constexpr std::size_t kMailBackupBytes = 16 + sizeof(MailRecord);

// The player's name as a file-name part (see above); empty when the name gives none.
std::string MailBackup_PlayerFileName(const char* playerName);
// "hTemp/Mail Backup/<player>-<char id>-<id, at least three digits>.hdb" of the logged-in player;
// empty when the player's name gives no file name. Valid until the next call.
const char* MailBackup_FileName(std::uint32_t idLow, std::uint32_t idHigh);
// Appends the plain names of the logged-in player's backup files, in the file system's order.
void MailBackup_Scan(std::vector<std::string>& names);
// Reads one backup (a plain name of the folder) into *out: false, *out zeroed, when the file
// cannot be read, is not 297 bytes long, its header's version is not 1 or its recipient is not
// the player (letter case aside).
bool MailBackup_Read(const std::string& name, MailRecord* out);
// The same checks on the file's bytes (the fuzz target reads through this).
bool MailBackup_Parse(const std::uint8_t* data, std::size_t size, const char* playerName, MailRecord* out);
// Writes the backup of the record (folders made first); false when it cannot be written.
bool MailBackup_Write(const MailRecord& record);
// Removes the backup of an id (folders made first); a missing file is no error.
void MailBackup_Remove(std::uint32_t idLow, std::uint32_t idHigh);
