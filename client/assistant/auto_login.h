#pragma once
// The client's side of the shared auto-login file qvconfig.ini: at start-up every client reads
// the file, frees the bindings of ended processes, takes the first ticked free entry, binds its
// own process id to it and writes the file back. The steps are separate functions so that each
// can be checked on its own; Assist_ReadQvConfig (assistant.h) runs them in the current
// directory.
//
// The read-choose-write runs under the file's advisory lock (os::FileLock), which the starter
// takes too, so two clients starting at the same moment take two different entries. Passwords are
// kept in the file in the protected form of os::ProtectText; a value that does not decipher is
// taken as the plain password (files written by hand).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/assistant/assistant.h"

// The file and its temporary sibling, relative to the game directory.
inline constexpr const char* kQvConfigFile = "qvconfig.ini";
inline constexpr const char* kQvConfigTempFile = "qvconfig_temp.ini";
// The most the file may hold (far more than any list of accounts: 12,000 records are 1.5 MB).
// A longer file is neither read nor rewritten, so none of its records is lost.
inline constexpr std::size_t kQvConfigMaxBytes = 16u << 20;

// One record per "[setting]" block, in file order. Lines before the first block are ignored;
// keys are exact and case-sensitive; texts keep at most 20 bytes (never half a double-byte
// character); numbers are the leading decimal integer. No limits beyond the bytes given.
std::vector<QvConfigEntry> Assist_ParseQvConfig(std::string_view bytes);

// The texts of each block as the file gives them (passwords deciphered), never cut: what the
// rewrite puts back, so a name longer than the record's field is not shortened in the file.
struct QvConfigTexts {
  std::string username, password, protectPassword;
};
std::vector<QvConfigTexts> Assist_ParseQvConfigTexts(std::string_view bytes);

// Frees every binding whose process is not running, then binds `ownPid` to the first record with
// autoLogin 1 and no binding. Answers that record's index, -1 when none was free.
int Assist_ChooseQvConfigEntry(std::vector<QvConfigEntry>& records, std::int32_t ownPid,
                               bool (*isRunning)(std::int64_t pid));

// The file's bytes for the records, in the client's key order, CR LF line ends, passwords
// protected. With `texts` (one per record) the texts are written from it rather than from the
// records' fields.
std::string Assist_FormatQvConfig(const std::vector<QvConfigEntry>& records,
                                  const std::vector<QvConfigTexts>* texts = nullptr);

// The whole start-up step on the file in `dir`: read, choose with `ownPid`, write back through
// the temporary file; the taken record is copied into the client's auto-login entry. Answers
// the index taken, -1 when none.
int Assist_ReadQvConfigIn(const std::string& dir, std::int32_t ownPid);
